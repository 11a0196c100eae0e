// Short conversions to the workbench's shown text: numbers in the program's
// number format, std::string to QString.
#pragma once

#include <QString>
#include <string>

#include "model/number_text.h"

namespace osc::ui {

inline QString NumText(double x) { return QString::fromStdString(FormatNumber(x)); }
inline QString QText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace osc::ui
