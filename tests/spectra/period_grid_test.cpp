/*
 * Checks how option text turns into periods: two named grids, ranges with even or logarithmic
 * spacing, and comma lists kept in typed order. Good texts are compared value by value, while bad
 * ones must raise an input error whose message quotes the text and points at the faulty field. The
 * plain number list reader is tested beside it, since it takes the option's name from its caller
 * and accepts the zero and negative values that periods refuse.
 */
#include "spectra/period_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error_message.h"
#include "model/error.h"

namespace osc {
namespace {

TEST(PeriodGrid, NamedGridsAreTheSweepPeriods) {
  // Exact equality pins each period to one rounded division: 3 / 10.0 is 0.3, whereas adding 0.1
  // three times gives 0.30000000000000004 and would fail.
  const auto lo = ParsePeriodGrid("lo");
  ASSERT_EQ(lo.size(), 20u);
  for (int j = 1; j <= 20; ++j) EXPECT_EQ(lo[j - 1], j / 10.0) << j;
  const auto hi = ParsePeriodGrid(" hi ");
  ASSERT_EQ(hi.size(), 100u);
  for (int j = 1; j <= 100; ++j) EXPECT_EQ(hi[j - 1], j / 20.0) << j;
}

TEST(PeriodGrid, GoodTexts) {
  struct Case {
    const char* text;
    std::vector<double> periods;
  };
  const Case cases[] = {
      {"0.1:0.5:5", {0.1, 0.2, 0.30000000000000004, 0.4, 0.5}},
      {"1:2:2", {1, 2}},
      {" 0.5 : 1.5 : 3 ", {0.5, 1.0, 1.5}},
      {"0.1:10:3:log", {0.1, 1.0, 10}},
      {"1:8:4:log", {1, 2, 4, 8}},
      {"2.5,0.1,1", {2.5, 0.1, 1}},
      {"3", {3}},
      {"1e-2, 5E1", {0.01, 50}},
  };
  for (const auto& c : cases) {
    const auto got = ParsePeriodGrid(c.text);
    ASSERT_EQ(got.size(), c.periods.size()) << c.text;
    // Inner points may differ by a few last digits, as spacing involves rounding. For 1:8:4:log
    // the ratio is 8^(1/3) = 2, hence 1, 2, 4, 8.
    for (size_t k = 0; k < got.size(); ++k)
      EXPECT_NEAR(got[k], c.periods[k], 1e-15 * c.periods[k]) << c.text << " #" << k;
    EXPECT_EQ(got.back(), c.periods.back()) << c.text;  // the typed end, exactly
  }
}

TEST(PeriodGrid, LongRangeEndsExactlyOnTmaxAndIncreases) {
  for (const char* text : {"0.01:10:10000", "0.013:7.7:997:log"}) {
    const auto got = ParsePeriodGrid(text);
    EXPECT_EQ(got.back(), std::string(text).starts_with("0.01:") ? 10.0 : 7.7) << text;
    for (size_t k = 1; k < got.size(); ++k) ASSERT_LT(got[k - 1], got[k]) << text << " #" << k;
  }
}

TEST(PeriodGrid, BadTextsNameTheFault) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Items count from 1, so a trailing comma after three periods makes period 4 empty. A decimal
  // comma, as in 0,5, reads as a list starting with 0. The ends 1 and 1.0000000000000002 are
  // neighbouring doubles, so no third period fits strictly between them.
  const Case cases[] = {
      {"0.5:0.1:20", "--periods \"0.5:0.1:20\": TMIN must be less than TMAX"},
      {"1:1:5", "TMIN must be less than TMAX"},
      {"0:1:5", "TMIN must be greater than 0"},
      {"-1:1:5", "TMIN must be greater than 0"},
      {"0.1:x:5", "TMAX \"x\" is not a number"},
      {"0.1:1:1", "N must be from 2 to 10000"},
      {"0.1:1:10001", "N must be from 2 to 10000"},
      {"0.1:1:2.5", "N \"2.5\" is not a whole number"},
      {"0.1:1:", "N \"\" is not a whole number"},
      {"0.1:1:5:lin", "the fourth field must be \"log\""},
      {"0.1:1", "expected TMIN:TMAX:N or TMIN:TMAX:N:log"},
      {"0.1:1:5:log:x", "expected TMIN:TMAX:N"},
      {"1:1.0000000000000002:3", "too close together"},
      {"", "no periods given"},
      {"0.5,1,0.5", "period 3 (0.5) is listed twice"},
      {"0.5,,1", "period 2 is empty"},
      {"0.5,0", "period 2 must be greater than 0"},
      {"0.5,1,2,", "period 4 is empty"},
      {"0.5;1", "period 1 \"0.5;1\" is not a number"},
      {"0,5", "period 1 must be greater than 0"},
      {"inf", "period 1 \"inf\" is not a number"},
      {"1e999", "period 1 \"1e999\" is not a number"},
      {"LO", "period 1 \"LO\" is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    osctest::ExpectErrorNaming([&] { ParsePeriodGrid(c.text); }, {c.message}, Error::Kind::Input);
    // Parsed a second time to get the whole message, because the option and the typed text must
    // stand at its very start.
    const std::string what = osctest::ErrorMessageOf([&] { ParsePeriodGrid(c.text); });
    EXPECT_TRUE(what.starts_with(std::string("--periods \"") + c.text + "\": ")) << what;
  }
}

TEST(PeriodGrid, ListHoldsAtMostTenThousand) {
  std::string text;
  // The numbers are all distinct, so only the count can be at fault. Cutting at the last comma
  // drops 10001 and leaves exactly the 10000 allowed.
  for (int k = 1; k <= 10001; ++k) text += (k > 1 ? "," : "") + std::to_string(k);
  EXPECT_THROW(ParsePeriodGrid(text), Error);
  text.erase(text.rfind(','));
  EXPECT_EQ(ParsePeriodGrid(text).size(), 10000u);
}

TEST(NumberList, ReadsItemsAndNamesTheOption) {
  EXPECT_EQ(ParseNumberList("0.02, 0.05,0.1", "--damping"), (std::vector<double>{0.02, 0.05, 0.1}));
  EXPECT_EQ(ParseNumberList("-1,0", "--targets"), (std::vector<double>{-1, 0}));
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case c : {Case{"0.05,x", "--damping \"0.05,x\": item 2 \"x\" is not a number"},
                       Case{"", "--damping \"\": no numbers given"},
                       Case{"0.05,,0.1", "--damping \"0.05,,0.1\": item 2 is empty"},
                       Case{"nan", "item 1 \"nan\" is not a number"}}) {
    osctest::ExpectErrorNaming([&] { ParseNumberList(c.text, "--damping"); }, {c.message},
                               Error::Kind::Input);
  }
}

}  // namespace
}  // namespace osc
