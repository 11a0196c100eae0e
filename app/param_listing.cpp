/*
 * Formats a parameter set by walking kParams, so an entry added to that table is listed without a
 * change here.
 */
#include "app/param_listing.h"

#include <cstdio>

#include "model/number_text.h"

namespace osc {

std::string ParamListing(const ParamSet& p) {
  std::string out = "Parameters:\n";
  for (const auto& info : kParams) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-17s = %-12s %s\n", info.name,
                  FormatNumber(p.*(info.field)).c_str(), info.caption);
    out += line;
  }
  return out;
}

}  // namespace osc
