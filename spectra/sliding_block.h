// A rigid block on a horizontal plane, held by friction up to a yield
// acceleration a_y = k_y g, under a ground acceleration a_g(t) taken linear
// between the record's points and zero after the last one.
//
// While the block sticks it moves with the ground. It slides when |a_g|
// exceeds a_y; its velocity v relative to the ground then follows
//   dv/dt = -d a_y - a_g(t),   d = sign of v (the friction opposes the slide),
// until v returns to zero. Within an interval a_g is linear, so v is a
// quadratic and the relative displacement a cubic in time: the instants
// where a slide starts (|a_g| = a_y) and stops (v = 0) are the roots of these
// polynomials, found in closed form, and nothing is integrated numerically.
// One-way sliding lets the block slide only while a_g > a_y (it then moves
// towards negative relative displacements); a_g < -a_y leaves it at rest.
#pragma once

#include "data/record.h"

namespace osc {

struct SlidingResult {
  // The permanent relative displacement: |u| once the block has come to rest
  // after the record (m).
  double displacementM = 0;
  // When the last slide ended (the record's time, s); < 0 without sliding.
  double lastSlideEndS = -1;
  double slidingDurationS = 0;  // total time spent sliding (s)
};

// The block's response to `rec` times `scale` for yield coefficient ky (g).
// Throws osc::Error (Kind::Input) for ky not finite and > 0, a scale that is
// not finite, or a record of fewer than two points.
SlidingResult SlidingBlockResponse(const RawRecord& rec, double scale, double ky, bool oneWay);

}  // namespace osc
