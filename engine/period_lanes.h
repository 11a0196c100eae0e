// Periods of one oscillator over one record, several at a time in the lanes
// of the sweep kernel: the mass of each period set on the entered stiffness.
// Used by the analysis sweep and by fixed-strength spectra.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>

#include "data/record.h"
#include "data/result_files.h"
#include "engine/period_run.h"
#include "model/params.h"

namespace osc {

// The peaks of one period, or the error that stopped it.
struct PeriodOutcome {
  PeriodPeaks peaks;
  double yieldDispMm = 0;  // Displacement @ Yield of the period's parameter set
  std::exception_ptr error;
};

// One period alone on the scalar oscillator (PeriodParams, then
// IntegratePeriod, peaks taken as `peaks` says); writes `files` when given.
// Only a cancellation from `stop` is thrown; any other error goes to the
// outcome.
PeriodOutcome RunPeriodAlone(const ParamSet& base, bool nonlinear, const GroundRecord& rec,
                             double periodS, const std::function<bool()>& stop,
                             TimeHistoryFiles* files = nullptr, PeakMode peaks = PeakMode::Samples);

// Periods periodsS[0 .. n) in groups of `width` in the kernel's lanes (width
// 1, or a group of one: one after another). A period whose parameters cannot
// be derived sends its group to the one-by-one path, and a period whose lane
// fails runs alone, so that every error is the one RunPeriodAlone reports;
// every peak is RunPeriodAlone's, bit for bit. `onInterval(i)`, when given,
// runs after every interval of a group in lanes. Only a cancellation is
// thrown.
void RunPeriodsInLanes(const ParamSet& base, bool nonlinear, const GroundRecord& rec,
                       const double* periodsS, std::size_t n, int width,
                       const std::function<bool()>& stop,
                       const std::function<void(size_t)>& onInterval, PeriodOutcome* out,
                       PeakMode peaks = PeakMode::Samples);

}  // namespace osc
