// The elastic response against closed-form solutions of
//   u'' + 2 zeta w u' + w^2 u = -a_g(t).
#include "spectra/elastic_spectrum.h"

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

// Free vibration from (u0, v0): many steps of the stepper against
// u(t) = e^{-zeta w t} (u0 cos wd t + (v0 + zeta w u0) / wd sin wd t).
TEST(ElasticStepper, FreeVibrationFollowsClosedForm) {
  struct Case {
    double period, zeta, u0, v0;
  };
  for (const Case c : {Case{1.0, 0.0, 0.01, 0.0}, Case{1.0, 0.05, 0.01, 0.2},
                       Case{0.3, 0.5, -0.02, 0.1}, Case{2.0, 0.95, 0.0, 0.3}}) {
    SCOPED_TRACE(testing::Message() << "T " << c.period << " zeta " << c.zeta);
    const double h = c.period / 37.0;
    const ElasticStepper stepper(c.period, c.zeta, h);
    const double w = 2 * kPi / c.period;
    const double wd = w * std::sqrt(1 - c.zeta * c.zeta);
    const double scale = std::hypot(c.u0, c.v0 / w);
    ElasticState s{c.u0, c.v0};
    for (int k = 1; k <= 200; ++k) {
      s = stepper.Step(s, 0.0, 0.0);
      const double t = k * h;
      const double e = std::exp(-c.zeta * w * t);
      const double u =
          e * (c.u0 * std::cos(wd * t) + (c.v0 + c.zeta * w * c.u0) / wd * std::sin(wd * t));
      const double v =
          e * (c.v0 * std::cos(wd * t) -
               (c.u0 * wd + c.zeta * w * (c.v0 + c.zeta * w * c.u0) / wd) * std::sin(wd * t));
      ASSERT_NEAR(s.u, u, 1e-12 * scale) << "step " << k;
      ASSERT_NEAR(s.v, v, 1e-12 * scale * w) << "step " << k;
    }
  }
}

