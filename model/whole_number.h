// Whole numbers from text (environment variables, counts in files), read
// strictly: decimal digits only, and a value that does not fit is refused
// instead of being cut or saturated.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace osc {

// The value of a text of 1 or more decimal digits ("0", "42", "007") when it
// is at most `max`; nothing for an empty text, a sign, a blank, any other
// character, or a larger value (however many digits it has).
std::optional<std::uint64_t> ParseWholeNumber(std::string_view text,
                                              std::uint64_t max = UINT64_MAX);

}  // namespace osc
