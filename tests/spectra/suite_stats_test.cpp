#include "study/suite_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace osc {
namespace {

// Values 1, 2, 4 by hand: mean 7/3; squared deviations 16/9 + 1/9 + 25/9 =
// 42/9, sd = sqrt(42/9 / 2) = sqrt(7/3). ln x = 0, ln 2, 2 ln 2: mean ln 2,
// so the median is 2; deviations -ln 2, 0, ln 2, sigma_ln = ln 2; p16 = 1, p84 = 4.
TEST(SuiteStats, ThreeValuesByHand) {
  const std::vector<double> v{1, 2, 4};
  const SuiteStats s = ComputeSuiteStats(v);
  EXPECT_EQ(s.n, 3u);
  EXPECT_DOUBLE_EQ(s.mean, 7.0 / 3.0);
  EXPECT_DOUBLE_EQ(s.stdDev, std::sqrt(7.0 / 3.0));
  EXPECT_DOUBLE_EQ(s.median, 2.0);
  EXPECT_DOUBLE_EQ(s.sigmaLn, std::log(2.0));
  EXPECT_DOUBLE_EQ(s.p16, 1.0);
  EXPECT_DOUBLE_EQ(s.p84, 4.0);
}

TEST(SuiteStats, OneValueHasNoSpread) {
  const std::vector<double> v{3.5};
  const SuiteStats s = ComputeSuiteStats(v);
  EXPECT_EQ(s.n, 1u);
  EXPECT_EQ(s.mean, 3.5);
  EXPECT_EQ(s.stdDev, 0.0);
  EXPECT_DOUBLE_EQ(s.median, 3.5);
  EXPECT_EQ(s.sigmaLn, 0.0);
  EXPECT_DOUBLE_EQ(s.p16, 3.5);
  EXPECT_DOUBLE_EQ(s.p84, 3.5);
}

TEST(SuiteStats, NonPositiveValuesLeaveLognormalUndefined) {
  for (const std::vector<double>& v :
       {std::vector<double>{1, 0, 2}, std::vector<double>{-1, 2, 3}}) {
    const SuiteStats s = ComputeSuiteStats(v);
    EXPECT_DOUBLE_EQ(s.mean, (v[0] + v[1] + v[2]) / 3);
    EXPECT_FALSE(std::isnan(s.stdDev));
    EXPECT_TRUE(std::isnan(s.median));
    EXPECT_TRUE(std::isnan(s.sigmaLn));
    EXPECT_TRUE(std::isnan(s.p16));
    EXPECT_TRUE(std::isnan(s.p84));
  }
  const SuiteStats none = ComputeSuiteStats({});
  EXPECT_EQ(none.n, 0u);
  EXPECT_TRUE(std::isnan(none.mean));
}

// Values far from zero with a small spread: a one-pass sum of squares would
// lose the spread entirely.
TEST(SuiteStats, SpreadOfLargeNearlyEqualValues) {
  const std::vector<double> v{1e9 + 1, 1e9 + 2, 1e9 + 4};
  EXPECT_NEAR(ComputeSuiteStats(v).stdDev, std::sqrt(7.0 / 3.0), 1e-6);
}

}  // namespace
}  // namespace osc
