/*
 * Copies a text one character at a time, replacing control characters with visible escapes and
 * ending with dots at the limit.
 */
#include "model/shown_text.h"

#include <algorithm>
#include <cstdio>

namespace osc {

std::string ShownText(std::string_view text, std::size_t maxChars) {
  std::string out;
  out.reserve(std::min(text.size(), maxChars) + 8);
  std::size_t shown = 0;
  for (const char c : text) {
    // Tested before adding, so a text of exactly maxChars gets no dots; an escape counts as one
    // character.
    if (shown == maxChars) {
      out += "...";
      break;
    }
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", u);
          out += buf;
        } else {
          out += c;
        }
    }
    ++shown;
  }
  return out;
}

}  // namespace osc
