#include "spectra/rotd_spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>

#include "model/error.h"
#include "model/number_text.h"

namespace osc {

namespace {

// The angles' peaks are updated four at a time: the lanes are independent,
// so the result does not depend on how the compiler splits them.
typedef double V4 [[gnu::vector_size(32)]];
constexpr std::size_t kLanes = 4;

// Running peaks of |c u1 + s u2| over the angles. Since
// |u1 cos + u2 sin| <= sqrt(u1^2 + u2^2), a step whose resultant is below
// every angle's peak so far changes none of them and is passed over; the
// margin of 10^-10 covers the rounding of both sides (a few units in 10^16).
class AnglePeaks {
 public:
  explicit AnglePeaks(const std::vector<double>& anglesDeg)
      : n_(anglesDeg.size()), blocks_((n_ + kLanes - 1) / kLanes) {
    cos_.resize(blocks_);
    sin_.resize(blocks_);
    peak_.assign(blocks_, V4{0, 0, 0, 0});
    for (std::size_t k = 0; k < blocks_ * kLanes; ++k) {
      // Lanes past the last angle repeat angle 0 and are never read.
      const double rad = k < n_ ? anglesDeg[k] * (std::numbers::pi / 180.0) : 0.0;
      cos_[k / kLanes][k % kLanes] = std::cos(rad);
      sin_[k / kLanes][k % kLanes] = std::sin(rad);
    }
  }

  void Note(double u1, double u2) {
    if (u1 * u1 + u2 * u2 < floor2_) return;
    const V4 a = {u1, u1, u1, u1}, b = {u2, u2, u2, u2};
    V4 low = peak_[0];
    for (std::size_t j = 0; j < blocks_; ++j) {
      V4 x = cos_[j] * a + sin_[j] * b;
      x = x < 0 ? -x : x;
      V4 m = peak_[j];
      m = m < x ? x : m;  // std::max's order: a NaN leaves the peak
      peak_[j] = m;
      low = m < low ? m : low;
    }
    double least = low[0];
    for (std::size_t l = 1; l < kLanes; ++l) least = std::min(least, low[l]);
    floor2_ = least * least * (1 - 1e-10);
  }

  std::vector<double> Peaks() const {
    std::vector<double> out(n_);
    for (std::size_t k = 0; k < n_; ++k) out[k] = peak_[k / kLanes][k % kLanes];
    return out;
  }

 private:
  std::size_t n_, blocks_;
  std::vector<V4> cos_, sin_, peak_;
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
  AnglePeaks peaks(RotdAngles(stepDeg));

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
  // numpy: q = pct / 100, virtual index n q - q, lerp from the lower value
  // below a fraction of 1/2 and from the upper one above.
  const double q = pct / 100.0;
  const double index = n * q - q;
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
