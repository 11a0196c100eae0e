// The parameter set a command-line run used, for its report.
#pragma once

#include <string>

#include "model/params.h"

namespace osc {

// One line per input: "  stiffness        = 3.92   Stiffness (MN/m)".
std::string ParamListing(const ParamSet& p);

}  // namespace osc