// One step from rest under a ramp a0 -> a1, against the closed form: the
// particular solution of u'' + 2 zeta w u' + w^2 u = p0 + p1 t is
// c0 + c1 t with c1 = p1 / w^2, c0 = p0 / w^2 - 2 zeta p1 / w^3; the rest is
// free vibration from (-c0, -c1). At w h = 0.3 this form loses few digits.
TEST(ElasticStepper, RampStepMatchesParticularSolution) {
  for (double zeta : {0.0, 0.05, 0.3, 0.9}) {
    for (auto [a0, a1] : {std::pair{1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{2.0, -3.0}}) {
      SCOPED_TRACE(testing::Message() << "zeta " << zeta << " a " << a0 << " " << a1);
      const double period = 0.7, w = 2 * kPi / period, h = 0.3 / w;
      const double wd = w * std::sqrt(1 - zeta * zeta);
      const double p0 = -a0, p1 = -(a1 - a0) / h;
      const double c1 = p1 / (w * w), c0 = p0 / (w * w) - 2 * zeta * p1 / (w * w * w);
      const double u0 = -c0, v0 = -c1, e = std::exp(-zeta * w * h);
      const double uh = e * (u0 * std::cos(wd * h) + (v0 + zeta * w * u0) / wd * std::sin(wd * h));
      const double vh = e * (v0 * std::cos(wd * h) -
                             (u0 * wd + zeta * w * (v0 + zeta * w * u0) / wd) * std::sin(wd * h));
      const ElasticState s = ElasticStepper(period, zeta, h).Step({}, a0, a1);
      const double size = (std::fabs(a0) + std::fabs(a1)) * h * h;
      EXPECT_NEAR(s.u, c0 + c1 * h + uh, 1e-11 * size);
      EXPECT_NEAR(s.v, c1 + vh, 1e-11 * size / h);
    }
  }
}

// Undamped, with a spring too soft to act within the step, one step from rest
// is the double integral of the ramp: u = -(a0 / 3 + a1 / 6) h^2,
// v = -(a0 + a1) h / 2, to a fraction (w h)^2 ~ 4e-15. (A damper would change
// v by a fraction zeta w h at first order.) Closed-form coefficients cancel
// to noise here (w h ~ 6e-8); the step must not.
TEST(ElasticStepper, VeryLongPeriodStepIsTheDoubleIntegral) {
  const double h = 0.01;
  const ElasticStepper stepper(1e6, 0.0, h);
  for (auto [a0, a1] : {std::pair{1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{2.0, -3.0}}) {
    const ElasticState s = stepper.Step({}, a0, a1);
    EXPECT_NEAR(s.u, -(a0 / 3 + a1 / 6) * h * h, 1e-13 * h * h) << a0 << " " << a1;
    EXPECT_NEAR(s.v, -(a0 + a1) * h / 2, 1e-13 * h) << a0 << " " << a1;
  }
}

// A harmonic ground acceleration A sin(W t), raised smoothly over 30 s so the
// start excites almost no free vibration, then held for 40 s. The steady
// amplitude is A / sqrt((w^2 - W^2)^2 + (2 zeta w W)^2); the total
// acceleration's is that times sqrt(w^4 + (2 zeta w W)^2).
TEST(ElasticResponse, HarmonicRecordReachesSteadyAmplitude) {
  struct Case {
    double period, zeta, ratio;  // ratio = W / w
  };
  for (const Case c :
       {Case{1.0, 0.05, 0.7}, Case{1.0, 0.05, 1.0}, Case{0.5, 0.02, 1.6}, Case{2.0, 0.2, 1.3}}) {
    SCOPED_TRACE(testing::Message()
                 << "T " << c.period << " zeta " << c.zeta << " ratio " << c.ratio);
    const double w = 2 * kPi / c.period, big = c.ratio * w, amp = 2.0;
    const RawRecord rec = osctest::SampledRecord(70.0, 0.002, [&](double t) {
      const double env = t < 30 ? std::pow(std::sin(kPi / 2 * t / 30), 2) : 1.0;
      return amp * env * std::sin(big * t);
    });
    const double den = std::hypot(w * w - big * big, 2 * c.zeta * w * big);
    const double x = amp / den;
    const ElasticPeaks p = ElasticResponse(rec, 1.0, c.period, c.zeta, PeakMode::Steps);
    EXPECT_NEAR(p.sdMm, 1000 * x, 0.005 * 1000 * x);
    const double accAmp = x * std::hypot(w * w, 2 * c.zeta * w * big);
    EXPECT_NEAR(p.saG, accAmp / kGravity, 0.005 * accAmp / kGravity);
    EXPECT_DOUBLE_EQ(p.psvMmS, w * p.sdMm);
    EXPECT_DOUBLE_EQ(p.psaG, w * w * p.sdMm / 1000 / kGravity);
  }
}

RawRecord Wiggly() {
  return osctest::SampledRecord(10.0, 0.01, [](double t) {
    const double env = std::exp(-std::pow((t - 4.0) / 2.0, 2));
    return 3.0 * env * (std::sin(2 * kPi * t / 0.9) + 0.5 * std::sin(2 * kPi * t / 0.37));
  });
}

// A stiff oscillator moves with the ground: its total acceleration is the
// ground's, so SA tends to the peak ground acceleration.
TEST(ElasticResponse, ShortPeriodAccelerationIsPeakGroundAcceleration) {
  const RawRecord rec = Wiggly();
  double pga = 0;
  for (double a : rec.acc) pga = std::max(pga, std::fabs(a));
  const double scale = 1.5;
  for (double zeta : {0.0, 0.05, 0.2}) {
    const ElasticPeaks p = ElasticResponse(rec, scale, 0.005, zeta, PeakMode::Steps);
    EXPECT_NEAR(p.saG, scale * pga / kGravity, 0.01 * scale * pga / kGravity) << zeta;
  }
}

// A very soft oscillator stays put while the ground moves: u = -x_g. The
// ground displacement of a piecewise-linear acceleration is integrated exactly
// point to point: v += h (a0 + a1) / 2, x += h v + h^2 (2 a0 + a1) / 6. At
// T = 10^4 s over 10 s the spring and damper change u by a fraction of about
// (w t)^2 / 2 + 2 zeta w t < 1e-3.
TEST(ElasticResponse, LongPeriodDisplacementIsPeakGroundDisplacement) {
  const RawRecord rec = Wiggly();
  double v = 0, x = 0, pgd = 0;
  for (size_t i = 0; i + 1 < rec.time.size(); ++i) {
    const double h = rec.time[i + 1] - rec.time[i];
    x += h * v + h * h * (2 * rec.acc[i] + rec.acc[i + 1]) / 6;
    v += h * (rec.acc[i] + rec.acc[i + 1]) / 2;
    pgd = std::max(pgd, std::fabs(x));
  }
  for (double zeta : {0.0, 0.05}) {
    const ElasticPeaks p = ElasticResponse(rec, 1.0, 1e4, zeta, PeakMode::Samples);
    EXPECT_NEAR(p.sdMm, 1000 * pgd, 1e-3 * 1000 * pgd) << zeta;
  }
}

// Undamped free vibration at T = 2.5 dt after a one-sample pulse: the record's
// points fall 144 degrees apart on the sinusoid and miss its crests, the steps
// (dt / 8 apart) come close. Peaks after the pulse are checked against the
// closed form u = u1 cos w s + v1 / w sin w s at the sample and step instants.
TEST(ElasticResponse, PeaksBetweenSamplesAreFoundOnlyWithSteps) {
  const double dt = 0.01, period = 2.5 * dt, w = 2 * kPi / period;
  RawRecord rec;
  for (int i = 0; i <= 60; ++i) {
    rec.time.push_back(i * dt);
    rec.acc.push_back(i == 1 ? 5.0 : 0.0);
  }
  // State and peaks over the pulse's two intervals, eight steps each.
  const ElasticStepper stepper(period, 0.0, dt / 8);
  ElasticState s;
  double stepMax = 0, sampleMax = 0;
  for (int i = 0; i < 2; ++i) {
    for (int k = 1; k <= 8; ++k) {
      s = stepper.Step(s, rec.acc[i] + (rec.acc[i + 1] - rec.acc[i]) * (k - 1) / 8.0,
                       rec.acc[i] + (rec.acc[i + 1] - rec.acc[i]) * k / 8.0);
      stepMax = std::max(stepMax, std::fabs(s.u));
    }
    sampleMax = std::max(sampleMax, std::fabs(s.u));
  }
  for (int j = 1; j <= 58 * 8; ++j) {
    const double t = j * dt / 8;
    const double u = s.u * std::cos(w * t) + s.v / w * std::sin(w * t);
    stepMax = std::max(stepMax, std::fabs(u));
    if (j % 8 == 0) sampleMax = std::max(sampleMax, std::fabs(u));
  }
  const double amplitude = std::hypot(s.u, s.v / w);
  ASSERT_LT(sampleMax, 0.97 * amplitude);  // the case shows the difference

  const ElasticPeaks steps = ElasticResponse(rec, 1.0, period, 0.0, PeakMode::Steps);
  const ElasticPeaks samples = ElasticResponse(rec, 1.0, period, 0.0, PeakMode::Samples);
  EXPECT_NEAR(steps.sdMm, 1000 * stepMax, 1e-9 * 1000 * amplitude);
  EXPECT_NEAR(samples.sdMm, 1000 * sampleMax, 1e-9 * 1000 * amplitude);
  EXPECT_GT(steps.sdMm, 1000 * std::cos(kPi / 40) * amplitude);
}

// Splitting an interval at its midpoint leaves a piecewise-linear record
// unchanged. At T = 0.1 s a 0.01 s interval is stepped in two halves either
// way, so the peaks agree; a record with several spacings must use each
// interval's own length.
TEST(ElasticResponse, IrregularSpacingUsesEachIntervalsLength) {
  const RawRecord regular = Wiggly();
  RawRecord split;
  for (size_t i = 0; i < regular.time.size(); ++i) {
    split.time.push_back(regular.time[i]);
    split.acc.push_back(regular.acc[i]);
    if (i % 3 == 1 && i + 1 < regular.time.size()) {
      split.time.push_back((regular.time[i] + regular.time[i + 1]) / 2);
      split.acc.push_back((regular.acc[i] + regular.acc[i + 1]) / 2);
    }
  }
  for (double zeta : {0.0, 0.05}) {
    const ElasticPeaks a = ElasticResponse(regular, 1.0, 0.1, zeta, PeakMode::Steps);
    const ElasticPeaks b = ElasticResponse(split, 1.0, 0.1, zeta, PeakMode::Steps);
    EXPECT_NEAR(a.sdMm, b.sdMm, 1e-9 * a.sdMm);
    EXPECT_NEAR(a.svMmS, b.svMmS, 1e-9 * a.svMmS);
    EXPECT_NEAR(a.saG, b.saG, 1e-9 * a.saG);
  }
}

TEST(ElasticResponse, ScaleMultipliesEveryPeak) {
  const RawRecord rec = Wiggly();
  const ElasticPeaks one = ElasticResponse(rec, 1.0, 0.8, 0.05, PeakMode::Steps);
  const ElasticPeaks two = ElasticResponse(rec, 2.0, 0.8, 0.05, PeakMode::Steps);
  EXPECT_DOUBLE_EQ(two.sdMm, 2 * one.sdMm);
  EXPECT_DOUBLE_EQ(two.svMmS, 2 * one.svMmS);
  EXPECT_DOUBLE_EQ(two.saG, 2 * one.saG);
}

TEST(ElasticResponse, RefusesUnusableOscillatorsAndRecords) {
  const RawRecord rec = Wiggly();
  RawRecord onePoint;
  onePoint.time = {0.0};
  onePoint.acc = {1.0};
  struct Case {
    const RawRecord* rec;
    double scale, period, zeta;
    const char* message;
  };
  const double inf = INFINITY;
  for (const Case c :
       {Case{&rec, 1, 0.0, 0.05, "period 0 s"}, Case{&rec, 1, -1, 0.05, "period -1 s"},
        Case{&rec, 1, NAN, 0.05, "period"}, Case{&rec, 1, 1, 1.0, "damping ratio 1"},
        Case{&rec, 1, 1, -0.1, "damping ratio -0.1"}, Case{&rec, inf, 1, 0.05, "scale"},
        Case{&onePoint, 1, 1, 0.05, "at least two points"}}) {
    osctest::ExpectErrorNaming(
        [&] { ElasticResponse(*c.rec, c.scale, c.period, c.zeta, PeakMode::Steps); }, {c.message},
        Error::Kind::Input);
  }
}

TEST(ElasticResponse, RefusesAPeriodNeedingTooManySteps) {
  osctest::ExpectErrorNaming([] { ElasticResponse(Wiggly(), 1.0, 1e-9, 0.05, PeakMode::Steps); },
                             {"period 1E-9 s"}, Error::Kind::Limit);
}

}  // namespace
}  // namespace osc

