// A response-spectrum sweep: the same oscillator integrated over a record for
// a list of periods, the mass of each set from its period on the entered
// stiffness, on one thread or several.
#pragma once

#include <vector>

#include "data/record.h"
#include "data/result_files.h"
#include "engine/run_observer.h"
#include "model/params.h"

namespace osc {

struct SpectrumLine {
  double period = 0;  // s
  double dispMm = 0;  // peak absolute relative displacement, mm
  double accG = 0;    // peak absolute floor acceleration, g
};

struct SweepJob {
  ParamSet base;  // the entered parameter set, derived quantities included
  bool nonlinear = true;
  const GroundRecord* record = nullptr;
  std::vector<double> periods;      // s, in sweep order
  unsigned threads = 1;             // workers, at least 1
  RunObserver* observer = nullptr;  // may be null
};

// Integrates every period of the job and writes its spectrum lines to
// `spectra` in sweep order, as they become known; the last period also writes
// `lastPeriodFiles`. The lines and the error reported (the earliest failing
// period's) are the same for every thread count. Returns the lines.
std::vector<SpectrumLine> RunSweep(const SweepJob& job, SpectrumFiles& spectra,
                                   TimeHistoryFiles& lastPeriodFiles);

}  // namespace osc
