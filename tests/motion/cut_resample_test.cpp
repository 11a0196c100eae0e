// Cutting and resampling on records whose values between the points are
// known (piecewise linear), and the order of the processing steps.
#include <gtest/gtest.h>

#include <cmath>

#include "error_message.h"
#include "motion/processing.h"
#include "motion/record_cut.h"

namespace osc {
namespace {

RawRecord Ramp() {  // a = 2 t at t = 0, 0.1, ..., 1
  RawRecord r;
  for (int i = 0; i <= 10; ++i) {
    r.time.push_back(i * 0.1);
    r.acc.push_back(2 * i * 0.1);
  }
  return r;
}

TEST(Cut, KeepsWholeSamplesCoveringTheWindowAndStartsAtZero) {
  // 0.25 to 0.62 s on samples 0.1 s apart: from the sample at 0.2 s to the
  // one at 0.7 s, six points, the step kept.
  const RawRecord c = CutRecord(Ramp(), 0.25, 0.62);
  ASSERT_EQ(c.time.size(), 6u);
  EXPECT_DOUBLE_EQ(c.time.front(), 0.0);
  EXPECT_NEAR(c.time.back(), 0.5, 1e-15);
  EXPECT_NEAR(c.time[1], 0.1, 1e-15);
  EXPECT_NEAR(c.acc.front(), 0.4, 1e-15);
  EXPECT_NEAR(c.acc.back(), 1.4, 1e-15);
  // Ends on samples (decimal times a rounding off) keep just those samples.
  const RawRecord d = CutRecord(Ramp(), 0.3, 0.6);
  ASSERT_EQ(d.time.size(), 4u);
  EXPECT_NEAR(d.acc.front(), 0.6, 1e-15);
  EXPECT_NEAR(d.acc.back(), 1.2, 1e-15);
}

TEST(Cut, AriasThresholdsOfATrianglePulse) {
  // a = 0, 1, 0 at 0, 1, 2 s: the Husid curve (0, 1/2, 1 of its total at the
  // samples) crosses 5 % at 0.1 s, 50 % at 1 s and 95 % at 1.9 s (worked in
  // the measures' test). 5-95 % keeps every sample; 50-95 % the last two.
  const RawRecord rec{{0, 1, 2}, {0, 1, 0}, {}};
  EXPECT_EQ(CutRecordArias(rec, 5, 95).acc, rec.acc);
  const RawRecord c = CutRecordArias(rec, 50, 95);
  EXPECT_EQ(c.time, (std::vector<double>{0, 1}));
  EXPECT_EQ(c.acc, (std::vector<double>{1, 0}));
}

TEST(Cut, RefusesWindowsOutsideTheRecord) {
  osctest::ExpectErrorNaming([] { CutRecord(Ramp(), -0.1, 0.5); },
                             {"--cut", "outside the record", "0 to 1 s"}, Error::Kind::Input);
  osctest::ExpectErrorNaming([] { CutRecord(Ramp(), 0.5, 1.5); }, {"outside the record"},
                             Error::Kind::Input);
}

TEST(Resample, FinerStepIsExactOnALinearRecord) {
  const RawRecord r = ResampleLinear(Ramp(), 0.025);
  ASSERT_EQ(r.time.size(), 41u);
  for (size_t i = 0; i < r.time.size(); ++i) EXPECT_NEAR(r.acc[i], 2 * r.time[i], 1e-14);
  EXPECT_DOUBLE_EQ(r.time.back(), 1.0);
}

TEST(Processing, CoarserStepNeedsALowPassBelowTheNewNyquist) {
  RawRecord rec;
  for (int i = 0; i < 1000; ++i) {
    rec.time.push_back(i * 0.005);
    rec.acc.push_back(std::sin(i * 0.05));
  }
  Processing p;
  p.resampleDt = 0.02;  // new Nyquist 25 Hz
  osctest::ExpectErrorNaming([&] { ApplyProcessing(rec, p); },
                             {"--resample 0.02", "would alias", "25 Hz"}, Error::Kind::Input);
  p.filter.kind = FilterKind::LowPass;
  p.filter.lowPassHz = 30;
  EXPECT_THROW(ApplyProcessing(rec, p), Error);
  p.filter.lowPassHz = 20;
  p.filter.trimPads = true;
  const ProcessedRecord out = ApplyProcessing(rec, p);
  EXPECT_EQ(out.record.time.size(), 250u);  // 4.995 s at 0.02 s
  ASSERT_EQ(out.steps.size(), 2u);
  EXPECT_EQ(out.steps[0].rfind("filter:", 0), 0u);
  EXPECT_EQ(out.steps[1].rfind("resample:", 0), 0u);
}

}  // namespace
}  // namespace osc
