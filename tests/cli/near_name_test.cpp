// Edit distances and the "did you mean" choice.
#include "model/near_name.h"

#include <gtest/gtest.h>

namespace osc {
namespace {

TEST(NearName, EditDistanceCountsInsertionsDeletionsSubstitutionsAndSwaps) {
  // Hand-worked: each line names the edits.
  const struct {
    const char* a;
    const char* b;
    std::size_t distance;
  } cases[] = {
      {"damping", "damping", 0},
      {"", "abc", 3},                // three insertions
      {"abc", "", 3},                // three deletions
      {"stifness", "stiffness", 1},  // one inserted f
      {"kitten", "sitting", 3},      // k->s, e->i, inserted g
      {"ab", "ba", 1},               // one swap of neighbours
      {"--recrod", "--record", 1},   // "ro" <-> "or"
      {"flaw", "lawn", 2},           // deleted f, inserted n
      {"pinch1", "pnich1", 1},       // one swap inside
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

TEST(NearName, ASuggestionOnlyForANearMiss) {
  const std::vector<std::string> names = {"stiffness",  "mass",  "damping", "disp-peak",
                                          "disp-yield", "alpha", "shape1",  "shape2"};
  const struct {
    const char* word;
    const char* expected;  // "" for no suggestion
  } cases[] = {
      {"stifness", "stiffness"},
      {"dampnig", "damping"},
      {"shape3", "shape1"},  // first of two
      {"mas", "mass"},
      {"disp-yeild", "disp-yield"},
      {"weight", ""},  // nothing near
      {"ms", ""},      // two characters: no guess
      {"xyz", ""},     // one edit allowed for three characters, none that near
  };
  for (const auto& c : cases) {
    const auto near = NearestName(c.word, names);
    EXPECT_EQ(near.value_or(""), c.expected) << c.word;
  }
}

}  // namespace
}  // namespace osc
