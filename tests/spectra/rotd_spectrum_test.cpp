// RotD peaks of two-component records against closed forms of the rotation
//   u(theta) = u1 cos theta + u2 sin theta,
// against the one-component elastic response, and the linear percentile
// against numpy's numbers.
#include "spectra/rotd_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "error_message.h"
#include "model/error.h"
#include "records.h"

namespace osc {
namespace {

constexpr double kPi = std::numbers::pi;

// Two unlike components, 20 s at 2^-7 s (times and intervals exact in
// binary): sines under decaying envelopes.
constexpr double kDt = 0.0078125;
RawRecord First() {
  return osctest::SampledRecord(20, kDt, [](double t) {
    return 3 * t * std::exp(-0.4 * t) * (std::sin(2 * kPi * 1.3 * t) + 0.4 * std::sin(9.1 * t));
  });
}
RawRecord Second() {
  return osctest::SampledRecord(20, kDt, [](double t) {
    return 2 * t * std::exp(-0.3 * t) * (std::cos(2 * kPi * 0.6 * t) - 0.7 * std::sin(21.0 * t));
  });
}

RawRecord Times(RawRecord r, double f) {
  for (double& a : r.acc) a *= f;
  return r;
}

double Percentile(const std::vector<double>& peaks, double pct) {
  return LinearPercentile(peaks, pct);
}

// The angle 0 is the first component alone (cos 0 = 1, sin 0 = 0 exactly):
// its peak is ElasticResponse's SD bit for bit, so both histories step as
// ElasticResponse steps. At 90 deg cos is 6e-17, not 0: near the second's SD.
TEST(RotdPeaks, AxesAreTheComponentsOwnPeaks) {
  const RawRecord a = First(), b = Second();
  for (PeakMode mode : {PeakMode::Steps, PeakMode::Samples})
    for (double T : {0.05, 0.3, 1.7}) {
      SCOPED_TRACE(testing::Message() << "T " << T << " samples " << (mode == PeakMode::Samples));
      const std::vector<double> peaks = RotdAnglePeaks(a, b, T, 0.05, mode, 1.0);
      ASSERT_EQ(peaks.size(), 180u);
      EXPECT_EQ(peaks[0] * 1000, ElasticResponse(a, 1.0, T, 0.05, mode).sdMm);
      EXPECT_NEAR(peaks[90] * 1000, ElasticResponse(b, 1.0, T, 0.05, mode).sdMm,
                  1e-13 * peaks[90] * 1000);
    }
}

// u2 = u1: u(theta) = sqrt 2 cos(theta - 45 deg) u1, so the peaks are
// sqrt 2 |cos(theta - 45)| U: RotD100 = sqrt 2 U at 45 deg, RotD0 = 0 at
// 135 deg, and the median of |cos| over whole degrees is cos 45 deg (the
// 90th and 91st of the 180 sorted values are both cos 45), so RotD50 = U.
// u2 = 0: peaks |cos theta| U: RotD100 = U, RotD0 = |cos 90 deg| U, RotD50
// = cos 45 deg U.
TEST(RotdPeaks, IdenticalAndZeroSecondComponentFollowClosedForms) {
  const RawRecord a = First();
  const RawRecord zero = Times(a, 0.0);
  for (double T : {0.1, 0.8, 3.0}) {
    SCOPED_TRACE(testing::Message() << "T " << T);
    const double U = ElasticResponse(a, 1.0, T, 0.05).sdMm / 1000;
    const std::vector<double> same = RotdAnglePeaks(a, a, T, 0.05, PeakMode::Steps, 1.0);
    EXPECT_NEAR(Percentile(same, 100), std::sqrt(2.0) * U, 1e-15 * U);
    EXPECT_NEAR(same[45], std::sqrt(2.0) * U, 1e-15 * U);
    EXPECT_NEAR(Percentile(same, 0), 0.0, 1e-15 * U);
    EXPECT_NEAR(Percentile(same, 50), U, 1e-15 * U);

    const std::vector<double> one = RotdAnglePeaks(a, zero, T, 0.05, PeakMode::Steps, 1.0);
    EXPECT_EQ(Percentile(one, 100), U);
    EXPECT_EQ(Percentile(one, 0), *std::min_element(one.begin(), one.end()));
    EXPECT_NEAR(Percentile(one, 0), 0.0, 1e-15 * U);
    EXPECT_NEAR(Percentile(one, 50), U / std::sqrt(2.0), 1e-15 * U);
  }
}

// Rotating the pair by alpha, a1' = a1 cos alpha + a2 sin alpha,
// a2' = -a1 sin alpha + a2 cos alpha, turns u'(theta) into u(theta + alpha):
// the same peaks at angles shifted by alpha. A shift by whole steps leaves
// the percentiles as they are (up to the rounding of the rotated input).
// Any other shift moves every sampled angle by at most half a step, and
// |d u / d theta| <= sqrt(u1^2 + u2^2) <= RotD100 / cos(step / 2), so every
// order statistic moves by at most RotD100 x (step / 2) / cos(step / 2).
TEST(RotdPeaks, RotatingThePairLeavesRotd50And100) {
  const RawRecord a = First(), b = Second();
  const double step = 1.0, half = step / 2 * kPi / 180;
  for (double alphaDeg : {30.0, -73.0, 17.3, 128.65}) {
    const double al = alphaDeg * kPi / 180;
    RawRecord ra = a, rb = b;
    for (std::size_t i = 0; i < a.acc.size(); ++i) {
      ra.acc[i] = a.acc[i] * std::cos(al) + b.acc[i] * std::sin(al);
      rb.acc[i] = -a.acc[i] * std::sin(al) + b.acc[i] * std::cos(al);
    }
    const bool whole = alphaDeg == std::round(alphaDeg);
    for (double T : {0.2, 1.1}) {
      SCOPED_TRACE(testing::Message() << "alpha " << alphaDeg << " T " << T);
      const std::vector<double> p = RotdAnglePeaks(a, b, T, 0.05, PeakMode::Steps, step);
      const std::vector<double> r = RotdAnglePeaks(ra, rb, T, 0.05, PeakMode::Steps, step);
      const double top = Percentile(p, 100);
      const double tol = whole ? 1e-12 * top : top * half / std::cos(half);
      for (double pct : {50.0, 100.0}) EXPECT_NEAR(Percentile(r, pct), Percentile(p, pct), tol);
    }
  }
  // The bound is not idle: at a 10 deg step a half-step turn moves RotD100.
  RawRecord ra = a, rb = b;
  const double al = 5 * kPi / 180;
  for (std::size_t i = 0; i < a.acc.size(); ++i) {
    ra.acc[i] = a.acc[i] * std::cos(al) + b.acc[i] * std::sin(al);
    rb.acc[i] = -a.acc[i] * std::sin(al) + b.acc[i] * std::cos(al);
  }
  const double p100 = Percentile(RotdAnglePeaks(a, b, 0.5, 0.05, PeakMode::Steps, 10), 100);
  const double r100 = Percentile(RotdAnglePeaks(ra, rb, 0.5, 0.05, PeakMode::Steps, 10), 100);
  EXPECT_GT(std::fabs(p100 - r100), 1e-9 * p100);
}

// The peaks pass over steps whose resultant is below every angle's peak: the
// same peaks as looking at every angle after every step, found here from the
// stepper's own coefficients (one step per interval: T / 20 >= 2^-7 s).
TEST(RotdPeaks, PassingOverLowStepsChangesNoPeak) {
  const RawRecord a = First(), b = Second();
  for (double T : {0.2, 0.9}) {
    const ElasticStepper s(T, 0.02, kDt);
    ElasticState x, y;
    std::vector<double> want(180, 0.0);
    for (std::size_t i = 0; i + 1 < a.acc.size(); ++i) {
      x = s.Step(x, a.acc[i], a.acc[i + 1]);
      y = s.Step(y, b.acc[i], b.acc[i + 1]);
      for (int k = 0; k < 180; ++k) {
        const double th = k * (kPi / 180.0);
        want[k] = std::max(want[k], std::fabs(std::cos(th) * x.u + std::sin(th) * y.u));
      }
    }
    EXPECT_EQ(RotdAnglePeaks(a, b, T, 0.02, PeakMode::Steps, 1.0), want) << "T " << T;
  }
}

TEST(RotdAngles, StepsDividingOrNot180) {
  EXPECT_EQ(RotdAngles(1).size(), 180u);
  EXPECT_EQ(RotdAngles(0.1).size(), 1800u);  // 180 / 0.1 rounds above 1800
  EXPECT_EQ(RotdAngles(90), (std::vector<double>{0, 90}));
  EXPECT_EQ(RotdAngles(7).size(), 26u);  // 0 ... 175
  EXPECT_EQ(RotdAngles(7).back(), 175.0);
  for (double bad : {0.0, -1.0, 90.5, std::nan("")})
    osctest::ExpectErrorNaming([&] { RotdAngles(bad); }, {"--rotd-step"}, Error::Kind::Input);
}

// Expected values from numpy 1.24: float(np.percentile(values, pct)). By
// hand for the first list (sorted 1, 1.5, 2.6, 3, 4, 9; index pct / 100 x 5):
// 10 -> 1 + 0.5 x 0.5, 25 -> 1.5 + 0.25 x 1.1, 90 -> 4 + 0.5 x 5. The last
// two lists tell the lower-value form a + (b - a) t (below t = 1/2) from the
// upper-value form b - (b - a)(1 - t) in the last digit.
TEST(LinearPercentile, AgreesWithNumpyToTheLastDigit) {
  struct Case {
    std::vector<double> values;
    double pct, want;
  };
  const Case cases[] = {
      {{3.0, 1.0, 4.0, 1.5, 9.0, 2.6}, 0, 1.0},
      {{3.0, 1.0, 4.0, 1.5, 9.0, 2.6}, 10, 1.25},
      {{3.0, 1.0, 4.0, 1.5, 9.0, 2.6}, 25, 1.775},
      {{3.0, 1.0, 4.0, 1.5, 9.0, 2.6}, 50, 2.8},
      {{3.0, 1.0, 4.0, 1.5, 9.0, 2.6}, 62.5, 3.125},
      {{3.0, 1.0, 4.0, 1.5, 9.0, 2.6}, 90, 6.5},
      {{3.0, 1.0, 4.0, 1.5, 9.0, 2.6}, 100, 9.0},
      {{1e16, 1.0, 3.0}, 30, 2.2},
      {{1e16, 1.0, 3.0}, 70, 4000000000000000.5},
      {{0.1, 0.7, 0.2}, 33.3, 0.1666},
      {{0.1, 0.7, 0.2}, 66.7, 0.367},
      {{0.1, 0.7, 0.2}, 95, 0.6499999999999999},
      {{4.25}, 37, 4.25},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LinearPercentile(c.values, c.pct), c.want) << c.pct << " of " << c.values.size();
}

}  // namespace
}  // namespace osc
