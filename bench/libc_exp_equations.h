// The equations of motion and the Runge-Kutta step of engine/equations.h and
// engine/rk4.h written out again with the C library's exp in place of the
// program's own: the benchmark's yardstick for the exponential's cost.
#pragma once

#include <cmath>

#include "engine/equations.h"

namespace oscbench {

// Fills Dydx with the slopes of the four states at time X. Returns false when the pinching width
// is zero, leaving Dydx untouched, or when a result is not finite.
inline bool DerivsLibcExp(const osc::OscillatorModel& m, const osc::GroundSegment& g,
                          double DegFactor, double X, osc::State& Y, osc::State& Dydx) {
  const double v = Y[1];
  const double eps = Y[3];
  const double s = 1.0 - eps * m.GlobalStiffDeg;
  // Written back to the caller's state, hence the non-const Y. A zero would otherwise count as
  // negative in the sign sz below.
  if (Y[2] == 0.0) Y[2] = 1e-100;
  const double z = Y[2];
  const double zeta1 = (1.0 - std::exp(-m.Pinch2 * eps)) * m.Pinch1;
  const double zeta2 = (eps * m.Pinch4 + m.Pinch3) * (zeta1 + m.Pinch5);
  const double width = zeta2 * zeta2 + zeta2 * zeta2;
  if (width == 0.0) return false;
  const double pinchArg = -(z * z) / width;
  // Below -746 a double exponential underflows to 0 anyway, so the call is skipped with the same
  // result.
  const double h = 1.0 - (pinchArg < -746.0 ? 0.0 : std::exp(pinchArg)) * zeta1;
  const double sv = v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
  const double a = m.SatScale * z;
  const double q = std::fabs((std::exp(a) - std::exp(-a)) * 0.5);
  const double sz = z > 0.0 ? 1.0 : -1.0;
  // With q = |sinh(a)|, phi is q * (PhiSym + PhiDir) when z and v have the same sign, q * (PhiSym
  // - PhiDir) when they differ, and q * PhiSym at v = 0.
  const double phi = q * m.PhiSym + sz * (m.PhiDir * sv) * q;
  const double groundAcc = (X - g.SegTime0) * g.Slope + g.SegAcc0;
  Dydx[0] = v;
  Dydx[1] = (v * m.DampCoeff + (z * m.PeakResistance) / m.PeakDisp) * m.NegInvMass - groundAcc;
  Dydx[2] =
      (h * v) * ((((m.Stiffness * s) * m.PeakDisp) / m.PeakResistance) * (1.0 - DegFactor * phi));
  Dydx[3] = z * v;
  // x - x is 0 for a finite x and NaN for an infinity or NaN, so one comparison tests all five
  // values. It relies on strict floating-point rules; fast-math options may fold it to true.
  return (Dydx[1] - Dydx[1]) + (Dydx[2] - Dydx[2]) + (Dydx[3] - Dydx[3]) + (width - width) +
             (pinchArg - pinchArg) ==
         0.0;
}

// One classical fourth-order step of length H. Dy must already hold the slopes at X and Yst; when
// a stage fails, You is not written.
inline bool Rk4LibcExp(const osc::OscillatorModel& m, const osc::GroundSegment& g, double DegFactor,
                       const osc::State& Yst, const osc::State& Dy, double X, double H,
                       osc::State& You) {
  osc::State Ytrial, Dytrial, Dymid;
  const double hh = H * 0.5;
  const double h6 = H / 6.0;
  const double xh = hh + X;
  for (int i = 0; i < 4; ++i) Ytrial[i] = hh * Dy[i] + Yst[i];
  if (!DerivsLibcExp(m, g, DegFactor, xh, Ytrial, Dytrial)) return false;
  for (int i = 0; i < 4; ++i) Ytrial[i] = hh * Dytrial[i] + Yst[i];
  if (!DerivsLibcExp(m, g, DegFactor, xh, Ytrial, Dymid)) return false;
  for (int i = 0; i < 4; ++i) {
    // The third slope is used for the last trial state before Dymid is overwritten with the sum of
    // the second and third, which frees Dytrial for the fourth.
    Ytrial[i] = Dymid[i] * H + Yst[i];
    Dymid[i] = Dytrial[i] + Dymid[i];
  }
  if (!DerivsLibcExp(m, g, DegFactor, X + H, Ytrial, Dytrial)) return false;
  // The weights are 1, 2, 2, 1 over 6; the factor 2 covers both middle slopes through their sum.
  for (int i = 0; i < 4; ++i) You[i] = ((Dytrial[i] + Dy[i]) + 2.0 * Dymid[i]) * h6 + Yst[i];
  return true;
}

}  // namespace oscbench
