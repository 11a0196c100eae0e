// Whole numbers read strictly: digits only, and a value over the limit
// refused however many digits it has (never cut, wrapped or saturated).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "model/whole_number.h"

namespace {

TEST(WholeNumber, DigitsOnlyAndNoValueBeyondTheLimit) {
  constexpr std::uint64_t kMax64 = UINT64_MAX;  // 18446744073709551615
  const struct {
    const char* text;
    std::uint64_t max;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"0", kMax64, 0},
      {"42", kMax64, 42},
      {"007", kMax64, 7},
      {"18446744073709551615", kMax64, kMax64},        // 2^64 - 1
      {"18446744073709551616", kMax64, std::nullopt},  // 2^64: one past
      {"99999999999999999999", kMax64, std::nullopt},
      {"1000000000", 1000000000, 1000000000},  // the limit itself
      {"1000000001", 1000000000, std::nullopt},
      {"4000000000", 1000000000, std::nullopt},
      {"", kMax64, std::nullopt},
      {"+1", kMax64, std::nullopt},
      {"-1", kMax64, std::nullopt},
      {" 1", kMax64, std::nullopt},
      {"1 ", kMax64, std::nullopt},
      {"1e3", kMax64, std::nullopt},
      {"0x10", kMax64, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(osc::ParseWholeNumber(c.text, c.max), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
