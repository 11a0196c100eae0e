// Butterworth filters against the magnitude of the bilinear-transformed
// Butterworth response, |H(f)|^2 = 1 / (1 + (tan(pi f dt) / tan(pi fc dt))^(+-2N))
// (the analog |H|^2 = 1 / (1 + (f / fc)^(2N)) with the frequency axis
// pre-warped; -3 dB, |H| = 1 / sqrt(2), at the corner for every order), and
// zero phase of the forward-backward run.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "error_message.h"
#include "motion/butterworth.h"

namespace osc {
namespace {

constexpr double kPi = std::numbers::pi;

// |sum_n y_n exp(-2 pi i f n dt)|: the direct transform at one frequency.
double GainAt(const std::vector<double>& y, double f, double dt) {
  std::complex<double> s = 0;
  for (size_t n = 0; n < y.size(); ++n)
    s += y[n] * std::polar(1.0, -2 * kPi * f * static_cast<double>(n) * dt);
  return std::abs(s);
}

// The expected one-pass magnitude of the bilinear Butterworth.
double Expected(bool highPass, double f, double fc, double dt, int order) {
  const double x = std::tan(kPi * f * dt) / std::tan(kPi * fc * dt);
  return 1 / std::sqrt(1 + std::pow(highPass ? 1 / x : x, 2.0 * order));
}

RawRecord Impulse(size_t n, double dt) {
  RawRecord r;
  for (size_t i = 0; i < n; ++i) {
    r.time.push_back(static_cast<double>(i) * dt);
    r.acc.push_back(i == n / 2 ? 1.0 : 0.0);
  }
  return r;
}

struct PassCase {
  FilterKind kind;
  int order;
  double fc;  // the corner looked at
};

TEST(Butterworth, MagnitudeAtTheCornerAndAround) {
  // The impulse response's transform is the filter's gain: one pass when
  // causal, its square when run forward and backward (-6 dB at the corner).
  const double dt = 0.01;
  const PassCase cases[] = {{FilterKind::HighPass, 1, 0.5}, {FilterKind::HighPass, 4, 0.5},
                            {FilterKind::HighPass, 8, 1.0}, {FilterKind::LowPass, 2, 10.0},
                            {FilterKind::LowPass, 5, 20.0}, {FilterKind::LowPass, 8, 5.0}};
  for (const PassCase& c : cases) {
    for (bool causal : {true, false}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " order " + std::to_string(c.order) +
                   (causal ? " causal" : " acausal"));
      FilterSpec spec;
      spec.kind = c.kind;
      spec.order = c.order;
      spec.causal = causal;
      (c.kind == FilterKind::HighPass ? spec.highPassHz : spec.lowPassHz) = c.fc;
      const RawRecord out = FilterRecord(Impulse(20000, dt), spec);
      const bool hp = c.kind == FilterKind::HighPass;
      const double atCorner = GainAt(out.acc, c.fc, dt);
      EXPECT_NEAR(atCorner, causal ? 1 / std::sqrt(2.0) : 0.5, 1e-6);
      for (double ratio : {0.5, 0.8, 1.25, 2.0}) {
        const double f = c.fc * ratio;
        const double one = Expected(hp, f, c.fc, dt, c.order);
        EXPECT_NEAR(GainAt(out.acc, f, dt), causal ? one : one * one, 1e-6) << "f = " << f;
      }
    }
  }
}

TEST(Butterworth, BandPassIsTheProductOfItsPasses) {
  const double dt = 0.005;
  FilterSpec spec;
  spec.kind = FilterKind::BandPass;
  spec.highPassHz = 0.5;
  spec.lowPassHz = 20;
  spec.order = 4;
  spec.causal = true;
  const RawRecord out = FilterRecord(Impulse(20000, dt), spec);
  for (double f : {0.25, 0.5, 2.0, 20.0, 35.0}) {
    const double expected = Expected(true, f, 0.5, dt, 4) * Expected(false, f, 20, dt, 4);
    EXPECT_NEAR(GainAt(out.acc, f, dt), expected, 1e-6) << "f = " << f;
  }
}

TEST(Butterworth, ForwardBackwardKeepsASymmetricPulseSymmetric) {
  // A Gaussian pulse in the middle of the record; the pads are equal, so the
  // output's centre is the pulse's: y[c + k] = y[c - k] when the phase is
  // zero. A causal run delays and skews it.
  const double dt = 0.01;
  RawRecord rec;
  const size_t n = 2001;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) * dt;
    rec.time.push_back(t);
    rec.acc.push_back(std::exp(-std::pow((t - 10.0) / 0.3, 2)));
  }
  FilterSpec spec;
  spec.kind = FilterKind::BandPass;
  spec.highPassHz = 0.2;
  spec.lowPassHz = 3;
  spec.order = 4;
  const RawRecord out = FilterRecord(rec, spec);
  const size_t pad = PadSteps(spec, dt);
  EXPECT_EQ(pad, 1500u);  // 0.75 * 4 / 0.2 = 15 s at 0.01 s
  ASSERT_EQ(out.acc.size(), n + 2 * pad);
  const size_t c = pad + n / 2;
  double peak = 0, worst = 0;
  for (double v : out.acc) peak = std::max(peak, std::fabs(v));
  for (size_t k = 1; k < 1000; ++k)
    worst = std::max(worst, std::fabs(out.acc[c + k] - out.acc[c - k]));
  // Not to round-off: the forward pass's ringing left at the end of the pad
  // (about 2e-9 of the peak here) starts the backward pass.
  EXPECT_LT(worst, 1e-7 * peak);

  spec.causal = true;
  const RawRecord skewed = FilterRecord(rec, spec);
  double asym = 0;
  for (size_t k = 1; k < 1000; ++k)
    asym = std::max(asym, std::fabs(skewed.acc[c + k] - skewed.acc[c - k]));
  EXPECT_GT(asym, 0.01 * peak);
}

