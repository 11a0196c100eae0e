#include "engine/energy_balance.h"

#include <charconv>

#include "model/number_text.h"

namespace osc {

std::string EnergyBalanceLine(double error) {
  char buf[64];
  const double percent = error * 100.0;
  // Four decimals; an error too small for them keeps two significant digits.
  const bool tiny = percent != 0.0 && percent < 0.00005;
  const auto r =
      tiny ? std::to_chars(buf, buf + sizeof buf, percent, std::chars_format::scientific, 1)
           : std::to_chars(buf, buf + sizeof buf, percent, std::chars_format::fixed, 4);
  return "Energy balance error = " + std::string(buf, r.ptr) + " %";
}

std::string CoarseStepWarning(double error, double timeStep) {
  if (!(error > kCoarseStepBalanceError)) return {};
  // The integration error of a fourth-order step falls about as the step to
  // the fourth power: a tenth of the step lowers it by orders of magnitude.
  return "The energy balance error exceeds 1 %: the Time Step (sec) " + FormatNumber(timeStep) +
         " is too coarse for this record and structure. Run again with a smaller time step, "
         "for example " +
         FormatNumber(timeStep / 10) + " s.";
}

}  // namespace osc
