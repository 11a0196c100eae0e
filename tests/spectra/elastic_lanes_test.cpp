// Elastic oscillators in the lanes of a vector: every width gives
// ElasticResponse's peaks bit for bit, and each rejected oscillator carries
// the error ElasticResponse throws for it.
#include "spectra/elastic_lanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/sweep_kernel.h"
#include "model/error.h"

namespace osc {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A ground motion with two frequencies under a rising and decaying envelope.
double Ground(double t) {
  return 3.0 * std::exp(-std::pow((t - 1.5) / 1.0, 2)) *
         (std::sin(2 * std::numbers::pi * t / 0.45) +
          0.6 * std::sin(2 * std::numbers::pi * t / 0.13));
}

RawRecord FromTimes(const std::vector<double>& times) {
  RawRecord r;
  for (double t : times) {
    r.time.push_back(t);
    r.acc.push_back(Ground(t));
  }
  return r;
}

// 301 points at 2^-6 s: every interval has exactly the same length.
RawRecord BinarySpacing() {
  std::vector<double> t;
  for (int i = 0; i <= 300; ++i) t.push_back(i / 64.0);
  return FromTimes(t);
}

// 301 points at i * 0.01 s: the lengths differ in their last bits.
RawRecord DecimalSpacing() {
  std::vector<double> t;
  for (int i = 0; i <= 300; ++i) t.push_back(i * 0.01);
  return FromTimes(t);
}

// Runs of 0.005 s and 0.02 s intervals (exact in binary up to the sum's
// rounding) and a few odd lengths: a period of 0.1 s and one of 0.2 s both
// take one step on 0.005 s but 4 and 2 on 0.02 s.
RawRecord MixedSpacing() {
  std::vector<double> t{0.0};
  for (int run = 0; run < 12; ++run) {
    const double dt = run % 3 == 0 ? 0.005 : run % 3 == 1 ? 0.02 : 0.0137;
    for (int i = 0; i < 20; ++i) t.push_back(t.back() + dt);
  }
  return FromTimes(t);
}

// A NaN acceleration half way: the state is NaN from there on and the peaks
// are those reached before (a NaN never replaces a peak).
RawRecord NaNHalfWay() {
  RawRecord r = BinarySpacing();
  r.acc[150] = kNaN;
  return r;
}

struct Oscillator {
  double period, zeta;
};

// Short periods (up to 32 steps an interval) to long ones (one step), each
// at several dampings, with oscillators ElasticResponse rejects among them:
// 79 in all, a multiple of no width.
std::vector<Oscillator> Oscillators() {
  std::vector<Oscillator> o;
  const double periods[] = {0.01, 0.02, 0.03, 0.05, 0.07, 0.1, 0.15, 0.2,
                            0.3,  0.5,  1.0,  2.0,  3.0,  5.0, 10.0};
  for (double t : periods)
    for (double z : {0.0, 0.02, 0.05, 0.2, 0.7}) o.push_back({t, z});
  // In the middle of the list: a zero period, damping 1, a NaN period and a
  // period so short that an interval would take more than 10^7 steps.
  const std::vector<Oscillator> rejected{{0.0, 0.05}, {1.0, 1.0}, {kNaN, 0.05}, {1e-9, 0.05}};
  o.insert(o.begin() + 37, rejected.begin(), rejected.end());
  return o;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<int> Widths() {
  std::vector<int> w{1};
  for (int x : {2, 4, 8})
    if (x <= SupportedKernelWidth()) w.push_back(x);
  return w;
}

// Compares out against ElasticResponse for every oscillator: the same bits
// of every peak, or an osc::Error of the same kind and message.
void ExpectOneByOneResults(const RawRecord& rec, double scale, const std::vector<Oscillator>& osc,
                           PeakMode mode, const std::vector<ElasticOutcome>& out) {
  ASSERT_EQ(out.size(), osc.size());
  for (std::size_t j = 0; j < osc.size(); ++j) {
    SCOPED_TRACE(testing::Message() << "T " << osc[j].period << " zeta " << osc[j].zeta);
    try {
      const ElasticPeaks want = ElasticResponse(rec, scale, osc[j].period, osc[j].zeta, mode);
      ASSERT_FALSE(out[j].error);
      const ElasticPeaks& got = out[j].peaks;
      EXPECT_TRUE(SameBits(got.sdMm, want.sdMm)) << got.sdMm << " vs " << want.sdMm;
      EXPECT_TRUE(SameBits(got.svMmS, want.svMmS)) << got.svMmS << " vs " << want.svMmS;
      EXPECT_TRUE(SameBits(got.saG, want.saG)) << got.saG << " vs " << want.saG;
      EXPECT_TRUE(SameBits(got.psvMmS, want.psvMmS));
      EXPECT_TRUE(SameBits(got.psaG, want.psaG));
      EXPECT_GT(want.sdMm, 0.0);  // the oscillator moved
    } catch (const Error& want) {
      ASSERT_TRUE(out[j].error) << "expected: " << want.what();
      try {
        std::rethrow_exception(out[j].error);
      } catch (const Error& got) {
        EXPECT_EQ(got.kind(), want.kind());
        EXPECT_STREQ(got.what(), want.what());
      }
    }
  }
}

TEST(ElasticLanes, EveryWidthGivesTheOneByOnePeaksAndErrors) {
  struct Case {
    const char* name;
    RawRecord rec;
    double scale;
  };
  const Case cases[] = {
      {"binary spacing", BinarySpacing(), 1.0},
      {"decimal spacing", DecimalSpacing(), 0.37},
      {"mixed spacings", MixedSpacing(), -2.5},
      {"NaN half way", NaNHalfWay(), 1.0},
  };
  const std::vector<Oscillator> osc = Oscillators();
  std::vector<double> periods, zetas;
  for (const Oscillator& o : osc) {
    periods.push_back(o.period);
    zetas.push_back(o.zeta);
  }
  for (const Case& c : cases) {
    for (PeakMode mode : {PeakMode::Steps, PeakMode::Samples}) {
      for (int w : Widths()) {
        SCOPED_TRACE(testing::Message()
                     << c.name << (mode == PeakMode::Steps ? " steps" : " samples") << " width "
                     << w);
        ExpectOneByOneResults(
            c.rec, c.scale, osc, mode,
            ElasticResponses(c.rec, c.scale, periods.data(), zetas.data(), osc.size(), mode, w));
      }
    }
  }
}

// Oscillators that agree on the step count of the short intervals but not of
// the long ones, listed so that any batch of neighbours would mix them.
TEST(ElasticLanes, OscillatorsThatStepTheLongIntervalsDifferentlyKeepTheirOwnPeaks) {
  const RawRecord rec = MixedSpacing();
  std::vector<Oscillator> osc;
  for (int i = 0; i < 9; ++i) osc.push_back({i % 2 ? 0.1 : 0.2, 0.01 * i});
  std::vector<double> periods, zetas;
  for (const Oscillator& o : osc) {
    periods.push_back(o.period);
    zetas.push_back(o.zeta);
  }
  for (int w : Widths()) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    ExpectOneByOneResults(
        rec, 1.0, osc, PeakMode::Steps,
        ElasticResponses(rec, 1.0, periods.data(), zetas.data(), osc.size(), PeakMode::Steps, w));
  }
}

// A record or scale that ElasticResponse rejects is every oscillator's error.
TEST(ElasticLanes, ARejectedRecordOrScaleIsEachOscillatorsError) {
  RawRecord onePoint;
  onePoint.time = {0.0};
  onePoint.acc = {1.0};
  RawRecord unequal = BinarySpacing();
  unequal.acc.pop_back();
  const std::vector<Oscillator> osc{{0.5, 0.05}, {0.5, 0.02}, {1.0, 0.05}, {0.0, 0.05}, {0.5, 0.1}};
  std::vector<double> periods, zetas;
  for (const Oscillator& o : osc) {
    periods.push_back(o.period);
    zetas.push_back(o.zeta);
  }
  struct Case {
    const char* name;
    const RawRecord* rec;
    double scale;
  };
  const RawRecord good = BinarySpacing();
  for (const Case& c : {Case{"one point", &onePoint, 1.0}, Case{"unequal lengths", &unequal, 1.0},
                        Case{"NaN scale", &good, kNaN}, Case{"infinite scale", &good, HUGE_VAL}}) {
    for (int w : Widths()) {
      SCOPED_TRACE(testing::Message() << c.name << " width " << w);
      const auto out = ElasticResponses(*c.rec, c.scale, periods.data(), zetas.data(), osc.size(),
                                        PeakMode::Steps, w);
      for (const ElasticOutcome& o : out) EXPECT_TRUE(o.error);
      ExpectOneByOneResults(*c.rec, c.scale, osc, PeakMode::Steps, out);
    }
  }
}

// The classes of a record's intervals, worked by hand from exact binary
// lengths (0.25, 0.5, 0.125 s: every difference below is exact): each class
// is numbered in order of first appearance and represented by that length,
// whether the lengths come in runs, alternate (as times written with few
// decimals do) or return after others.
TEST(ElasticLanes, IntervalClassesNumberEachLengthAtItsFirstAppearance) {
  struct Case {
    const char* name;
    std::vector<double> times;
    std::vector<std::uint32_t> of;
    std::vector<double> length;
  };
  const Case cases[] = {
      {"one spacing", {0, 0.25, 0.5, 0.75}, {0, 0, 0}, {0.25}},
      {"two alternating", {0, 0.25, 0.75, 1, 1.5, 1.75}, {0, 1, 0, 1, 0}, {0.25, 0.5}},
      {"three in turn",
       {0, 0.25, 0.75, 0.875, 1.125, 1.625, 1.75},
       {0, 1, 2, 0, 1, 2},
       {0.25, 0.5, 0.125}},
      {"a run, then others, then the first again",
       {0, 0.25, 0.5, 1, 1.125, 1.375},
       {0, 0, 1, 2, 0},
       {0.25, 0.5, 0.125}},
      {"a zero-length interval", {0, 0.25, 0.25, 0.5}, {0, 1, 0}, {0.25, 0.0}},
      {"one point", {0}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IntervalClasses got = IntervalClassesOf(FromTimes(c.times));
    EXPECT_EQ(got.of, c.of);
    EXPECT_EQ(got.length, c.length);
  }
}

// Classes sorted once and handed to ElasticResponses give every oscillator
// the peaks and errors of ElasticResponse, as the call that sorts them does.
TEST(ElasticLanes, ClassesSortedOnceGiveTheOneByOnePeaks) {
  const std::vector<Oscillator> osc = Oscillators();
  std::vector<double> periods, zetas;
  for (const Oscillator& o : osc) {
    periods.push_back(o.period);
    zetas.push_back(o.zeta);
  }
  for (const RawRecord& rec : {DecimalSpacing(), MixedSpacing()}) {
    const IntervalClasses classes = IntervalClassesOf(rec);
    for (int w : Widths()) {
      SCOPED_TRACE(testing::Message() << rec.time.size() << " points, width " << w);
      ExpectOneByOneResults(rec, 1.0, osc, PeakMode::Steps,
                            ElasticResponses(rec, classes, 1.0, periods.data(), zetas.data(),
                                             osc.size(), PeakMode::Steps, w));
    }
  }
}

TEST(ElasticLanes, AWidthOtherThanOneTwoFourOrEightIsRefused) {
  const RawRecord rec = BinarySpacing();
  const double t = 1.0, z = 0.05;
  for (int w : {0, 3, 16, -4}) {
    try {
      ElasticResponses(rec, 1.0, &t, &z, 1, PeakMode::Steps, w);
      ADD_FAILURE() << "width " << w << " accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::Input);
      EXPECT_NE(std::string(e.what()).find(std::to_string(w)), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace osc
