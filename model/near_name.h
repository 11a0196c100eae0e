// The name a mistyped word was most likely meant to be, for "did you mean"
// hints in messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace osc {

// The number of single-character insertions, deletions, substitutions and
// swaps of two neighbours that turn `a` into `b` (optimal string alignment).
std::size_t EditDistance(std::string_view a, std::string_view b);

// The candidate nearest to `word` when it is near enough to be a slip of the
// keyboard: none for words of one or two characters ("-x" is no slip of
// "-q"), at most one edit up to four characters, two up to eight, three
// beyond. The first of equally near candidates wins.
std::optional<std::string> NearestName(std::string_view word,
                                       const std::vector<std::string>& candidates);

}  // namespace osc
