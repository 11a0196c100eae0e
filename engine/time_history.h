// A time history: one oscillator under the whole record, its result lines
// written to the four time-history files, and its peak and period fields.
#pragma once

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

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

// The lines of a time history kept in memory, one entry per record interval,
// in the units of the result files: time (s), relative displacement (mm),
// total acceleration (g), hysteretic force (kN) and the energies (kJ).
struct TimeHistoryLines {
  std::vector<double> time, dispMm, accG, forceKn;
  std::vector<double> inputKj, kineticKj, dampingKj, springKj;

  void Write(double t, double d, double a, double f, double ei, double ek, double ed, double es) {
    time.push_back(t);
    dispMm.push_back(d);
    accG.push_back(a);
    forceKn.push_back(f);
    inputKj.push_back(ei);
    kineticKj.push_back(ek);
    dampingKj.push_back(ed);
    springKj.push_back(es);
  }
  void Close() {}
};

// The same run with its lines kept in `lines` instead of the files; the
// numbers are those the files would hold. On a fault or a stop, `lines`
// holds the intervals finished before it.
TimeHistoryResult RunTimeHistoryInMemory(const ParamSet& p, bool nonlinear, const GroundRecord& rec,
                                         TimeHistoryLines& lines, RunObserver* observer,
                                         double collapseLimitMm = HUGE_VAL);

}  // namespace osc
