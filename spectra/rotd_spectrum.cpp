#include "spectra/rotd_spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <unordered_map>

#include "engine/sweep_kernel.h"  // SupportedKernelWidth
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

namespace {

// The angles' peaks are updated in the lanes of a vector (8 with AVX-512, 4
// with AVX2, 2 with SSE2). The lanes are independent and every lane does the
// same IEEE operations, so the peaks do not depend on the width.
constexpr std::size_t kPad = 8;  // angles are padded to a multiple of the widest vector

#define OSC_ROTD_INLINE [[gnu::always_inline]] inline

template <class V>
OSC_ROTD_INLINE V Load(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
OSC_ROTD_INLINE void Store(double* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// peak[k] = max(peak[k], |c[k] u1 + s[k] u2|) for k < n (a multiple of W),
// std::max's order (a NaN leaves the peak); returns the least peak.
template <class V, int W>
OSC_ROTD_INLINE double Update(const double* c, const double* s, double* peak, std::size_t n,
                              double u1, double u2) {
  V a, b;
  for (int l = 0; l < W; ++l) a[l] = u1, b[l] = u2;
  V low = Load<V>(peak);
  for (std::size_t k = 0; k < n; k += W) {
    V x = Load<V>(c + k) * a + Load<V>(s + k) * b;
    x = x < 0 ? -x : x;
    V m = Load<V>(peak + k);
    m = m < x ? x : m;
    Store(peak + k, m);
    low = m < low ? m : low;
  }
  double least = low[0];
  for (int l = 1; l < W; ++l) least = std::min(least, low[l]);
  return least;
}

#undef OSC_ROTD_INLINE

typedef double V2 [[gnu::vector_size(16)]];
double Update2(const double* c, const double* s, double* p, std::size_t n, double u1, double u2) {
  return Update<V2, 2>(c, s, p, n, u1, u2);
}
#if defined(__x86_64__)
typedef double V4 [[gnu::vector_size(32)]];
typedef double V8 [[gnu::vector_size(64)]];
[[gnu::target("avx2")]] double Update4(const double* c, const double* s, double* p, std::size_t n,
                                       double u1, double u2) {
  return Update<V4, 4>(c, s, p, n, u1, u2);
}
[[gnu::target("avx512f")]] double Update8(const double* c, const double* s, double* p,
                                          std::size_t n, double u1, double u2) {
  return Update<V8, 8>(c, s, p, n, u1, u2);
}
#endif

using UpdateFn = double (*)(const double*, const double*, double*, std::size_t, double, double);

UpdateFn UpdateFor(int width) {
#if defined(__x86_64__)
  if (width >= 8) return Update8;
  if (width >= 4) return Update4;
#endif
  (void)width;
  return Update2;
}

// Running peaks of |c u1 + s u2| over the angles. Since
// |u1 cos + u2 sin| <= sqrt(u1^2 + u2^2), a step whose resultant is below
// every angle's peak so far changes none of them and is passed over; the
// margin of 10^-10 covers the rounding of both sides (a few units in 10^16).
class AnglePeaks {
 public:
  AnglePeaks(const std::vector<double>& anglesDeg, int width)
      : n_(anglesDeg.size()),
        padded_((n_ + kPad - 1) / kPad * kPad),
        cos_(padded_),
        sin_(padded_),
        peak_(padded_, 0.0),
        update_(UpdateFor(width)) {
    for (std::size_t k = 0; k < padded_; ++k) {
      // Angles past the last repeat angle 0 and are never read.
      const double rad = k < n_ ? anglesDeg[k] * (std::numbers::pi / 180.0) : 0.0;
      cos_[k] = std::cos(rad);
      sin_[k] = std::sin(rad);
    }
  }

  void Note(double u1, double u2) {
    if (u1 * u1 + u2 * u2 < floor2_) return;
    const double least = update_(cos_.data(), sin_.data(), peak_.data(), padded_, u1, u2);
    floor2_ = least * least * (1 - 1e-10);
  }

  std::vector<double> Peaks() const { return {peak_.begin(), peak_.begin() + n_}; }

 private:
  std::size_t n_, padded_;
  std::vector<double> cos_, sin_, peak_;
  UpdateFn update_;
  double floor2_ = 0;  // below every peak squared; updates pass only above it
};

}  // namespace

std::vector<double> RotdAngles(double stepDeg) {
  if (!(stepDeg > 0 && stepDeg <= 90))
    throw Error(Error::Kind::Input, "--rotd-step " + FormatNumber(stepDeg) +
                                        ": the angle step must be above 0 and "
                                        "at most 90 degrees");
  const double count = std::ceil(180.0 / stepDeg * (1 - 1e-9));
  if (count > 1e6)
    throw Error(Error::Kind::Input, "--rotd-step " + FormatNumber(stepDeg) +
                                        ": more than 10^6 angles; give a step of at least "
                                        "0.00018 degrees");
  std::vector<double> angles(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < angles.size(); ++k) angles[k] = static_cast<double>(k) * stepDeg;
  return angles;
}

std::vector<double> RotdAnglePeaks(const RawRecord& first, const RawRecord& second, double periodS,
                                   double dampingRatio, PeakMode mode, double stepDeg) {
  // The checks of one component: the oscillator, the record's points.
  ElasticStepper(periodS, dampingRatio, 1.0);
  const std::size_t points = first.time.size();
  if (points < 2 || first.acc.size() != points)
    throw Error(Error::Kind::Input,
                "the record must hold at least two points, each with a time and an acceleration");
  if (second.acc.size() != points)
    throw Error(Error::Kind::Input, "the two components hold " + std::to_string(points) + " and " +
                                        std::to_string(second.acc.size()) + " points");
  AnglePeaks peaks(RotdAngles(stepDeg), SupportedKernelWidth());

  // As in ElasticResponse: the coefficients of the last interval length at
  // hand, others looked up by length, the same operations in the same order.
  const double omega = 2.0 * std::numbers::pi / periodS;
  struct IntervalSteps {
    ElasticStepCoefficients c;
    long n;
  };
  std::unordered_map<double, IntervalSteps> byLength;
  double lastLength = -1.0;
  IntervalSteps current{};
  double u1 = 0.0, v1 = 0.0, u2 = 0.0, v2 = 0.0;
  for (std::size_t i = 0; i + 1 < points; ++i) {
    const double length = first.time[i + 1] - first.time[i];
    if (length != lastLength) {
      auto it = byLength.find(length);
      if (it == byLength.end()) {
        const long n = ElasticStepCount(length, periodS);
        if (n == 0)
          throw Error(Error::Kind::Limit, "period " + FormatNumber(periodS) +
                                              " s: an interval of " + FormatNumber(length) +
                                              " s would take more than 10^7 steps");
        it = byLength
                 .emplace(length,
                          IntervalSteps{ComputeElasticStep(omega, dampingRatio, length / n), n})
                 .first;
      }
      current = it->second;
      lastLength = length;
    }
    const ElasticStepCoefficients& c = current.c;
    const long n = current.n;
    const double a10 = first.acc[i], a11 = first.acc[i + 1];
    const double a20 = second.acc[i], a21 = second.acc[i + 1];
    double start1 = a10, start2 = a20;
    for (long k = 1; k <= n; ++k) {
      const double f = static_cast<double>(k) / n;
      const double end1 = k == n ? a11 : a10 + (a11 - a10) * f;
      const double end2 = k == n ? a21 : a20 + (a21 - a20) * f;
      const double un1 = c.a11 * u1 + (c.a12 * v1 + (c.b11 * start1 + c.b12 * end1));
      const double vn1 = c.a22 * v1 + (c.a21 * u1 + (c.b21 * start1 + c.b22 * end1));
      const double un2 = c.a11 * u2 + (c.a12 * v2 + (c.b11 * start2 + c.b12 * end2));
      const double vn2 = c.a22 * v2 + (c.a21 * u2 + (c.b21 * start2 + c.b22 * end2));
      u1 = un1, v1 = vn1, u2 = un2, v2 = vn2;
      start1 = end1, start2 = end2;
      if (mode == PeakMode::Steps) peaks.Note(u1, u2);
    }
    if (mode == PeakMode::Samples) peaks.Note(u1, u2);
  }
  return peaks.Peaks();
}

double LinearPercentile(std::vector<double> values, double pct) {
  std::sort(values.begin(), values.end());
  const double n = static_cast<double>(values.size());
  // numpy: q = pct / 100, index (n - 1) q, lerp from the lower value below
  // a fraction of 1/2 and from the upper one from 1/2 on.
  const double q = pct / 100.0;
  const double index = (n - 1) * q;
  const double below = std::floor(index);
  const double t = index - below;
  const auto at = [&](double i) {
    return values[static_cast<std::size_t>(std::clamp(i, 0.0, n - 1))];
  };
  const double a = at(below), b = at(below + 1);
  const double diff = b - a;
  return t >= 0.5 ? b - diff * (1 - t) : a + diff * t;
}

}  // namespace osc
