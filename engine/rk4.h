// One classic fourth-order Runge-Kutta step of the oscillator, with the
// post-peak envelope limit of nonlinear analyses.
#pragma once

#include "engine/oscillator.h"

namespace osc {

// The falling branch of the force envelope beyond the peak point, in
// normalised units: from (1, 1) down with slope -S to zero force at ZeroDisp.
struct PostPeakLimit {
  bool enabled = false;  // nonlinear analyses only
  double S = 0;          // ((InCycleAlpha * Stiffness) * PeakDisp) / PeakResistance
  double ZeroDisp = 0;   // 1 + PeakResistance / ((InCycleAlpha * Stiffness) * PeakDisp)

  // Throws osc::Error when the limit would divide by zero.
  static PostPeakLimit From(const ParamSet& p, bool nonlinear);

  // Limits z of the new state by the envelope, judged at CurDisp, the
  // displacement at the start of the step. A force of the sign opposite to
  // the displacement is never limited.
  void Apply(double CurDisp, double& z) const {
    if (!enabled) return;
    if (1.0 <= CurDisp && CurDisp <= ZeroDisp) {
      const double zmax = 1.0 - S * (CurDisp - 1.0);
      if (z > zmax) z = zmax;
    }
    if (CurDisp >= 1.0 && CurDisp >= ZeroDisp && z >= 0.0) z = 0.0;
    if (-ZeroDisp <= CurDisp && CurDisp <= -1.0) {
      const double zmin = -1.0 - S * (CurDisp + 1.0);
      if (z < zmin) z = zmin;
    }
    if (CurDisp <= -1.0 && CurDisp <= -ZeroDisp && z <= 0.0) z = 0.0;
  }
};

// Advances Yst by H from X, given Dy = Derivs(X, Yst), into You:
//   You = Yst + H/6 (k1 + 2 k2 + 2 k3 + k4).
// Yst is never written; the zero guard of Derivs acts on the trial states.
// Returns false on an arithmetic fault; `faultState` then holds the state at
// which Derivs failed (or You when the step itself overflowed).
inline bool Rk4(const OscillatorModel& m, const GroundSegment& g, double DegFactor,
                const State& Yst, const State& Dy, double X, double H, State& You,
                State& faultState) {
  State Ytrial, Dytrial, Dymid;
  const double hh = H * 0.5;
  const double h6 = H / 6.0;
  const double xh = hh + X;

  for (int i = 0; i < 4; ++i) Ytrial[i] = hh * Dy[i] + Yst[i];
  if (!Derivs(m, g, DegFactor, xh, Ytrial, Dytrial)) return faultState = Ytrial, false;

  for (int i = 0; i < 4; ++i) Ytrial[i] = hh * Dytrial[i] + Yst[i];
  if (!Derivs(m, g, DegFactor, xh, Ytrial, Dymid)) return faultState = Ytrial, false;

  for (int i = 0; i < 4; ++i) {
    Ytrial[i] = Dymid[i] * H + Yst[i];
    Dymid[i] = Dytrial[i] + Dymid[i];
  }
  const double xf = X + H;
  if (!Derivs(m, g, DegFactor, xf, Ytrial, Dytrial)) return faultState = Ytrial, false;

  for (int i = 0; i < 4; ++i) You[i] = ((Dytrial[i] + Dy[i]) + 2.0 * Dymid[i]) * h6 + Yst[i];
  const bool finite =
      (You[0] - You[0]) + (You[1] - You[1]) + (You[2] - You[2]) + (You[3] - You[3]) == 0.0;
  if (!finite) return faultState = You, false;
  return true;
}

}  // namespace osc
