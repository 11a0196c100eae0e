// Text from outside the program (file names, file contents, box texts) as
// shown in a message: readable, on one line, of sensible length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace osc {

// Control characters (NUL included) written as escapes (\n, \t, \x00 ...),
// and the text cut after `maxChars` characters with "...".
std::string ShownText(std::string_view text, std::size_t maxChars = 120);

}  // namespace osc
