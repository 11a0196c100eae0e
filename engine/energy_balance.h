// The energy balance of a time history: how far the relative input energy
// and the sum of kinetic, damping and spring energy drift apart. In the exact
// solution they are equal at every instant; the integration error of the
// substeps is what separates them, so a large drift says the time step is
// too coarse for the record and the structure.
#pragma once

#include <cmath>
#include <string>

#include "engine/oscillator.h"

namespace osc {

// Above this balance error (a fraction: 1 %) a run is reported as stepped
// too coarsely.
inline constexpr double kCoarseStepBalanceError = 0.01;

// The balance over the result lines of a run: the largest
// |E_I - (E_K + E_D + E_S)| over the largest E_I.
class EnergyBalance {
 public:
  void Add(const IntervalLine& line) {
    const double residual =
        std::fabs(line.inputKj - ((line.kineticKj + line.dampingKj) + line.springKj));
    if (residual > maxResidual_) maxResidual_ = residual;
    if (line.inputKj > maxInput_) maxInput_ = line.inputKj;
  }
  // The balance error as a fraction; 0 when the record put no energy in.
  double Error() const { return maxInput_ > 0.0 ? maxResidual_ / maxInput_ : 0.0; }

 private:
  double maxResidual_ = 0;
  double maxInput_ = 0;
};

// "Energy balance error = 0.0012 %": the error (a fraction) as a percentage
// with four decimals (two significant digits in exponent form, "3.2e-07 %",
// below 0.00005 %), a period as decimal separator whatever the locale.
std::string EnergyBalanceLine(double error);

// Empty at or below kCoarseStepBalanceError; above it, a plain warning that
// the time step is too coarse, with a smaller step to try.
std::string CoarseStepWarning(double error, double timeStep);

}  // namespace osc
