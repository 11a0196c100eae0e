// Intensity measures of records whose values are worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "error_message.h"
#include "motion/intensity_measures.h"
#include "records.h"
#include "spectra/elastic_spectrum.h"

namespace osc {
namespace {

constexpr double kG = 9.81;
constexpr double kPi = std::numbers::pi;

TEST(Measures, TrianglePulse) {
  // a = 0, A, 0 at t = 0, 1, 2 s, A = 0.5 g. By hand:
  //   trapezoid of a^2 = A^2/2 + A^2/2 = A^2; Arias = pi A^2 / (2 g)
  //   Husid 0, A^2/2, A^2: 5 % at 0.1 s, 75 % at 1.5 s, 95 % at 1.9 s
  //   CAV = A/2 + A/2 = A
  //   |a(t)| >= 0.05 g on [0.1, 1.9] s: uniform 1.8 s; only the middle
  //   sample reaches it: bracketed 0 s
  //   a_rms over 5-95 % = sqrt(0.9 A^2 / 1.8) = A / sqrt(2)
  //   v peaks at the end: A; d(2) = A (the area's centroid 1 s before the end)
  const double A = 0.5 * kG;
  const RawRecord rec{{0, 1, 2}, {0, A, 0}, {}};
  const IntensityMeasures m = TimeDomainMeasures(rec, 0.05);
  EXPECT_DOUBLE_EQ(m.pgaG, 0.5);
  EXPECT_DOUBLE_EQ(m.pgvMS, A);
  EXPECT_DOUBLE_EQ(m.pgdM, A);
  EXPECT_DOUBLE_EQ(m.ariasMS, kPi * A * A / (2 * kG));
  EXPECT_NEAR(m.d575S, 1.4, 1e-14);
  EXPECT_NEAR(m.d595S, 1.8, 1e-14);
  EXPECT_DOUBLE_EQ(m.cavMS, A);
  EXPECT_NEAR(m.uniformS, 1.8, 1e-14);
  EXPECT_EQ(m.bracketedS, 0.0);
  EXPECT_NEAR(m.aRmsG, 0.5 / std::sqrt(2.0), 1e-15);
  EXPECT_DOUBLE_EQ(m.pgvPgaS, 1.0);
}

TEST(Measures, SineBurstOfWholePeriods) {
  // a = A sin(2 pi t / T) over n = 10 periods, M = 40 samples a period.
  // Sums of the samples over whole periods (k = 0 .. M - 1):
  //   sum sin^2(2 pi k / M) = M / 2, so the trapezoid of a^2 is A^2 n T / 2
  //   sum |sin(2 pi k / M)| = 2 cot(pi / M), so CAV = 2 n A cot(pi / M) dt
  // Each half period holds the same share (1/20) of the Husid curve, whose
  // value at t = T/2 is therefore exactly 5 %, at 7.5 T 75 %, at 9.5 T 95 %.
  const double A = 2.0, T = 0.4;
  const int n = 10, M = 40;
  const double dt = T / M;
  RawRecord rec;
  for (int k = 0; k <= n * M; ++k) {
    rec.time.push_back(k * dt);
    rec.acc.push_back(A * std::sin(2 * kPi * k / M));
  }
  const IntensityMeasures m = TimeDomainMeasures(rec, 0.05);
  EXPECT_NEAR(m.ariasMS, kPi / (2 * kG) * A * A * n * T / 2, 1e-12);
  EXPECT_NEAR(m.cavMS, 2 * n * A / std::tan(kPi / M) * dt, 1e-12);
  EXPECT_NEAR(m.d575S, 7 * T, 1e-9);
  EXPECT_NEAR(m.d595S, 9 * T, 1e-9);
  EXPECT_NEAR(m.pgaG, A / kG, 1e-15);
}

TEST(Measures, UniformDurationCountsTimeAboveTheLevelBetweenSamples) {
  // a = -2, 2 over 1 s, level 1: the line is <= -1 for 0.25 s and >= 1 for
  // 0.25 s.
  const RawRecord rec{{0, 1}, {-2, 2}, {}};
  EXPECT_NEAR(TimeAtOrAbove(rec, 1.0), 0.5, 1e-15);
}

TEST(Measures, MeanPeriodOfAPureSineIsItsPeriod) {
  // A sine at a frequency of the transform's grid (k0 / (N dt)) puts all its
  // amplitude into bin k0: sum C^2 / f / sum C^2 = 1 / f0.
  const int N = 1000;
  const double dt = 0.01, f0 = 20.0 / (N * dt);  // 2 Hz
  RawRecord rec;
  for (int k = 0; k < N; ++k) {
    rec.time.push_back(k * dt);
    rec.acc.push_back(std::sin(2 * kPi * f0 * k * dt));
  }
  EXPECT_NEAR(MeanPeriod(rec), 1 / f0, 1e-12);
}

TEST(Measures, SpectrumMeasuresMatchOneOscillatorAtATime) {
  // The trapezoid of PSV over 0.1-2.5 s and of PSA over 0.1-0.5 s, each
  // period run alone by ElasticResponse, against the measures' grid.
  const RawRecord rec = osctest::RawRecordOf(osctest::SineRecord(800, 0.01, 3.0, 1.3, 4.1));
  double si = 0, asi = 0, sum = 0, tp = 0, best = -1;
  for (int k = 20; k <= 500; ++k) {
    const ElasticPeaks p = ElasticResponse(rec, 1.0, k * 0.005, 0.05);
    const double w = (k == 20 || k == 500) ? 0.0025 : 0.005;
    si += w * p.psvMmS / 1000;
    if (k <= 100) {
      asi += ((k == 20 || k == 100) ? 0.0025 : 0.005) * p.psaG;
      sum += p.psaG;
    }
  }
  for (int j = 2; j <= 400; ++j) {
    const double psa = ElasticResponse(rec, 1.0, j * 0.01, 0.05).psaG;
    if (psa > best) {
      best = psa;
      tp = j * 0.01;
    }
  }
  IntensityMeasures m;
  AddSpectrumMeasures(rec, m);
  EXPECT_NEAR(m.housnerSiM, si, 1e-12 * si);
  EXPECT_NEAR(m.asiGS, asi, 1e-12 * asi);
  EXPECT_NEAR(m.epgaG, sum / 81 / 2.5, 1e-12 * sum);
  EXPECT_NEAR(m.tpS, tp, 1e-12);
}

TEST(Measures, PredominantPeriodOfASteadySine) {
  // A long sine of period 0.5 s: the 5 % oscillator resonates at the grid
  // period nearest 0.5 s (the damped peak at T sqrt(1 - 2 zeta^2) = 0.4987 s
  // rounds to it).
  const RawRecord rec =
      osctest::SampledRecord(30.0, 0.005, [](double t) { return std::sin(2 * kPi * t / 0.5); });
  IntensityMeasures m;
  AddSpectrumMeasures(rec, m);
  EXPECT_NEAR(m.tpS, 0.5, 1e-12);
}

TEST(Measures, AllZeroRecordHasNoDurations) {
  const RawRecord rec{{0, 0.01, 0.02}, {0, 0, 0}, {}};
  osctest::ExpectErrorNaming([&] { TimeDomainMeasures(rec, 0.05); },
                             {"every acceleration of the record is zero", "undefined"},
                             Error::Kind::Arithmetic);
}

}  // namespace
}  // namespace osc
