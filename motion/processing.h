// The processing of a record as one list of steps, always applied in the
// same order: a resampling to a step no coarser than the record's (exact on
// the record taken linear between its points), the cut, the baseline
// correction, the filter, and last a resampling to a coarser step (which
// needs the filter's low-pass below the new Nyquist frequency).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/record.h"
#include "motion/baseline.h"
#include "motion/butterworth.h"

namespace osc {

struct Processing {
  std::optional<int> baselineOrder;
  BaselineFit baselineFit = BaselineFit::Acceleration;
  FilterSpec filter;
  std::optional<std::pair<double, double>> cutTimes;  // s
  std::optional<std::pair<double, double>> cutArias;  // % of the Arias intensity
  std::optional<double> resampleDt;                   // s

  bool Empty() const {
    return !baselineOrder && filter.kind == FilterKind::None && !cutTimes && !cutArias &&
           !resampleDt;
  }
};

struct ProcessedRecord {
  RawRecord record;
  std::vector<std::string> steps;  // what was done, one line each, in order
};

// Applies the steps. Throws osc::Error: Kind::Input for a step the record
// does not allow (a corner at or above its Nyquist frequency, a cut outside
// it, a coarser step without a low-pass below the new Nyquist frequency),
// Kind::Arithmetic for a cut by Arias thresholds of an all-zero record.
ProcessedRecord ApplyProcessing(const RawRecord& rec, const Processing& p);

}  // namespace osc