namespace osc {
namespace {

// The step count of an interval: ceil(dt / (T / 20)), at least 1, where an
// interval that differs from T / 20 only by the rounding of decimal times
// takes the step count T / 20 means. Expected counts worked by hand.
TEST(ElasticStepCount, CountsStepsOfAtMostATwentiethOfThePeriod) {
  struct Case {
    const char* why;
    double length, period;
    long steps;
  };
  const Case cases[] = {
      {"dt = T / 20 exactly", 0.02, 0.4, 1},
      {"0.62 - 0.60, 0.020000000000000018", 0.62 - 0.60, 0.4, 1},
      {"one bit below 0.02", std::nextafter(0.02, 0.0), 0.4, 1},
      {"0.5 % above T / 20", 0.0201, 0.4, 2},
      {"dt = 2 T / 20", 0.01, 0.1, 2},
      {"dt = 4 T / 20", 0.02, 0.1, 4},
      {"dt = 2.5 T / 20", 0.0125, 0.1, 3},
      {"dt far below T / 20", 0.005, 1.0, 1},
      {"2 x 10^10 steps: over the guard", 1.0, 1e-9, 0},
  };
  ASSERT_GT(0.62 - 0.60, 0.02) << "the fixture needs a decimal difference above 0.02";
  for (const Case& c : cases) EXPECT_EQ(ElasticStepCount(c.length, c.period), c.steps) << c.why;
}

// A record at 0.02 s read from decimal times, at T = 0.4 s, gives the numbers
// of a record one bit more finely spaced (one step an interval in both),
// while a period a millionth shorter, which takes two steps, finds peaks
// between the samples: the fixture tells one step from two.
TEST(ElasticStepCount, APeriodOfTwentySpacingsTakesOneStepAnInterval) {
  const auto ground = [](double t) {
    return 2.0 * std::exp(-std::pow((t - 3.0) / 1.5, 2)) *
           (std::sin(2 * kPi * t / 0.55) + 0.7 * std::sin(2 * kPi * t / 0.21));
  };
  const RawRecord decimal = osctest::SampledRecord(8.0, 0.02, ground);
  const RawRecord finer = osctest::SampledRecord(8.0, std::nextafter(0.02, 0.0), ground);
  int above = 0;
  for (std::size_t i = 0; i + 1 < decimal.time.size(); ++i)
    above += decimal.time[i + 1] - decimal.time[i] > 0.02;
  ASSERT_GT(above, 10) << "the decimal times must give intervals above 0.02 s";
  const ElasticPeaks a = ElasticResponse(decimal, 1.0, 0.4, 0.05);
  const ElasticPeaks b = ElasticResponse(finer, 1.0, 0.4, 0.05);
  EXPECT_NEAR(a.sdMm, b.sdMm, 1e-12 * b.sdMm);
  EXPECT_NEAR(a.saG, b.saG, 1e-12 * b.saG);
  const ElasticPeaks two = ElasticResponse(decimal, 1.0, 0.4 * (1 - 1e-6), 0.05);
  EXPECT_GT(std::fabs(two.saG - a.saG), 1e-4 * a.saG);
}

}  // namespace
}  // namespace osc
