// A time history: one oscillator under the whole record, its result lines
// written to the four time-history files, and its peak and period fields.
#pragma once

#include <cmath>
#include <filesystem>
#include <optional>

#include "data/record.h"
#include "engine/run_observer.h"
#include "model/params.h"

namespace osc {

struct TimeHistoryResult {
  double RespDisp = 0;              // peak absolute displacement, mm
  std::optional<double> Ductility;  // nonlinear runs only
  double NatPeriod = 0;             // s
  double Frequency = 0;             // Hz
  double CircFrequency = 0;         // rad/s
  double EnergyBalanceError = 0;    // fraction; see engine/energy_balance.h
  // End of the first interval whose |displacement| exceeds the collapse
  // limit (engine/collapse.h); absent when none does.
  std::optional<double> CollapseTimeS;
};

// Integrates `p` (derived quantities included) over the record and writes
// dyndisp.dat, dynacc.dat, dynloops.dat and dynenergy.dat into `dir`, a line
// each per interval. Throws osc::Error; the files then hold the same number
// of whole lines, those of the intervals finished before the fault or the
// stop. The run goes to the record's end whether or not it collapses
// (|displacement| beyond collapseLimitMm, mm).
TimeHistoryResult RunTimeHistory(const ParamSet& p, bool nonlinear, const GroundRecord& rec,
                                 const std::filesystem::path& dir, RunObserver* observer,
                                 double collapseLimitMm = HUGE_VAL);

}  // namespace osc
