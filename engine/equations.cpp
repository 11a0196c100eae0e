/*
 * Turns a parameter set into the constants Derivs works with, and words the faults Derivs reports
 * only as false. Zero divisors among the constants are refused before a run. Later faults are
 * explained by repeating the risky parts of Derivs on the failing state, so the formulas must stay
 * the same in both places.
 */
#include "engine/equations.h"

#include <string>

#include "model/error.h"
#include "model/number_text.h"

namespace osc {

namespace {

[[noreturn]] void DivisionByZero(const std::string& what) {
  throw Error(Error::Kind::Arithmetic, "division by zero in the equations of motion: " + what);
}

}  // namespace

OscillatorModel OscillatorModel::From(const ParamSet& p) {
  // The quotient is tested, not the mass, because it is the divisor below: 1e-320 kg is not zero,
  // but divided by 1e6 it underflows to 0.
  if (p.MassKg / 1e6 == 0.0) DivisionByZero("Mass (kg) is 0");
  if (p.PeakDisp == 0.0) DivisionByZero("Displacement @ Peak (m) is 0");
  if (p.PeakResistance == 0.0) DivisionByZero("Peak Resistance (MN) is 0");
  if (p.ShapeProp1 + p.ShapeProp2 == 0.0)
    DivisionByZero("Shape Property # 1 + Shape Property # 2 is 0");
  OscillatorModel m;
  m.Stiffness = p.Stiffness;
  m.PeakDisp = p.PeakDisp;
  m.PeakResistance = p.PeakResistance;
  m.DampCoeff = p.DampCoeff;
  m.GlobalStiffDeg = p.GlobalStiffDeg;
  m.Pinch1 = p.Pinch1;
  m.Pinch2 = p.Pinch2;
  m.Pinch3 = p.Pinch3;
  m.Pinch4 = p.Pinch4;
  m.Pinch5 = p.Pinch5;
  m.SatScale = p.ResistanceSF * p.PeakResistance;
  const double c0 = p.Kappa / (p.ShapeProp1 + p.ShapeProp2);
  m.PhiSym = c0 * p.ShapeProp2;
  m.PhiDir = c0 * p.ShapeProp1;
  m.NegInvMass = -1.0 / (p.MassKg / 1e6);
  return m;
}

std::string DescribeDerivsFault(const OscillatorModel& m, const State& Y) {
  // Tested first: a NaN in eps would also make the width non-finite, and the pinching parameters
  // would be blamed.
  for (double y : Y) {
    if (!std::isfinite(y)) {
      return "overflow: the response grew beyond the range of a double (u, v, z or the energy "
             "is infinite or undefined)";
    }
  }
  const double eps = Y[3];
  const double zeta1 = (1.0 - OwnExp(-m.Pinch2 * eps)) * m.Pinch1;
  const double zeta2 = (eps * m.Pinch4 + m.Pinch3) * (zeta1 + m.Pinch5);
  if (zeta2 * zeta2 + zeta2 * zeta2 == 0.0) {
    return "division by zero: the pinching width is zero (Pinching # 3 or Pinching # 5 is 0, "
           "or too small)";
  }
  const double z = Y[2] == 0.0 ? 1e-100 : Y[2];
  const double width = zeta2 * zeta2 + zeta2 * zeta2;
  // A width of 2e-320 with z = 1 gives a quotient of 5e319, past the largest double.
  if (!std::isfinite(width) || !std::isfinite((z * z) / width)) {
    return "overflow: the pinching term z^2 / (2 x width^2) is beyond the range of a double "
           "(check Pinching # 3 to # 5; z = " +
           FormatNumber(Y[2]) + ")";
  }
  const double a = m.SatScale * z;
  // The magnitude is tested because Derivs needs both exp(a) and exp(-a); exp(709) is about
  // 8.2e307, and exp(710) no longer fits.
  if (std::fabs(a) > 709.0) {
    return "overflow: exp(Resistance SF x Peak Resistance x z) is beyond the range of a "
           "double (z = " +
           FormatNumber(Y[2]) + ")";
  }
  return "overflow or invalid operation in the equations of motion (u = " + FormatNumber(Y[0]) +
         ", v = " + FormatNumber(Y[1]) + ", z = " + FormatNumber(Y[2]) + ")";
}

}  // namespace osc
