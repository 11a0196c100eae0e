// The vector widths are compiled for their instruction sets through target
// attributes, so the rest of the program stays baseline x86-64; the vectors
// never cross a call that is not inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engine/sweep_kernel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/sweep_lanes.h"
#include "model/error.h"

namespace osc {

namespace {

// vector_size counts bytes, so 16 holds two doubles. This width stands outside the x86-64 guard
// because it needs no target attribute.
typedef double V2 [[gnu::vector_size(16)]];
#if defined(__x86_64__)
typedef double V4 [[gnu::vector_size(32)]];
typedef double V8 [[gnu::vector_size(64)]];

// The attribute covers this body and the templates forced inline into it. Calling it on a
// processor without AVX-512F would hit an illegal instruction, so the width must have been checked
// against SupportedKernelWidth first.
[[gnu::target("avx512f")]] void Lanes8(const ParamSet* ps, int n, bool nonlinear,
                                       const GroundRecord* const* recs,
                                       const std::function<bool()>& stop,
                                       const std::function<void(size_t)>& onInterval,
                                       LaneOutcome* out, const double* stopAboveMm,
                                       bool everyStep) {
  LaneOutcome all[8];
  lanes::Run<V8, 8>(ps, n, nonlinear, recs, stop, onInterval, all, stopAboveMm, everyStep);
  // Only the first n outcomes are copied, so the caller's array needs room for n, not for all
  // lanes. If Run throws on a cancellation, the caller's array is left untouched.
  for (int l = 0; l < n; ++l) out[l] = all[l];
}

[[gnu::target("avx2")]] void Lanes4(const ParamSet* ps, int n, bool nonlinear,
                                    const GroundRecord* const* recs,
                                    const std::function<bool()>& stop,
                                    const std::function<void(size_t)>& onInterval, LaneOutcome* out,
                                    const double* stopAboveMm, bool everyStep) {
  LaneOutcome all[4];
  lanes::Run<V4, 4>(ps, n, nonlinear, recs, stop, onInterval, all, stopAboveMm, everyStep);
  for (int l = 0; l < n; ++l) out[l] = all[l];
}

// Takes no run count: the feeder supplies runs and receives their outcomes until it has none left,
// so nothing is copied back here.
[[gnu::target("avx512f")]] void Stream8(bool nonlinear, double timeStep, const GroundRecord* times,
                                        LaneFeeder& feeder, const std::function<bool()>& stop,
                                        bool everyStep) {
  lanes::Stream<V8, 8>(nonlinear, timeStep, times, feeder, stop, everyStep);
}

[[gnu::target("avx2")]] void Stream4(bool nonlinear, double timeStep, const GroundRecord* times,
                                     LaneFeeder& feeder, const std::function<bool()>& stop,
                                     bool everyStep) {
  lanes::Stream<V4, 4>(nonlinear, timeStep, times, feeder, stop, everyStep);
}
#endif

// Carries no target attribute because SSE2 belongs to baseline x86-64, which makes this the
// fallback when neither AVX2 nor AVX-512F is present.
void Lanes2(const ParamSet* ps, int n, bool nonlinear, const GroundRecord* const* recs,
            const std::function<bool()>& stop, const std::function<void(size_t)>& onInterval,
            LaneOutcome* out, const double* stopAboveMm, bool everyStep) {
  LaneOutcome all[2];
  lanes::Run<V2, 2>(ps, n, nonlinear, recs, stop, onInterval, all, stopAboveMm, everyStep);
  for (int l = 0; l < n; ++l) out[l] = all[l];
}

void Stream2(bool nonlinear, double timeStep, const GroundRecord* times, LaneFeeder& feeder,
             const std::function<bool()>& stop, bool everyStep) {
  lanes::Stream<V2, 2>(nonlinear, timeStep, times, feeder, stop, everyStep);
}

}  // namespace

int SupportedKernelWidth() {
#if defined(__x86_64__)
  // The widest set is tested first, since a processor with AVX-512F also reports AVX2 and would
  // otherwise stop at 4.
  if (__builtin_cpu_supports("avx512f")) return 8;
  if (__builtin_cpu_supports("avx2")) return 4;
  return 2;
#else
  return 1;
#endif
}

int KernelWidthFor(int n, int width) {
  // Doubling from 2 gives 4 for n = 3 and width = 8, while n = 1 still takes 2 lanes. The final
  // cap matters when width is 1, which returns 1, and when n exceeds width, which returns width
  // although it cannot hold all the runs.
  int w = 2;
  while (w < n && w < width) w *= 2;
  return w < width ? w : width;
}

namespace {

// OSCILAB_SIMD_WIDTH capped at what the processor supports, or
// `unforced` when the variable is not set.
int WidthFromEnvironment(int unforced) {
  const int supported = SupportedKernelWidth();
  const char* forced = std::getenv("OSCILAB_SIMD_WIDTH");
  // An empty variable counts as unset.
  if (!forced || !*forced) return unforced;
  const std::string s = forced;
  // Whole strings are compared, so "04" or "4 " is refused, and the stoi below can neither throw
  // nor stop at trailing characters.
  if (s != "1" && s != "2" && s != "4" && s != "8") {
    throw Error(Error::Kind::Input,
                "OSCILAB_SIMD_WIDTH: \"" + s + "\" is not a lane count (use 1, 2, 4 or 8)");
  }
  const int w = std::stoi(s);
  // A forced width is lowered without an error: 8 on a processor with only AVX2 becomes 4.
  return w < supported ? w : supported;
}

}  // namespace

int SweepKernelWidth() {
  // Eight lanes gain little or lose against four in the oscillator's kernel
  // (README, Performance): each lane's table loads of the exponential and
  // its cycle tracker are per-lane work that grows with the width, while
  // the vector arithmetic gains little. Every width gives the same bits.
  return WidthFromEnvironment(std::min(SupportedKernelWidth(), 4));
}

// The cap of 4 in SweepKernelWidth applies only while the variable is unset, so a forced 8 can
// reach both kernels.
int ElasticKernelWidth() { return WidthFromEnvironment(SupportedKernelWidth()); }

// Checks the run count and dispatches to the kernel compiled for the width. The width itself is
// not compared with the processor's abilities; that is the caller's duty.
void IntegrateLanes(int width, const ParamSet* ps, int n, bool nonlinear,
                    const GroundRecord* const* recs, const std::function<bool()>& stop,
                    const std::function<void(size_t)>& onInterval, LaneOutcome* out,
                    const double* stopAboveMm, PeakMode peaks) {
  const bool everyStep = peaks == PeakMode::Steps;
  // Run reads ps[0] and recs[0] even to fill unused lanes, so n must be at least 1. More runs than
  // lanes would index past its per-lane arrays.
  if (n < 1 || n > width) {
    throw Error(Error::Kind::Limit, "internal: " + std::to_string(n) + " periods for " +
                                        std::to_string(width) + " lanes");
  }
  switch (width) {
#if defined(__x86_64__)
    case 8: return Lanes8(ps, n, nonlinear, recs, stop, onInterval, out, stopAboveMm, everyStep);
    case 4: return Lanes4(ps, n, nonlinear, recs, stop, onInterval, out, stopAboveMm, everyStep);
#endif
    case 2: return Lanes2(ps, n, nonlinear, recs, stop, onInterval, out, stopAboveMm, everyStep);
    // Width 1 ends here too, as the scalar path has no lane kernel; callers must choose it before
    // calling. Off x86-64, 4 and 8 also land here.
    default:
      throw Error(Error::Kind::Limit,
                  "internal: no sweep kernel of " + std::to_string(width) + " lanes");
  }
}

void IntegrateLanes(int width, const ParamSet* ps, int n, bool nonlinear, const GroundRecord& rec,
                    const std::function<bool()>& stop,
                    const std::function<void(size_t)>& onInterval, LaneOutcome* out,
                    double stopAboveMm, PeakMode peaks) {
  // Eight entries suffice for the widest kernel, and all are filled whatever the width. Both
  // arrays live on the stack, which is enough because the kernel finishes before this call
  // returns. Since each entry points to the same record, Run's pointer test spares it comparing
  // the record times.
  const GroundRecord* recs[8];
  double stops[8];
  for (int l = 0; l < 8; ++l) {
    recs[l] = &rec;
    stops[l] = stopAboveMm;
  }
  IntegrateLanes(width, ps, n, nonlinear, recs, stop, onInterval, out, stops, peaks);
}

namespace {

// Shared dispatch of both StreamLanes overloads. A null `times` selects the mode in which each run
// follows its own record's times and time step.
void StreamAny(int width, bool nonlinear, double timeStep, const GroundRecord* times,
               LaneFeeder& feeder, const std::function<bool()>& stop, PeakMode peaks) {
  const bool everyStep = peaks == PeakMode::Steps;
  switch (width) {
#if defined(__x86_64__)
    case 8: return Stream8(nonlinear, timeStep, times, feeder, stop, everyStep);
    case 4: return Stream4(nonlinear, timeStep, times, feeder, stop, everyStep);
#endif
    case 2: return Stream2(nonlinear, timeStep, times, feeder, stop, everyStep);
    default:
      throw Error(Error::Kind::Limit,
                  "internal: no sweep kernel of " + std::to_string(width) + " lanes");
  }
}

}  // namespace

void StreamLanes(int width, bool nonlinear, double timeStep, const GroundRecord& times,
                 LaneFeeder& feeder, const std::function<bool()>& stop, PeakMode peaks) {
  // Passing the shared times lets Stream count the substeps of each interval once for all runs. A
  // job with another time step or other record times comes back not ok.
  StreamAny(width, nonlinear, timeStep, &times, feeder, stop, peaks);
}

void StreamLanes(int width, bool nonlinear, LaneFeeder& feeder, const std::function<bool()>& stop,
                 PeakMode peaks) {
  // The 0.0 is never used as a step length: with null times, Stream takes each job's own TimeStep
  // and skips the check against the shared one.
  StreamAny(width, nonlinear, 0.0, nullptr, feeder, stop, peaks);
}

}  // namespace osc
