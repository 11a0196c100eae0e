// The pieces of the record generator: its own logarithm and exponential, the
// normal random numbers, the envelopes and the record's final drift.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/det_math.h"
#include "tools/normal_random.h"
#include "tools/record_table.h"
#include "tools/synthetic_record.h"

namespace osc::gen {
namespace {

TEST(DeterministicMath, LogAndExpAgreeWithTheLibraryToAFewUlps) {
  const double eps = std::numeric_limits<double>::epsilon();
  // Two of the values lie on either side of the square root of one half, 0.707106781, and others
  // close to 1, where the logarithm passes through zero.
  const double xs[] = {1e-300, 1e-20,   0.001, 0.05, 0.5,  0.70710678, 0.7071068, 0.99999,
                       1.0,    1.00001, 2.0,   3.0,  20.0, 1e10,       1e300};
  for (double x : xs) {
    const double ref = std::log(x);
    // Near 1 the logarithm vanishes and a purely relative tolerance would shrink to nothing, so it
    // is held at 4 epsilon or more. The exponential is never zero here and needs no such floor.
    EXPECT_NEAR(DetLog(x), ref, 4 * eps * std::max(1.0, std::fabs(ref))) << "log " << x;
  }
  const double ys[] = {-700.0, -30.0, -3.0, -0.35, -1e-9, 0.0, 1e-9, 0.3466, 0.35, 1.0, 5.5, 700.0};
  for (double y : ys) {
    const double ref = std::exp(y);
    EXPECT_NEAR(DetExp(y), ref, 4 * eps * ref) << "exp " << y;
  }
}

// With 200000 draws the standard error of the mean is about 0.0022 and that of the variance about
// 0.0032, so the limits of 0.01 leave some three or more of them. Fixed seeds make the outcome the
// same on each run.
TEST(NormalRandom, SeededSequenceHasUnitVarianceAndRepeats) {
  NormalRandom a(12345), b(12345), c(54321);
  const int n = 200000;
  double sum = 0, sumSq = 0, sum4 = 0;
  bool differs = false;
  for (int i = 0; i < n; ++i) {
    const double x = a.Next();
    // All three generators advance once per pass, which keeps the draws being compared at the same
    // position in their sequences.
    ASSERT_EQ(x, b.Next());
    if (x != c.Next()) differs = true;
    sum += x;
    sumSq += x * x;
    sum4 += x * x * x * x;
  }
  EXPECT_TRUE(differs);
  const double mean = sum / n;
  const double var = sumSq / n - mean * mean;
  EXPECT_NEAR(mean, 0.0, 0.01);
  EXPECT_NEAR(var, 1.0, 0.01);
  EXPECT_NEAR(sum4 / n, 3.0, 0.06);  // the fourth moment of a normal law
}

TEST(Envelope, RisesToOneAndEndsAtTheEndLevel) {
  for (const auto& p : kRecordTable) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(EnvelopeAt(p, 0.0), 0.0);
    EXPECT_NEAR(EnvelopeAt(p, p.t1), 1.0, 1e-12);
    EXPECT_NEAR(EnvelopeAt(p, p.duration), kEnvelopeEndLevel, 1e-12);
    double peak = 0;
    for (double t = 0; t <= p.duration; t += 0.01) peak = std::max(peak, EnvelopeAt(p, t));
    EXPECT_LE(peak, 1.0 + 1e-12);
    if (p.envelope == Envelope::Jennings) {
      // The rise is quadratic: halfway to t1 it gives 0.5 squared, 0.25. The level is still
      // exactly 1 at t2.
      EXPECT_DOUBLE_EQ(EnvelopeAt(p, 0.5 * p.t1), 0.25);
      EXPECT_EQ(EnvelopeAt(p, p.t2), 1.0);
    }
  }
}

TEST(Generate, SamplesTheDurationAndScalesToThePeak) {
  RecordParams p = kRecordTable[0];
  // A shortened copy of the first row; t1 and t2 move too, so that the envelope's phases fit
  // inside 10 s.
  p.duration = 10.0;
  p.t1 = 1.0;
  p.t2 = 4.0;
  const SyntheticRecord r = Generate(p);
  ASSERT_EQ(r.time.size(), 1001u);
  double peak = 0;
  for (double a : r.acc) peak = std::max(peak, std::fabs(a));
  EXPECT_NEAR(peak, p.pgaHundredthsG / 100.0 * 9.81, 1e-12);
  EXPECT_EQ(r.acc.front(), 0.0);  // the envelope starts at zero

  // The text: two-decimal times from whole hundredths, six-decimal values.
  const std::string text = FormatRecord(r, p.stepHundredths);
  EXPECT_EQ(text.substr(0, 14), "0.00,0.000000\n");
  EXPECT_NE(text.find("\n10.00,"), std::string::npos);
  // A tiny negative value rounds to zero at six decimals and must not keep its minus sign.
  EXPECT_EQ(text.find("-0.000000"), std::string::npos);

  // Another seed gives another record.
  p.seed += 1;
  EXPECT_NE(Generate(p).acc, r.acc);
}

}  // namespace
}  // namespace osc::gen
