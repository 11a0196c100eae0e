// Envelope inputs that contradict each other: worth a warning, not a refusal.
#pragma once

#include <string>

#include "model/params.h"

namespace osc {

// Empty when the inputs agree; otherwise one sentence naming the conflict:
// Stiffness x Displacement @ Yield above Peak Resistance, so that a line of
// the initial stiffness reaches the peak resistance (at Peak Resistance /
// Stiffness) before the yield displacement the ductility is measured by.
std::string EnvelopeWarning(const ParamSet& p);

}  // namespace osc
