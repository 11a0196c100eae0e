/*
 * Ties each parameter box to its label and input through one constant table. Lookups by input name
 * or by box name share one search, and default texts come from the parameter list through the
 * entry's input name.
 */
#include "ui/param_boxes.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace osc::ui {

// Box numbers do not follow the row order (Text5 stands before Text4), so find an entry by name,
// not by a position worked out from its number.
const std::array<ParamBox, 18> kParamBoxes = {{
    {"Text1", "Stiffness (MN/m) =", "stiffness"},
    {"Text2", "Mass (kg) = ", "mass"},
    {"Text3", "Damping Ratio (%) = ", "damping"},
    {"Text5", "Displacement @ Peak (m) = ", "disp-peak"},
    {"Text4", "Peak Resistance (MN) = ", "peak-resistance"},
    {"Text14", "Time Step (sec) = ", "time-step"},
    {"Text6", "Displacement @ Yield (m) = ", "disp-yield"},
    {"Text8", "Shape Property # 1 = ", "shape1"},
    {"Text7", "Resistance SF = ", "resistance-sf"},
    {"Text9", "Shape Property # 2 = ", "shape2"},
    {"Text15", "Pinching # 1 = ", "pinch1"},
    {"Text16", "Pinching # 2 = ", "pinch2"},
    {"Text17", "Pinching # 3 = ", "pinch3"},
    {"Text18", "Pinching # 4 = ", "pinch4"},
    {"Text19", "Pinching # 5 = ", "pinch5"},
    {"Text13", "Global Stiffness = ", "global-stiffness"},
    {"Text12", "Cyclic = ", "cyclic"},
    {"Text23", "In-Cycle (alpha) = ", "alpha"},
}};

namespace {

// `key` picks the field to compare. As `wanted` is a string_view, the characters are compared, not
// the pointers.
template <typename Key>
const ParamBox& Find(std::string_view wanted, Key key) {
  const auto it = std::find_if(kParamBoxes.begin(), kParamBoxes.end(),
                               [&](const ParamBox& b) { return wanted == key(b); });
  if (it == kParamBoxes.end())
    throw std::logic_error("no parameter box for " + std::string(wanted));
  // Refers to the table's own entry, so it stays valid after the call.
  return *it;
}

}  // namespace

const ParamBox& ParamBoxOfName(std::string_view name) {
  return Find(name, [](const ParamBox& b) { return b.name; });
}

const ParamBox& ParamBoxOfBox(std::string_view box) {
  return Find(box, [](const ParamBox& b) { return b.box; });
}

// For example, the entry for "Text14" has the name "time-step", and the text is the default of
// that input. A name unknown to the parameter list throws, as a missing box does.
const char* DefaultBoxText(const ParamBox& b) {
  const ParamInfo* info = FindParamByName(b.name);
  if (info == nullptr) throw std::logic_error(std::string("no input named ") + b.name);
  return info->defaultText;
}

}  // namespace osc::ui
