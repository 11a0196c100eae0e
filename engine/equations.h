// Equations of motion of the degrading oscillator.
//
// State (u, v, z, eps): u = relative displacement / PeakDisp, v = du/dt,
// z = hysteretic force / PeakResistance, eps = hysteretic energy (integral of
// z v dt). In closed form:
//   du/dt   = v
//   dv/dt   = -(c v + Fp z / dp) / m - ag
//   dz/dt   = h v (k s dp / Fp) (1 - DegFactor Phi)
//   deps/dt = z v
// with s the energy stiffness factor, h the pinching factor and Phi the
// loop-shape term built on |sinh(RSF Fp z)|. Every product and sum below is
// formed in the order written, so results match an independent evaluation of
// the same formulas bit for bit.
#pragma once

#include <array>
#include <cmath>
#include <string>

#include "model/own_exp.h"
#include "model/params.h"

namespace osc {

using State = std::array<double, 4>;  // u, v, z, eps

// Per-run constants of the equations, taken from the parameter set. The
// products cached here are the same subexpressions the formulas form first,
// so caching them changes no bit of the result.
struct OscillatorModel {
  double Stiffness = 0, PeakDisp = 0, PeakResistance = 0, DampCoeff = 0;
  double GlobalStiffDeg = 0;
  double Pinch1 = 0, Pinch2 = 0, Pinch3 = 0, Pinch4 = 0, Pinch5 = 0;
  double SatScale = 0;    // ResistanceSF * PeakResistance
  double PhiSym = 0;      // (Kappa / (ShapeProp1 + ShapeProp2)) * ShapeProp2
  double PhiDir = 0;      // (Kappa / (ShapeProp1 + ShapeProp2)) * ShapeProp1
  double NegInvMass = 0;  // -1 / (MassKg / 1e6)

  // Throws osc::Error for a constant division by zero (mass, peak
  // displacement, peak resistance, shape properties).
  static OscillatorModel From(const ParamSet& p);
};

// The ground acceleration of the current record interval, a straight line
// through its start point: GroundAcc(X) = (X - SegTime0) * Slope + SegAcc0.
struct GroundSegment {
  double SegTime0 = 0;
  double SegAcc0 = 0;
  double Slope = 0;
};

// Evaluates the four derivatives at time X. A z of exactly zero (either sign)
// is replaced by 1e-100 in Y itself. Returns false on an arithmetic fault
// (division by zero, overflow, invalid operation), in which case Dydx must
// not be used.
[[gnu::always_inline]] inline bool Derivs(const OscillatorModel& m, const GroundSegment& g,
                                          double DegFactor, double X, State& Y, State& Dydx) {
  const double v = Y[1];
  const double eps = Y[3];
  const double s = 1.0 - eps * m.GlobalStiffDeg;
  if (Y[2] == 0.0) Y[2] = 1e-100;
  const double z = Y[2];

  const double zeta1 = (1.0 - OwnExp(-m.Pinch2 * eps)) * m.Pinch1;
  const double zeta2 = (eps * m.Pinch4 + m.Pinch3) * (zeta1 + m.Pinch5);
  const double width = zeta2 * zeta2 + zeta2 * zeta2;
  if (width == 0.0) return false;
  // Below -746 the exponential underflows to exactly 0: skip the call, which
  // is the common case away from z = 0 (the result is the same).
  const double pinchArg = -(z * z) / width;
  const double h = 1.0 - (pinchArg < -746.0 ? 0.0 : OwnExp(pinchArg)) * zeta1;

  const double sv = v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
  const double a = m.SatScale * z;
  // One exponential pair serves both terms of Phi.
  const ExpPair<double> ea = OwnExpPair(a);
  const double q = std::fabs((ea.plus - ea.minus) * 0.5);
  const double sz = z > 0.0 ? 1.0 : -1.0;  // z / |z|, z is never zero here
  const double phi = q * m.PhiSym + sz * (m.PhiDir * sv) * q;

  const double groundAcc = (X - g.SegTime0) * g.Slope + g.SegAcc0;

  Dydx[0] = v;
  Dydx[1] = (v * m.DampCoeff + (z * m.PeakResistance) / m.PeakDisp) * m.NegInvMass - groundAcc;
  Dydx[2] =
      (h * v) * ((((m.Stiffness * s) * m.PeakDisp) / m.PeakResistance) * (1.0 - DegFactor * phi));
  Dydx[3] = z * v;
  // x - x is 0 for every finite x and NaN for an infinity or a NaN. An
  // overflow of the pinching term would not reach Dydx (its exponential is 0).
  return (Dydx[1] - Dydx[1]) + (Dydx[2] - Dydx[2]) + (Dydx[3] - Dydx[3]) + (width - width) +
             (pinchArg - pinchArg) ==
         0.0;
}

// Explains a fault that Derivs reported at (X, Y), for the error message.
std::string DescribeDerivsFault(const OscillatorModel& m, const State& Y);

}  // namespace osc
