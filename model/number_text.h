// Locale-independent conversion between doubles and text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace osc {

// The text without the blanks (spaces and tabs) at its ends.
std::string_view TrimBlanks(std::string_view text);

// Reads a decimal number with optional sign, fraction and exponent ("3.92",
// ".5", "-1E-12", "+5e-3"), with a period as decimal separator whatever the
// locale. Blanks (spaces and tabs) around the number are accepted. Returns
// nothing for an empty text, trailing garbage, or a value that is not finite.
std::optional<double> ParseNumber(std::string_view text);

// Writes the shortest digits that read back to the same double: plain decimal
// for magnitudes from 1e-5 up to 1e15, exponent form with a capital E outside
// ("1E-12", "2.5E+20"). A period is the decimal separator whatever the locale.
std::string FormatNumber(double value);

}  // namespace osc
