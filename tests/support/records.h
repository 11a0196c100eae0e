// Synthetic ground records for the tests, as "time,acc" points.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "data/record.h"
#include "files.h"

namespace osctest {

// A record as "time,acc" lines with 17 significant digits.
std::string RecordText(const Pairs& points);
// Writes the record to `dir/name` and returns the path.
fs::path WriteRecord(const fs::path& dir, const std::string& name, const Pairs& points);

// n + 1 points at dt spacing from t = 0: a sum of two sines under an envelope
// that rises and decays (or, when `growing`, rises linearly to the end),
// amplitude in m/s^2.
Pairs SineRecord(int n, double dt, double amplitude, double f1, double f2, bool growing = false);
// A half-sine ground pulse of `amplitude` m/s^2 lasting `pulse` s, then rest
// up to `end` s, sampled every dt.
Pairs PulseRecord(double pulse, double end, double dt, double amplitude);
// Points at irregular spacing (some intervals shorter than 1e-4 s, some not a
// whole number of 1e-3 s), pseudo-random accelerations of the given size.
Pairs IrregularRecord(int n, double amplitude);

// The same record with every acceleration negated: the motion mirrored.
Pairs Negated(Pairs points);
// The points as a record in memory, as a record file of them reads.
osc::RawRecord RawRecordOf(const Pairs& points);
// acc(t) sampled at t = i x dt, i = 0 ... round(seconds / dt): decimal times
// whose differences carry the rounding of the products.
osc::RawRecord SampledRecord(double seconds, double dt, const std::function<double(double)>& acc);

}  // namespace osctest
