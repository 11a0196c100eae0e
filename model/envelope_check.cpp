/*
 * Multiplies stiffness by yield displacement and words a warning when that force exceeds a
 * positive peak resistance.
 */
#include "model/envelope_check.h"

#include "model/number_text.h"

namespace osc {

std::string EnvelopeWarning(const ParamSet& p) {
  const double forceAtYield = p.Stiffness * p.YieldDisp;  // MN
  // Negated comparisons make a NaN return empty too; past them Stiffness is nonzero for the
  // division below. 3.92 x 0.118 = 0.46256 against 0.623 gives no warning.
  if (!(forceAtYield > p.PeakResistance) || !(p.PeakResistance > 0)) return {};
  return "Stiffness x Displacement @ Yield = " + FormatNumber(p.Stiffness) + " MN/m x " +
         FormatNumber(p.YieldDisp) + " m = " + FormatNumber(forceAtYield) +
         " MN exceeds Peak Resistance " + FormatNumber(p.PeakResistance) +
         " MN: the envelope's inputs contradict each other (a line of that stiffness reaches "
         "Peak Resistance at " +
         FormatNumber(p.PeakResistance / p.Stiffness) +
         " m, short of Displacement @ Yield; the run goes on as entered)";
}

}  // namespace osc
