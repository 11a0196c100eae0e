#include "spectra/elastic_spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>

#include "model/error.h"
#include "model/number_text.h"
#include "model/own_exp.h"

namespace osc {

namespace {

// Guards the step count against a period far shorter than the record's
// spacing (and against overflow when converting it to an integer).
constexpr double kMaxStepsPerInterval = 1e7;

// A step may be this much (relative) longer than T / 20 and still count as
// T / 20. The intervals of a record are differences of times read from
// decimal text, which carry rounding of a few units in the last place of the
// larger time: 0.62 - 0.60 is 0.020000000000000018, one part in 10^15 above
// 0.4 / 20. Without the allowance such an interval would take twice (or one
// more than) the steps the period asks for. One part in 10^9 is far above
// that rounding on any record of fewer than 10^5 s and far below a spacing
// anyone enters on purpose.
constexpr double kStepTolerance = 1e-9;

double Omega(double periodS) { return 2.0 * std::numbers::pi / periodS; }

void CheckOscillator(double periodS, double dampingRatio) {
  if (!(std::isfinite(periodS) && periodS > 0))
    throw Error(Error::Kind::Input,
                "period " + FormatNumber(periodS) + " s: must be a finite number greater than 0");
  if (!(dampingRatio >= 0 && dampingRatio < 1))
    throw Error(Error::Kind::Input, "damping ratio " + FormatNumber(dampingRatio) +
                                        ": must be at least 0 and less than 1");
}

}  // namespace

ElasticStepCoefficients ComputeElasticStep(double omega, double zeta, double h) {
  ElasticStepCoefficients c{};
  // Free vibration: u(h) = e^{-zeta w h} (u0 cos wd h + (v0 + zeta w u0)/wd sin wd h).
  const double wd = omega * std::sqrt(1.0 - zeta * zeta);
  const double e = OwnExp(-zeta * omega * h);
  const double sn = std::sin(wd * h);
  const double cs = std::cos(wd * h);
  c.a11 = e * (cs + zeta * omega / wd * sn);
  c.a12 = e * sn / wd;
  c.a21 = -e * omega * omega / wd * sn;
  c.a22 = e * (cs - zeta * omega / wd * sn);

  // Forced part from rest (Duhamel), with g the unit impulse response
  // (g'' + 2 zeta w g' + w^2 g = 0, g(0) = 0, g'(0) = 1) and
  // a_g(h - s) = a1 (1 - s/h) + a0 s/h:
  //   u(h) = -int_0^h g(s) a_g(h - s) ds,   v(h) = -int_0^h g'(s) a_g(h - s) ds.
  // The closed forms of these integrals subtract terms of order 1/(w^3 h) to
  // leave a result of order h^2, losing up to ten digits at long periods; the
  // Taylor series of g has no such cancellation. With t_k = g^(k)(0) h^k / k!:
  //   t_0 = 0, t_1 = h, t_{k+2} = -(2 zeta x t_{k+1} + x^2 t_k / (k+1)) / (k+2),  x = w h,
  //   int g s/h        = h sum t_k / (k+2)
  //   int g (1 - s/h)  = h sum t_k / ((k+1)(k+2))
  //   int g' s/h       = sum t_{k+1} (k+1) / (k+2)
  //   int g' (1 - s/h) = sum t_{k+1} / (k+2)
  const double x = omega * h;
  double tPrev = 0.0, t = h;  // t_k, t_{k+1} for k = 0
  double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
  for (int k = 0; k < 60; ++k) {
    const double kk = k;
    s1 += tPrev / (kk + 2);
    s2 += tPrev / ((kk + 1) * (kk + 2));
    s3 += t * (kk + 1) / (kk + 2);
    s4 += t / (kk + 2);
    const double next = -(2.0 * zeta * x * t + x * x * tPrev / (kk + 1)) / (kk + 2);
    tPrev = t;
    t = next;
    if (k > 4 && std::fabs(tPrev) + std::fabs(t) <= 1e-18 * h) break;
  }
  c.b11 = -h * s1;
  c.b12 = -h * s2;
  c.b21 = -s3;
  c.b22 = -s4;
  return c;
}

ElasticPeaks ElasticPeaksOf(double periodS, double maxU, double maxV, double maxA) {
  const double omega = Omega(periodS);
  const double w2 = omega * omega;
  ElasticPeaks p{};
  p.sdMm = maxU * 1000.0;
  p.svMmS = maxV * 1000.0;
  p.saG = maxA / kGravity;
  p.psvMmS = omega * p.sdMm;
  p.psaG = w2 * maxU / kGravity;
  return p;
}

ElasticStepper::ElasticStepper(double periodS, double dampingRatio, double stepS) {
  CheckOscillator(periodS, dampingRatio);
  if (!(std::isfinite(stepS) && stepS > 0))
    throw Error(Error::Kind::Input, "step " + FormatNumber(stepS) + " s: must be greater than 0");
  c_ = ComputeElasticStep(Omega(periodS), dampingRatio, stepS);
}

long ElasticStepCount(double length, double periodS) {
  const double steps = std::ceil(length / (periodS / 20.0) * (1 - kStepTolerance));
  if (!(steps <= kMaxStepsPerInterval)) return 0;
  return std::max(1L, static_cast<long>(steps));
}

ElasticPeaks ElasticResponse(const RawRecord& rec, double scale, double periodS,
                             double dampingRatio, PeakMode mode) {
  CheckOscillator(periodS, dampingRatio);
  if (!std::isfinite(scale))
    throw Error(Error::Kind::Input, "scale " + FormatNumber(scale) + ": must be a finite number");
  const std::size_t points = rec.time.size();
  if (points < 2 || rec.acc.size() != points)
    throw Error(Error::Kind::Input,
                "the record must hold at least two points, each with a time and an acceleration");

  const double omega = Omega(periodS);

  // The coefficients depend only on the interval's length: records usually
  // have a single spacing, so the last one is kept at hand and others are
  // looked up by length.
  struct IntervalSteps {
    ElasticStepCoefficients c;
    long n;
  };
  std::unordered_map<double, IntervalSteps> byLength;
  double lastLength = -1.0;
  IntervalSteps current{};

  double u = 0.0, v = 0.0;
  double maxU = 0.0, maxV = 0.0, maxA = 0.0;
  const double twoZetaW = 2.0 * dampingRatio * omega;
  const double w2 = omega * omega;
  // std::max rather than std::fmax: fmax is a library call when NaNs must be
  // honoured, and the state is always finite here.
  auto note = [&] {
    maxU = std::max(maxU, std::fabs(u));
    maxV = std::max(maxV, std::fabs(v));
    maxA = std::max(maxA, std::fabs(-twoZetaW * v - w2 * u));
  };

  for (std::size_t i = 0; i + 1 < points; ++i) {
    const double length = rec.time[i + 1] - rec.time[i];
    if (length != lastLength) {
      auto it = byLength.find(length);
      if (it == byLength.end()) {
        const long n = ElasticStepCount(length, periodS);
        if (n == 0)
          throw Error(Error::Kind::Limit, "period " + FormatNumber(periodS) +
                                              " s: an interval of " + FormatNumber(length) +
                                              " s would take more than " +
                                              FormatNumber(kMaxStepsPerInterval) + " steps");
        it = byLength
                 .emplace(length,
                          IntervalSteps{ComputeElasticStep(omega, dampingRatio, length / n), n})
                 .first;
      }
      current = it->second;
      lastLength = length;
    }
    const auto& c = current.c;
    const double a0 = scale * rec.acc[i];
    const double a1 = scale * rec.acc[i + 1];
    const long n = current.n;
    double aStart = a0;
    for (long k = 1; k <= n; ++k) {
      // Ground acceleration at the step's end on the line from a0 to a1; the
      // last step ends exactly on the record's point.
      const double aEnd = k == n ? a1 : a0 + (a1 - a0) * (static_cast<double>(k) / n);
      // The ground terms do not depend on the state, so they are summed
      // first and the chain from one step to the next stays short.
      const double un = c.a11 * u + (c.a12 * v + (c.b11 * aStart + c.b12 * aEnd));
      const double vn = c.a22 * v + (c.a21 * u + (c.b21 * aStart + c.b22 * aEnd));
      u = un;
      v = vn;
      aStart = aEnd;
      if (mode == PeakMode::Steps) note();
    }
    if (mode == PeakMode::Samples) note();
  }

  return ElasticPeaksOf(periodS, maxU, maxV, maxA);
}

}  // namespace osc
