// One classical fourth-order Runge-Kutta step of the oscillator.
#pragma once

#include "engine/equations.h"

namespace osc {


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
