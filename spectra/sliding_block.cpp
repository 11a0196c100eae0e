#include "spectra/sliding_block.h"

#include <cmath>

#include "model/error.h"
#include "model/params.h"  // kGravity

namespace osc {

namespace {

// The smallest x in (0, xMax] where w + b x + c x^2 falls to 0 from w > 0,
// or a negative number when it stays above 0 there.
double FirstStop(double w, double b, double c, double xMax) {
  double x = -1;
  if (c == 0) {
    if (b < 0) x = -w / b;
  } else {
    const double disc = b * b - 4 * c * w;
    if (disc >= 0) {
      // The two roots without cancellation: q / c and w / q.
      const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
      const double r1 = q / c, r2 = q != 0 ? w / q : -1;
      for (double r : {r1, r2})
        if (r > 0 && (x < 0 || r < x)) x = r;
    }
  }
  return x > 0 && x <= xMax ? x : -1;
}

}  // namespace

SlidingResult SlidingBlockResponse(const RawRecord& rec, double scale, double ky, bool oneWay) {
  if (!(ky > 0) || !std::isfinite(ky))
    throw Error(Error::Kind::Input, "the yield coefficient k_y must be a number above 0");
  if (!std::isfinite(scale)) throw Error(Error::Kind::Input, "the scale must be finite");
  if (rec.time.size() < 2)
    throw Error(Error::Kind::Input, "the sliding block needs a record of two points or more");
  const double ay = ky * kGravity;
  SlidingResult out;
  double u = 0;  // relative displacement, m
  double w = 0;  // relative speed |v| while sliding, m/s
  int dir = 0;   // sign of v while sliding; 0 while the block sticks
  double slideStart = 0;
  bool justStarted = false;  // a slide began at tau, where |a_g| = a_y
  const auto stop = [&](double t) {
    out.lastSlideEndS = t;
    out.slidingDurationS += t - slideStart;
    dir = 0;
    w = 0;
  };

  for (std::size_t i = 1; i < rec.time.size(); ++i) {
    const double t0 = rec.time[i - 1], h = rec.time[i] - t0;
    const double a0 = scale * rec.acc[i - 1], slope = (scale * rec.acc[i] - a0) / h;
    double tau = 0;  // time into the interval
    // A linear a_g allows at most a start and a stop in each direction.
    for (int events = 0; events < 16 && tau < h; ++events) {
      const double a = a0 + slope * tau;
      if (dir == 0) {
        // The first instant from tau where a_g > a_y (d = -1) or a_g < -a_y
        // (d = +1), on the rising or falling line.
        double start = -1;
        int d = 0;
        if (a > ay || (a == ay && slope > 0)) {
          start = 0;
          d = -1;
        } else if (!oneWay && (a < -ay || (a == -ay && slope < 0))) {
          start = 0;
          d = 1;
        } else if (slope > 0) {
          start = (ay - a) / slope;
          d = -1;
        } else if (slope < 0 && !oneWay) {
          start = (-ay - a) / slope;
          d = 1;
        }
        if (d == 0 || !(start < h - tau)) break;
        tau += start;
        dir = d;
        slideStart = t0 + tau;
        justStarted = true;
        continue;
      }
      // Sliding in direction dir: w = dir v obeys
      //   dw/dx = -a_y - dir a_g(tau + x) = b + 2 c x,
      // b = -a_y - dir a_g(tau), c = -dir slope / 2. A slide that just
      // started has b = 0 up to rounding (a_g = a_y there): kept at 0 or above.
      double b = -ay - dir * a;
      const double c = -dir * slope / 2;
      if (justStarted && b < 0) b = 0;
      justStarted = false;
      const double xMax = h - tau;
      if (w == 0 && (b < 0 || (b == 0 && c <= 0))) {
        stop(t0 + tau);  // at rest at an interval's start, and a_g holds it there
        continue;
      }
      const double x = w == 0 ? (c < 0 ? -b / c : -1) : FirstStop(w, b, c, xMax);
      const double span = x > 0 && x <= xMax ? x : xMax;
      // u grows by dir times the integral of w: w x + b x^2 / 2 + c x^3 / 3.
      u += dir * (span * (w + span * (b / 2 + span * c / 3)));
      if (x > 0 && x <= xMax) {
        tau += span;
        stop(t0 + tau);
      } else {
        w += span * (b + span * c);
        if (w < 0) w = 0;  // rounding at the interval's end
        tau = h;
      }
    }
  }
  if (dir != 0) {
    // After the record the ground is at rest: w falls at a_y to 0, over
    // w / a_y, covering w^2 / (2 a_y).
    u += dir * (w * w / (2 * ay));
    stop(rec.time.back() + w / ay);
  }
  out.displacementM = std::fabs(u);
  return out;
}

}  // namespace osc
