#include "app/param_listing.h"

#include <cstdio>

#include "model/number_text.h"

namespace osc {

std::string ParamListing(const ParamSet& p) {
  std::string out = "Parameters:\n";
  for (const auto& b : kParamBoxes) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-17s = %-12s %s\n", b.name,
                  FormatNumber(p.*(b.field)).c_str(), BoxCaption(b.box).c_str());
    out += line;
  }
  return out;
}

}  // namespace osc
