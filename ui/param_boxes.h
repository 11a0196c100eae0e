// The main window's parameter boxes: each box's widget name and the label
// beside it, and the input it holds. Below ui/ the inputs go by their short
// names (model/params.h).
#pragma once

#include <array>
#include <string_view>

#include "model/params.h"

namespace osc::ui {

struct ParamBox {
  const char* box;    // the box's widget name ("Text14")
  const char* label;  // the caption of the label beside it ("Time Step (sec) = ")
  const char* name;   // the input's short name ("time-step")
};

// The eighteen boxes in the order of kParams.
extern const std::array<ParamBox, 18> kParamBoxes;

// The box of the input named `name` or of the box named `box`; a name missing
// from the table is a fault of the program (std::logic_error).
const ParamBox& ParamBoxOfName(std::string_view name);
const ParamBox& ParamBoxOfBox(std::string_view box);

// The default text of a box's input.
const char* DefaultBoxText(const ParamBox& b);

}  // namespace osc::ui
