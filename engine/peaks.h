// Where a response's peaks are looked for, and the running extremes a peak
// is taken from.
#pragma once

#include <cmath>

namespace osc {

// Steps: after every step of the integration (the exact elastic recursion's
// steps of at most T/20, or every Runge-Kutta substep of the program's
// oscillator). Samples: only at the record's own points, the instants the
// result files hold a line for.
enum class PeakMode { Steps, Samples };

// Peak magnitude over a series, starting from the bounds 1000 and -1000; on a
// tie the minimum's magnitude is taken, which is the same number.
struct PeakTracker {
  double min = 1000, max = -1000;
  void Add(double d) {
    if (d < min) min = d;
    if (d > max) max = d;
  }
  double Peak() const { return std::fabs(min) >= std::fabs(max) ? std::fabs(min) : std::fabs(max); }
};

}  // namespace osc
