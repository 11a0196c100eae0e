/*
 * Reads the second component, compares its spacing with the first's interval by interval, and
 * trims both to their common length. The caller's `first` is therefore changed in place, but only
 * after every check has passed.
 */
#include "study/record_pair.h"

#include <algorithm>
#include <cmath>

#include "model/error.h"
#include "model/number_text.h"

namespace osc {

RawRecord ReadSecondComponent(const StudyRecord& r, RawRecord& first, std::string* sha256,
                              std::size_t* points) {
  StudyRecord second = r;
  second.given = r.component2;
  RawRecord raw = ReadScaledRecord(second, r.component2, sha256);
  // Counted before the cut below, which would otherwise hide the file's own length.
  if (points) *points = raw.time.size();
  const std::size_t n = std::min(first.time.size(), raw.time.size());
  const auto fail = [&](const std::string& why) {
    throw Error(Error::Kind::File, (r.origin.empty() ? "" : r.origin + ": ") + r.component2 +
                                       " (second component of " + r.given + "): " + why);
  };
  if (n < 2) fail("a component of fewer than two points");
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // Intervals are compared, not times, so the components may start at different times. For a =
    // 0.01 s the allowed difference is 1e-8 s; the negated test also rejects NaN.
    const double a = first.time[i + 1] - first.time[i];
    const double b = raw.time[i + 1] - raw.time[i];
    // Times read from decimal text differ by rounding: one part in 10^6 tells
    // a shared spacing from a different one.
    if (!(std::fabs(a - b) <= 1e-6 * std::fabs(a)))
      fail("interval " + std::to_string(i + 1) + " is " + FormatNumber(b) + " s, the record's " +
           FormatNumber(a) + " s: the two components must share one spacing");
  }
  for (RawRecord* c : {&first, &raw}) {
    c->time.resize(n);
    c->acc.resize(n);
    // Only ever shortened, since resizing a shorter `line` would add made-up entries.
    if (c->line.size() > n) c->line.resize(n);
  }
  return raw;
}

}  // namespace osc
