// Baseline correction: a least-squares polynomial in time removed from the
// acceleration, or fitted to the velocity with its derivative removed from
// the acceleration.
#pragma once

#include "data/record.h"

namespace osc {

enum class BaselineFit {
  Acceleration,  // the polynomial of order 0-3 fitted to the acceleration
  Velocity,      // fitted to the velocity (order 1-3), its derivative removed
};

// The polynomial's coefficients c_0 .. c_order of the least-squares fit of
// values y_i at times t_i, in powers of the time since the first point.
std::vector<double> FitPolynomial(const std::vector<double>& t, const std::vector<double>& y,
                                  int order);

// Corrects rec.acc in place. Throws osc::Error (Kind::Input) for an order
// outside 0-3 (1-3 for the velocity fit) or one the record's points cannot
// determine (fewer points than coefficients).
void RemoveBaseline(RawRecord& rec, int order, BaselineFit fit);

}  // namespace osc
