/*
 * Accumulates squared acceleration over time, then searches that running total for the moment it
 * reaches a given share of its end value.
 */
#include "motion/husid.h"

#include "model/error.h"

namespace osc {

std::vector<double> HusidIntegral(const RawRecord& rec) {
  std::vector<double> h(rec.acc.size(), 0.0);
  for (size_t i = 0; i + 1 < rec.acc.size(); ++i) {
    const double a0 = rec.acc[i], a1 = rec.acc[i + 1];
    h[i + 1] = h[i] + (rec.time[i + 1] - rec.time[i]) * (a0 * a0 + a1 * a1) / 2.0;
  }
  return h;
}

double HusidCrossing(const RawRecord& rec, const std::vector<double>& husid, double fraction) {
  const double total = husid.back();
  if (!(total > 0))
    throw Error(Error::Kind::Arithmetic,
                "every acceleration of the record is zero: its Arias intensity is zero and its "
                "significant durations are undefined");
  const double target = fraction * total;
  // A zero fraction is met at the first point, and returning here keeps the target above husid[0]
  // = 0 in the search.
  if (!(target > 0)) return rec.time.front();
  for (size_t k = 1; k < husid.size(); ++k) {
    if (husid[k] >= target) {
      // The divisor is positive, since the previous value was still below the target.
      const double f = (target - husid[k - 1]) / (husid[k] - husid[k - 1]);
      return rec.time[k - 1] + f * (rec.time[k] - rec.time[k - 1]);
    }
  }
  return rec.time.back();
}

}  // namespace osc
