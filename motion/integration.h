// Velocity and displacement of a ground record, the acceleration taken linear
// between its points and the ground at rest at the first point.
#pragma once

#include <vector>

#include "data/record.h"

namespace osc {

struct GroundHistories {
  std::vector<double> vel;   // m/s, one per point
  std::vector<double> disp;  // m
};

// Exact integration of the piecewise-linear acceleration over each interval
// h = t_{i+1} - t_i:
//   v_{i+1} = v_i + h (a_i + a_{i+1}) / 2
//   d_{i+1} = d_i + v_i h + h^2 (2 a_i + a_{i+1}) / 6
GroundHistories Integrate(const RawRecord& rec);

}  // namespace osc
