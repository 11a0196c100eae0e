// The Husid curve: the cumulative integral of a^2 by the trapezoid rule on
// the samples, and the times at which it crosses a fraction of its total.
#pragma once

#include <vector>

#include "data/record.h"

namespace osc {

// I_0 = 0, I_{k+1} = I_k + h_k (a_k^2 + a_{k+1}^2) / 2, in m^2/s^3.
std::vector<double> HusidIntegral(const RawRecord& rec);

// The time at which the curve first reaches `fraction` (0 to 1) of its last
// value, taken linearly in time between the samples. Throws osc::Error
// (Kind::Arithmetic) when the curve stays zero (an all-zero record, whose
// durations are undefined).
double HusidCrossing(const RawRecord& rec, const std::vector<double>& husid, double fraction);

}  // namespace osc