TEST(Butterworth, PadsAreKeptOrTrimmed) {
  RawRecord rec;
  for (int i = 0; i < 100; ++i) {
    rec.time.push_back(1.0 + i * 0.02);
    rec.acc.push_back(std::sin(i * 0.3));
  }
  FilterSpec spec;
  spec.kind = FilterKind::LowPass;
  spec.lowPassHz = 5;
  spec.order = 3;  // 0.75 * 3 / 5 = 0.45 s: 22.5 steps, rounded to 23
  EXPECT_EQ(PadSteps(spec, 0.02), 23u);
  const RawRecord kept = FilterRecord(rec, spec);
  ASSERT_EQ(kept.acc.size(), 146u);
  EXPECT_DOUBLE_EQ(kept.time.front(), 1.0);
  EXPECT_NEAR(kept.time.back(), 1.0 + 145 * 0.02, 1e-12);
  spec.trimPads = true;
  const RawRecord trimmed = FilterRecord(rec, spec);
  ASSERT_EQ(trimmed.acc.size(), 100u);
  EXPECT_EQ(trimmed.time, rec.time);
  for (size_t i = 0; i < 100; ++i) EXPECT_DOUBLE_EQ(trimmed.acc[i], kept.acc[i + 23]);
}

TEST(Butterworth, RefusesCornersAndOrdersItCannotUse) {
  const double dt = 0.01;  // Nyquist 50 Hz
  struct Bad {
    FilterKind kind;
    double hp, lp;
    int order;
    const char* needle;
  };
  const Bad cases[] = {
      {FilterKind::LowPass, 0, 50, 4, "at or above the record's Nyquist frequency 50 Hz"},
      {FilterKind::HighPass, 0, 0, 4, "must be above 0"},
      {FilterKind::HighPass, -1, 0, 4, "must be above 0"},
      {FilterKind::BandPass, 5, 1, 4, "reversed"},
      {FilterKind::HighPass, 1, 0, 0, "not an order from 1 to 8"},
      {FilterKind::HighPass, 1, 0, 9, "not an order from 1 to 8"},
  };
  for (const Bad& b : cases) {
    FilterSpec spec;
    spec.kind = b.kind;
    spec.highPassHz = b.hp;
    spec.lowPassHz = b.lp;
    spec.order = b.order;
    osctest::ExpectErrorNaming([&] { CheckFilter(spec, dt); }, {b.needle}, Error::Kind::Input);
  }
}

}  // namespace
}  // namespace osc
