// One classical fourth-order Runge-Kutta step of the oscillator.
#pragma once

#include "engine/equations.h"

namespace osc {

// The two energy integrals a time history carries beside the motion, in the
// normalised variables of State (v = du/dt, ag = ground acceleration /
// PeakDisp):
//   input   = integral of ag v dt   (relative input energy / (-m PeakDisp^2))
//   damping = integral of v^2 dt    (damping energy / (c PeakDisp^2))
// The spring's energy needs no state of its own: it is eps = integral of z v
// dt, times PeakResistance PeakDisp.
struct EnergyState {
  double input = 0;
  double damping = 0;
};

// Advances Yst by H from X, given Dy = Derivs(X, Yst), into You:
//   You = Yst + H/6 (k1 + 2 k2 + 2 k3 + k4).
// Yst is never written; the zero guard of Derivs acts on the trial states.
// Returns false on an arithmetic fault; `faultState` then holds the state at
// which Derivs failed (or You when the step itself overflowed).
//
// With WithEnergy, `energy` is advanced by the same step: its derivatives
// (ag v and v^2) are taken at the same four stages from the same trial
// states, so it has the step's order of accuracy. It is only read from the
// motion, never fed back: the motion's arithmetic is the same either way.
template <bool WithEnergy = false>
inline bool Rk4(const OscillatorModel& m, const GroundSegment& g, double DegFactor,
                const State& Yst, const State& Dy, double X, double H, State& You,
                State& faultState, EnergyState* energy = nullptr) {
  State Ytrial, Dytrial, Dymid;
  const double hh = H * 0.5;
  const double h6 = H / 6.0;
  const double xh = hh + X;
  // Energy stage derivatives: input (ag v) and damping (v^2) at stages 1-4.
  [[maybe_unused]] double eI1 = 0, eI2 = 0, eI3 = 0, eI4 = 0;
  [[maybe_unused]] double eD1 = 0, eD2 = 0, eD3 = 0, eD4 = 0;
  [[maybe_unused]] double agHalf = 0;
  if constexpr (WithEnergy) {
    agHalf = (xh - g.SegTime0) * g.Slope + g.SegAcc0;
    eI1 = ((X - g.SegTime0) * g.Slope + g.SegAcc0) * Yst[1];
    eD1 = Yst[1] * Yst[1];
  }

  for (int i = 0; i < 4; ++i) Ytrial[i] = hh * Dy[i] + Yst[i];
  if (!Derivs(m, g, DegFactor, xh, Ytrial, Dytrial)) return faultState = Ytrial, false;
  if constexpr (WithEnergy) {
    eI2 = agHalf * Ytrial[1];
    eD2 = Ytrial[1] * Ytrial[1];
  }

  for (int i = 0; i < 4; ++i) Ytrial[i] = hh * Dytrial[i] + Yst[i];
  if (!Derivs(m, g, DegFactor, xh, Ytrial, Dymid)) return faultState = Ytrial, false;
  if constexpr (WithEnergy) {
    eI3 = agHalf * Ytrial[1];
    eD3 = Ytrial[1] * Ytrial[1];
  }

  for (int i = 0; i < 4; ++i) {
    Ytrial[i] = Dymid[i] * H + Yst[i];
    Dymid[i] = Dytrial[i] + Dymid[i];
  }
  const double xf = X + H;
  if (!Derivs(m, g, DegFactor, xf, Ytrial, Dytrial)) return faultState = Ytrial, false;
  if constexpr (WithEnergy) {
    eI4 = ((xf - g.SegTime0) * g.Slope + g.SegAcc0) * Ytrial[1];
    eD4 = Ytrial[1] * Ytrial[1];
  }

  for (int i = 0; i < 4; ++i) You[i] = ((Dytrial[i] + Dy[i]) + 2.0 * Dymid[i]) * h6 + Yst[i];
  const bool finite =
      (You[0] - You[0]) + (You[1] - You[1]) + (You[2] - You[2]) + (You[3] - You[3]) == 0.0;
  if (!finite) return faultState = You, false;
  if constexpr (WithEnergy) {
    energy->input += ((eI4 + eI1) + 2.0 * (eI2 + eI3)) * h6;
    energy->damping += ((eD4 + eD1) + 2.0 * (eD2 + eD3)) * h6;
  }
  return true;
}

}  // namespace osc
