// Cutting a record to a window of time and resampling it to another step.
#pragma once

#include "data/record.h"

namespace osc {

// The record's samples from the last at or before t1 to the first at or
// after t2 (s, in the record's time), moved to start at time 0: the window
// is covered and the step kept.
// Throws osc::Error (Kind::Input) when t1 >= t2 or the window reaches outside
// the record.
RawRecord CutRecord(const RawRecord& rec, double t1, double t2);

// The window between the Husid curve's crossings of p1 and p2 % (0 <= p1 <
// p2 <= 100), cut as CutRecord. Throws osc::Error (Kind::Input) for
// percentages out of order or range, (Kind::Arithmetic) for an all-zero
// record.
RawRecord CutRecordArias(const RawRecord& rec, double p1Pct, double p2Pct);

// The record at times t0, t0 + dt, ... up to its last time, each value read
// linearly between the record's points. Throws osc::Error (Kind::Input) for
// dt not above 0 or longer than the record.
RawRecord ResampleLinear(const RawRecord& rec, double dt);

// The piecewise-linear record's value at time t within its span.
double ValueAt(const RawRecord& rec, double t);

}  // namespace osc
