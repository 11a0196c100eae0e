#include "motion/record_cut.h"

#include <algorithm>
#include <cmath>

#include "model/error.h"
#include "model/number_text.h"
#include "motion/husid.h"

namespace osc {

double ValueAt(const RawRecord& rec, double t) {
  const auto it = std::upper_bound(rec.time.begin(), rec.time.end(), t);
  if (it == rec.time.begin()) return rec.acc.front();
  if (it == rec.time.end()) return rec.acc.back();
  const size_t k = static_cast<size_t>(it - rec.time.begin());
  const double f = (t - rec.time[k - 1]) / (rec.time[k] - rec.time[k - 1]);
  return rec.acc[k - 1] + f * (rec.acc[k] - rec.acc[k - 1]);
}

RawRecord CutRecord(const RawRecord& rec, double t1, double t2) {
  const double start = rec.time.front(), end = rec.time.back();
  const std::string what = "--cut " + FormatNumber(t1) + ":" + FormatNumber(t2);
  if (!(t1 < t2)) throw Error(Error::Kind::Input, what + ": the start must come before the end");
  if (!(t1 >= start) || !(t2 <= end))
    throw Error(Error::Kind::Input, what + " s reaches outside the record, which runs from " +
                                        FormatNumber(start) + " to " + FormatNumber(end) + " s");
  // Whole samples, from the last at or before t1 to the first at or after
  // t2 (a time within 1e-9 of a step of a sample counts as on it), so the
  // window is covered and the record keeps its step for filters and spectra.
  const auto near = [&](size_t i) {
    const double h =
        i + 1 < rec.time.size() ? rec.time[i + 1] - rec.time[i] : rec.time[i] - rec.time[i - 1];
    return 1e-9 * h;
  };
  size_t first = 0;
  while (first + 1 < rec.time.size() && rec.time[first + 1] <= t1 + near(first + 1)) ++first;
  size_t last = rec.time.size() - 1;
  while (last > first + 1 && rec.time[last - 1] >= t2 - near(last - 1)) --last;
  RawRecord out;
  for (size_t i = first; i <= last; ++i) {
    out.time.push_back(rec.time[i] - rec.time[first]);
    out.acc.push_back(rec.acc[i]);
  }
  return out;
}

RawRecord CutRecordArias(const RawRecord& rec, double p1Pct, double p2Pct) {
  if (!(p1Pct >= 0 && p1Pct < p2Pct && p2Pct <= 100))
    throw Error(Error::Kind::Input, "--cut-arias " + FormatNumber(p1Pct) + ":" +
                                        FormatNumber(p2Pct) +
                                        ": give 0 <= P1 < P2 <= 100 (% of the Arias intensity)");
  const std::vector<double> h = HusidIntegral(rec);
  const double t1 = HusidCrossing(rec, h, p1Pct / 100.0);
  const double t2 = HusidCrossing(rec, h, p2Pct / 100.0);
  if (!(t1 < t2))
    throw Error(Error::Kind::Input, "--cut-arias " + FormatNumber(p1Pct) + ":" +
                                        FormatNumber(p2Pct) + ": the window is empty");
  return CutRecord(rec, t1, t2);
}

RawRecord ResampleLinear(const RawRecord& rec, double dt) {
  const double t0 = rec.time.front(), span = rec.time.back() - t0;
  if (!(dt > 0) || !std::isfinite(dt))
    throw Error(Error::Kind::Input,
                "--resample: the step " + FormatNumber(dt) + " s must be above 0");
  if (dt > span)
    throw Error(Error::Kind::Input, "--resample: the step " + FormatNumber(dt) +
                                        " s is longer than the record (" + FormatNumber(span) +
                                        " s)");
  // Times as t0 + k dt (not summed), up to the last time within a part in
  // 10^9 of a step, so that a whole number of steps keeps the last point.
  const size_t n = static_cast<size_t>(std::floor(span / dt + 1e-9)) + 1;
  RawRecord out;
  out.time.resize(n);
  out.acc.resize(n);
  size_t k = 1;
  for (size_t i = 0; i < n; ++i) {
    const double t = std::min(t0 + static_cast<double>(i) * dt, rec.time.back());
    while (k + 1 < rec.time.size() && rec.time[k] < t) ++k;
    const double f = (t - rec.time[k - 1]) / (rec.time[k] - rec.time[k - 1]);
    out.time[i] = t;
    out.acc[i] = rec.acc[k - 1] + f * (rec.acc[k] - rec.acc[k - 1]);
  }
  return out;
}

}  // namespace osc
