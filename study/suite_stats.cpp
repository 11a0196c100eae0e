#include "study/suite_stats.h"

#include <cmath>
#include <limits>

#include "model/own_exp.h"

namespace osc {

namespace {

struct MeanSd {
  double mean, sd;
};

// Two passes: the mean first, then the squared deviations from it, which keeps
// the spread exact for values far from zero.
template <class F>
MeanSd MeanAndSd(std::span<const double> values, F f) {
  const double n = static_cast<double>(values.size());
  double sum = 0.0;
  for (double x : values) sum += f(x);
  const double mean = sum / n;
  if (values.size() < 2) return {mean, 0.0};
  double sq = 0.0;
  for (double x : values) {
    const double d = f(x) - mean;
    sq += d * d;
  }
  return {mean, std::sqrt(sq / (n - 1.0))};
}

}  // namespace

SuiteStats ComputeSuiteStats(std::span<const double> values) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  SuiteStats s{values.size(), nan, nan, nan, nan, nan, nan};
  if (values.empty()) return s;
  const MeanSd plain = MeanAndSd(values, [](double x) { return x; });
  s.mean = plain.mean;
  s.stdDev = plain.sd;
  for (double x : values)
    if (!(x > 0)) return s;
  const MeanSd ln = MeanAndSd(values, [](double x) { return std::log(x); });
  s.median = OwnExp(ln.mean);
  s.sigmaLn = ln.sd;
  s.p16 = OwnExp(ln.mean - ln.sd);
  s.p84 = OwnExp(ln.mean + ln.sd);
  return s;
}

}  // namespace osc
