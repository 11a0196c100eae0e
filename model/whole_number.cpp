/*
 * Builds the value digit by digit, stopping at the first unusable character.
 */
#include "model/whole_number.h"

namespace osc {

std::optional<std::uint64_t> ParseWholeNumber(std::string_view text, std::uint64_t max) {
  // Without this, an empty text would skip the loop and return 0.
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // v * 10 + digit <= max, tested without overflowing.
    if (v > (max - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

}  // namespace osc
