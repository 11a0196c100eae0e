// Several periods of one record integrated in lockstep, one per lane of a
// vector of doubles: 8 lanes with AVX-512, 4 with AVX2, 2 with SSE2. Every
// lane goes through the same IEEE operations in the same order as the scalar
// oscillator (no fused multiply-add, branches as selects), so its numbers are
// the scalar run's, bit for bit, whatever the width.
#pragma once

#include <cmath>
#include <functional>

#include "data/record.h"
#include "engine/period_run.h"
#include "model/params.h"

namespace osc {

// The lane count of the oscillator's kernel: OSCILAB_SIMD_WIDTH (1, 2, 4 or
// 8) when set, capped at what the processor supports; otherwise 4, or the
// widest the processor supports when that is fewer (the fastest measured).
// Throws osc::Error for any other value of the variable.
int SweepKernelWidth();

// The lane count of the elastic recursion (spectra/elastic_lanes.h), whose
// lanes gain up to the widest: OSCILAB_SIMD_WIDTH as for SweepKernelWidth,
// otherwise the widest the processor supports.
int ElasticKernelWidth();

// The widest lane count this processor runs (8, 4 or 2; 1 off x86-64).
int SupportedKernelWidth();

// The narrowest width of at most `width` lanes (2, 4 or 8) that holds n runs:
// a vector of 8 lanes costs about twice one of 4, so a group's last few
// periods run in fewer lanes.
int KernelWidthFor(int n, int width);

struct LaneOutcome {
  PeriodPeaks peaks;
  // false: the lane met an arithmetic fault, too many cycles or an overflow
  // of its result line; the scalar oscillator reruns that period to report
  // the error with its message.
  bool ok = false;
  // StreamLanes: the displacement of the last result line (mm) and the
  // record point it is at (the end of the interval where the run stopped).
  double lastDispMm = 0;
  size_t lastPoint = 0;
};

// Integrates the parameter sets ps[0 .. n) over the record in lockstep,
// n <= width, width 2, 4 or 8 and supported. All sets share TimeStep. A lane
// stops, with its peaks so far, at the end of the first interval whose
// |displacement| exceeds stopAboveMm (mm), as IntegratePeriod does. `stop` is
// asked every kPollEvery substeps; when it says true the run throws
// "cancelled". `onInterval(i)`, when given, runs after every interval. Peaks
// are taken as `peaks` says, as IntegratePeriod takes them.
void IntegrateLanes(int width, const ParamSet* ps, int n, bool nonlinear, const GroundRecord& rec,
                    const std::function<bool()>& stop,
                    const std::function<void(size_t)>& onInterval, LaneOutcome* out,
                    double stopAboveMm = HUGE_VAL, PeakMode peaks = PeakMode::Samples);

// The same with each lane's own record and limit: lane l runs ps[l] over
// recs[l] (every record with the times of recs[0]; a lane whose record has
// other times is reported not ok) and stops above stopAboveMm[l]. For lanes
// that carry one period at several strengths, whose records are normalised by
// different Displacements @ Peak.
void IntegrateLanes(int width, const ParamSet* ps, int n, bool nonlinear,
                    const GroundRecord* const* recs, const std::function<bool()>& stop,
                    const std::function<void(size_t)>& onInterval, LaneOutcome* out,
                    const double* stopAboveMm, PeakMode peaks = PeakMode::Samples);

// One run for StreamLanes: a parameter set over a record normalised by its
// Displacement @ Peak, stopped, as IntegratePeriod stops it, at the end of
// the first interval whose |displacement| exceeds stopAboveMm.
struct LaneJob {
  ParamSet params;
  const GroundRecord* record = nullptr;  // the feeder keeps it until Done
  double stopAboveMm = HUGE_VAL;
  long id = 0;  // the feeder's own name for the run
};

// Where StreamLanes takes its runs from and gives their outcomes to.
class LaneFeeder {
 public:
  virtual ~LaneFeeder() = default;
  // The next run for a free lane, or false when there is none for now.
  virtual bool Next(LaneJob& job) = 0;
  // A run's outcome (ok false as for IntegrateLanes). Next is asked for
  // every free lane after each Done, so a run may lead to the next ones.
  virtual void Done(long id, const LaneOutcome& out) = 0;
};

// Runs the feeder's runs in `width` lanes (2, 4 or 8, supported); a lane
// starts the next run as soon as its own ends, so runs of different lengths
// keep the lanes busy. Every run's numbers are IntegratePeriod's, bit for
// bit. All runs share timeStep, `nonlinear` and the times of `times`.
// Returns when no lane is busy and Next gives nothing. `stop` is asked every
// kPollEvery substeps; when it says true the call throws "cancelled". Peaks
// are taken as `peaks` says, as IntegratePeriod takes them.
void StreamLanes(int width, bool nonlinear, double timeStep, const GroundRecord& times,
                 LaneFeeder& feeder, const std::function<bool()>& stop,
                 PeakMode peaks = PeakMode::Samples);

// The same for runs over records of their own: each run goes over its job's
// record, with that record's times and its parameter set's time step, so
// runs of different records (other lengths and spacings) share the lanes.
void StreamLanes(int width, bool nonlinear, LaneFeeder& feeder, const std::function<bool()>& stop,
                 PeakMode peaks = PeakMode::Samples);

}  // namespace osc
