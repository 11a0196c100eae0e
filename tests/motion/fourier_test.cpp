// The Fourier amplitude spectrum against a direct transform, and the
// Konno-Ohmachi window's defining values.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "error_message.h"
#include "motion/fourier.h"
#include "motion/konno_ohmachi.h"

namespace osc {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Fourier, MatchesADirectTransform) {
  // |sum_n a_n exp(-2 pi i k n / N)| dt summed term by term, for an even and
  // an odd count of points (the last bin is the Nyquist one only when N is
  // even).
  for (int n : {8, 7}) {
    SCOPED_TRACE(n);
    RawRecord rec;
    const double dt = 0.02;
    for (int i = 0; i < n; ++i) {
      rec.time.push_back(i * dt);
      rec.acc.push_back(std::cos(1.7 * i) + 0.3 * i - 0.9 * (i % 3));
    }
    const FourierSpectrum s = FourierAmplitude(rec);
    ASSERT_EQ(s.amplitude.size(), static_cast<size_t>(n / 2 + 1));
    for (int k = 0; k <= n / 2; ++k) {
      std::complex<double> sum = 0;
      for (int i = 0; i < n; ++i) sum += rec.acc[i] * std::polar(1.0, -2 * kPi * k * i / n);
      EXPECT_NEAR(s.amplitude[k], std::abs(sum) * dt, 1e-13) << "k = " << k;
      EXPECT_DOUBLE_EQ(s.frequencyHz[k], k / (n * dt));
    }
  }
}

TEST(Fourier, PadsToAPowerOfTwoOnlyWhenAsked) {
  RawRecord rec;
  for (int i = 0; i < 5; ++i) {
    rec.time.push_back(i * 0.1);
    rec.acc.push_back(1.0);
  }
  EXPECT_EQ(FourierAmplitude(rec).amplitude.size(), 3u);
  const FourierSpectrum padded = FourierAmplitude(rec, true);  // 8 points
  ASSERT_EQ(padded.amplitude.size(), 5u);
  EXPECT_NEAR(padded.amplitude[0], 5 * 0.1, 1e-15);  // the sum of the samples times dt
  EXPECT_DOUBLE_EQ(padded.frequencyHz[1], 1 / (8 * 0.1));
}

TEST(Fourier, RefusesUnevenSpacing) {
  const RawRecord rec{{0, 0.1, 0.3}, {1, 2, 3}, {}};
  osctest::ExpectErrorNaming([&] { FourierAmplitude(rec); }, {"evenly spaced", "--resample"},
                             Error::Kind::Input);
}

TEST(KonnoOhmachi, WindowValues) {
  const double b = 40;
  EXPECT_DOUBLE_EQ(KonnoOhmachiWeight(2.0, 2.0, b), 1.0);
  // The first zero of sin x / x at x = pi: f = fc 10^(pi / b).
  EXPECT_NEAR(KonnoOhmachiWeight(2.0 * std::pow(10.0, kPi / b), 2.0, b), 0.0, 1e-25);
  // x = pi / 2: (2 / pi)^4, on both sides (symmetric in log f).
  const double r = 2 / kPi;
  EXPECT_NEAR(KonnoOhmachiWeight(2.0 * std::pow(10.0, kPi / 2 / b), 2.0, b), r * r * r * r, 1e-14);
  EXPECT_NEAR(KonnoOhmachiWeight(2.0 / std::pow(10.0, kPi / 2 / b), 2.0, b), r * r * r * r, 1e-14);
}

TEST(KonnoOhmachi, ConstantSpectrumStaysConstantAndZeroHertzIsKept) {
  std::vector<double> f, a;
  for (int k = 0; k < 200; ++k) {
    f.push_back(k * 0.05);
    a.push_back(k == 0 ? 7.0 : 3.0);
  }
  const std::vector<double> s = KonnoOhmachiSmooth(f, a, 40);
  EXPECT_EQ(s[0], 7.0);
  for (size_t k = 1; k < s.size(); ++k) EXPECT_NEAR(s[k], 3.0, 1e-13);
}

TEST(KonnoOhmachi, SmoothingIsTheWeightedMeanOfTheWindow) {
  // sum W(f_k, f_j) A_k / sum W(f_k, f_j) with every weight from the
  // window's formula, against the smoothing's own summation.
  std::vector<double> f, a;
  for (int k = 0; k < 300; ++k) {
    f.push_back(k * 0.0333);
    a.push_back(1.0 + std::sin(0.37 * k) * std::sin(0.37 * k) + 0.01 * k);
  }
  for (double b : {10.0, 40.0}) {
    const std::vector<double> s = KonnoOhmachiSmooth(f, a, b);
    for (size_t j = 1; j < f.size(); j += 37) {
      double num = 0, den = 0;
      for (size_t k = 1; k < f.size(); ++k) {
        const double w = KonnoOhmachiWeight(f[k], f[j], b);
        num += w * a[k];
        den += w;
      }
      EXPECT_NEAR(s[j], num / den, 1e-12) << "b = " << b << ", f = " << f[j];
    }
    // Between the frequencies of the spectrum too.
    const double fc = 2.345;
    double num = 0, den = 0;
    for (size_t k = 1; k < f.size(); ++k) {
      const double w = KonnoOhmachiWeight(f[k], fc, b);
      num += w * a[k];
      den += w;
    }
    EXPECT_NEAR(KonnoOhmachiSmoothAt(f, a, b, {fc})[0], num / den, 1e-12) << "b = " << b;
  }
}

}  // namespace
}  // namespace osc
