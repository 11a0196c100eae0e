// Envelope inputs that contradict each other: worth a warning, not a refusal.
#pragma once

#include <string>

#include "model/params.h"

namespace osc {

// Empty when the inputs agree; otherwise one sentence naming the conflict:
// the initial stiffness reaches the yield displacement at a force
// Stiffness x Displacement @ Yield above Peak Resistance, so the elastic
// branch overshoots the strength the envelope is meant to peak at.
std::string EnvelopeWarning(const ParamSet& p);

}  // namespace osc
