// The lognormal collapse fragility and the fractile IDA curves against
// numbers worked outside the code.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collapse/fractile_curves.h"
#include "collapse/fragility.h"

namespace {

using osc::FitFragility;

// Capacities and censoring points of fragility_reference.py, whose output
// (numpy, a brute-force grid of the log-likelihood narrowed twelve times) is
//   moments: median 0.675547836893 beta 0.331357052922
//   mle-censored: median 0.807058603982 beta 0.419947922567
const std::vector<double> kCaps{0.42, 0.55, 0.61, 0.73, 0.88, 1.05};
const std::vector<double> kCensored{0.95, 1.2};

TEST(Fragility, MomentsWithoutCensoredRecords) {
  const auto fit = FitFragility(kCaps, {});
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->method, "moments");
  EXPECT_NEAR(fit->median, 0.675547836893, 1e-11);
  EXPECT_NEAR(fit->beta, 0.331357052922, 1e-11);
  // Two capacities by hand: ln 0.5 and ln 2 have mean 0 (median 1) and
  // sample deviation |ln 2 - ln 0.5| / sqrt 2 = 2 ln 2 / sqrt 2 = sqrt(2) ln 2.
  const auto two = FitFragility({0.5, 2.0}, {});
  ASSERT_TRUE(two);
  EXPECT_NEAR(two->median, 1.0, 1e-15);
  EXPECT_NEAR(two->beta, std::sqrt(2.0) * std::log(2.0), 1e-15);
}

TEST(Fragility, CensoredMaximumLikelihood) {
  const auto fit = FitFragility(kCaps, kCensored);
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->method, "mle-censored");
  // The grid's last spacing is far below 1e-9; the rest is the grid's and
  // the Newton iteration's round-off.
  EXPECT_NEAR(fit->median, 0.807058603982, 1e-8);
  EXPECT_NEAR(fit->beta, 0.419947922567, 1e-8);
  // A record censored far below every capacity (no collapse up to 1e-6 g)
  // carries almost no information, 1 - Phi(z) = 1 there: the fit is that of
  // the capacities alone, the moments' median with the maximum-likelihood
  // (divisor n) deviation sqrt(5/6) x 0.331357052922.
  const auto far = FitFragility(kCaps, {1e-6});
  ASSERT_TRUE(far);
  EXPECT_NEAR(far->median, 0.675547836893, 1e-9);
  EXPECT_NEAR(far->beta, std::sqrt(5.0 / 6.0) * 0.331357052922, 1e-9);
}

TEST(Fragility, TooFewCapacitiesGiveNoFit) {
  EXPECT_FALSE(FitFragility({}, {1.0}));
  EXPECT_FALSE(FitFragility({0.7}, {1.0, 2.0}));
  EXPECT_FALSE(FitFragility({0.7, 0.7}, {}));  // no spread to measure
}

TEST(Fragility, ProbabilityOnTheGrid) {
  osc::FragilityFit fit{0.8, 0.4, "moments"};
  // At the median Phi(0) = 1/2; one beta above, Phi(1) = 0.841344746068543.
  EXPECT_NEAR(osc::CollapseProbability(fit, 0.8), 0.5, 1e-15);
  EXPECT_NEAR(osc::CollapseProbability(fit, 0.8 * std::exp(0.4)), 0.841344746068543, 1e-14);
  EXPECT_EQ(osc::CollapseProbability(fit, 0.0), 0.0);
  const auto grid = osc::FragilityGrid(fit, {5.0}, 10);
  ASSERT_EQ(grid.size(), 11u);
  EXPECT_EQ(grid.front().first, 0.0);
  // Raised to cover the capacity 5 g (above 0.8 e^1.2 = 2.66 g).
  EXPECT_EQ(grid.back().first, 5.0);
  for (size_t i = 1; i < grid.size(); ++i) EXPECT_GT(grid[i].second, grid[i - 1].second);
}

// A record whose runs at im 0.2, 0.4, 0.6 gave ductility 1, 2.5, 3 and which
// collapsed at 0.65 (bracket 0.6 / 0.65).
osc::RecordTrace Collapsing() {
  osc::RecordTrace t;
  for (auto [im, mu] : {std::pair{0.4, 2.5}, {0.2, 1.0}, {0.6, 3.0}}) {
    osc::TraceRun r;
    r.im = im;
    r.outcome.mu = mu;
    t.runs.push_back(r);
  }
  osc::TraceRun c;
  c.im = 0.65;
  c.outcome.collapsed = true;
  c.outcome.mu = 9;
  t.runs.push_back(c);
  t.end = osc::TraceEnd::Collapsed;
  t.imNonCollapse = 0.6;
  t.imCollapse = 0.65;
  return t;
}

TEST(FractileCurves, OneRecordsCurveByHand) {
  const osc::RecordTrace t = Collapsing();
  struct Case {
    double mu, im;
  } cases[] = {
      {0.5, 0.1},                      // on (0,0)-(1,0.2)
      {1.0, 0.2},                      // a run
      {2.0, 0.2 + (1.0 / 1.5) * 0.2},  // between (1,0.2) and (2.5,0.4)
      {2.75, 0.5},                     // half way from (2.5,0.4) to (3,0.6)
      {5.0, 0.65},                     // beyond the last run: flat at the capacity
  };
  for (const Case& c : cases) EXPECT_NEAR(osc::ImAtDuctility(t, c.mu), c.im, 1e-15) << c.mu;
  osc::RecordTrace censored = t;
  censored.end = osc::TraceEnd::Censored;
  censored.runs.pop_back();
  EXPECT_TRUE(std::isinf(osc::ImAtDuctility(censored, 5.0)));
}

TEST(FractileCurves, FractilesBetweenOrderStatistics) {
  // Five values: p (n - 1) = 0.64, 2, 3.36 for p = 0.16, 0.5, 0.84.
  const std::vector<double> v{5, 1, 4, 2, 3};
  EXPECT_NEAR(osc::Fractile(v, 0.16), 1.64, 1e-15);
  EXPECT_EQ(osc::Fractile(v, 0.5), 3.0);
  EXPECT_NEAR(osc::Fractile(v, 0.84), 4.36, 1e-15);
  EXPECT_TRUE(std::isinf(osc::Fractile({1, 2, HUGE_VAL}, 0.84)));
  EXPECT_EQ(osc::Fractile({1, 2, HUGE_VAL}, 0.5), 2.0);
}

}  // namespace
