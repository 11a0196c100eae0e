// One period integrated over a whole record: the loop shared by time
// histories and sweeps, its peaks, and the ways a run is asked to stop.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "data/record.h"
#include "data/result_files.h"
#include "engine/energy_balance.h"
#include "engine/oscillator.h"
#include "engine/peaks.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

inline constexpr int kPollEvery = 256;  // substeps between two looks at a stop request

[[noreturn]] inline void ThrowCancelled() {
  throw Error(Error::Kind::Cancelled,
              "Analysis cancelled; the result files hold what was written before the stop");
}

struct PeriodPeaks {
  double disp = 0;          // mm
  double acc = 0;           // g
  bool complete = true;     // false: stopped once |disp| exceeded stopAboveMm
  double balanceError = 0;  // energy balance error (fraction), WithEnergy only
};

// Integrates one period over the whole record, its peaks taken as `peaks`
// says: at the end of every interval (the result lines) or of every
// Runge-Kutta substep. `poll` runs every substep; `onInterval(i)` (or
// `onInterval(i, line)`) after every interval. Writes the time-history files
// when `files` is given. WithEnergy (time histories) also integrates the
// energies, writes their file and measures the energy balance. Stops early,
// with the peaks so far, at the end of the first interval whose
// |displacement| exceeds stopAboveMm (mm). `Files` is any sink with the
// Write and Close of TimeHistoryFiles (the Python module keeps the lines in
// arrays); it is named, never deduced, so that nullptr stays a valid `files`.
template <bool WithEnergy = false, class Poll, class OnInterval, class Files = TimeHistoryFiles>
PeriodPeaks IntegratePeriod(const ParamSet& p, bool nonlinear, const GroundRecord& rec,
                            std::type_identity_t<Files>* files, Poll& poll, OnInterval&& onInterval,
                            double stopAboveMm = HUGE_VAL, PeakMode peaks = PeakMode::Samples) {
  Oscillator osc(p, nonlinear);
  osc.Start();
  PeakTracker disp, acc;
  EnergyBalance balance;
  const size_t N = rec.Points();
  for (size_t i = 2; i <= N; ++i) {
    if constexpr (requires { poll.BeginInterval(0.0, 0.0); }) {
      const double L = rec.RecTime[i] - rec.RecTime[i - 1];
      poll.BeginInterval(rec.RecTime[i - 1], L / static_cast<double>(SubstepCount(L, p.TimeStep)));
    }
    const IntervalLine line =
        peaks == PeakMode::Steps
            ? osc.template RkInterval<WithEnergy, true>(rec.RecTime[i - 1], rec.RecTime[i],
                                                        rec.RecAcc[i - 1], rec.RecAcc[i], poll,
                                                        &disp, &acc)
            : osc.template RkInterval<WithEnergy>(rec.RecTime[i - 1], rec.RecTime[i],
                                                  rec.RecAcc[i - 1], rec.RecAcc[i], poll);
    if (!std::isfinite(line.dispMm) || !std::isfinite(line.accG) || !std::isfinite(line.forceKn)) {
      throw Error(Error::Kind::Arithmetic,
                  "overflow in the result line at t = " + FormatNumber(line.time) +
                      " s of the record: the response is beyond the range of a double");
    }
    if constexpr (WithEnergy) {
      if (!std::isfinite(line.inputKj) || !std::isfinite(line.kineticKj) ||
          !std::isfinite(line.dampingKj) || !std::isfinite(line.springKj)) {
        throw Error(Error::Kind::Arithmetic,
                    "overflow in the energies at t = " + FormatNumber(line.time) +
                        " s of the record: an energy is beyond the range of a double");
      }
    }
    if constexpr (WithEnergy) {
      if (files) {
        files->Write(line.time, line.dispMm, line.accG, line.forceKn, line.inputKj, line.kineticKj,
                     line.dampingKj, line.springKj);
      }
      balance.Add(line);
    } else {
      if (files) files->Write(line.time, line.dispMm, line.accG, line.forceKn);
    }
    // With Steps the line's numbers are the last substep's, already added.
    if (peaks == PeakMode::Samples) {
      disp.Add(line.dispMm);
      acc.Add(line.accG);
    }
    if constexpr (std::is_invocable_v<OnInterval&, size_t, const IntervalLine&>) {
      onInterval(i, line);
    } else {
      onInterval(i);
    }
    if (std::fabs(line.dispMm) > stopAboveMm) return {disp.Peak(), acc.Peak(), false, 0.0};
  }
  if (files) files->Close();
  return {disp.Peak(), acc.Peak(), true, balance.Error()};
}

// Stops the run when `stop(t)` says so, asked every kPollEvery substeps with
// the record time t the integration has reached.
template <class Stop>
struct CountdownPoll {
  Stop stop;
  int countdown = kPollEvery;
  double t0 = 0;       // start of the interval being integrated, s
  double h = 0;        // its substep, s
  std::int64_t k = 0;  // substeps of it done
  void BeginInterval(double start, double substep) {
    t0 = start;
    h = substep;
    k = 0;
  }
  void operator()() {
    ++k;
    if (--countdown == 0) {
      countdown = kPollEvery;
      if (stop(t0 + static_cast<double>(k - 1) * h)) ThrowCancelled();
    }
  }
};
template <class Stop>
CountdownPoll(Stop) -> CountdownPoll<Stop>;

}  // namespace osc
