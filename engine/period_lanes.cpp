/*
 * Integrates a list of periods in groups side by side, and one at a time where a group cannot be
 * used. Each result lands at the index of its period, whichever path produced it. The result of a
 * failed lane is dropped and its period run again from the start on the scalar path, which
 * supplies the outcome.
 */
#include "engine/period_lanes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/modes.h"
#include "engine/sweep_kernel.h"
#include "model/error.h"

namespace osc {

PeriodOutcome RunPeriodAlone(const ParamSet& base, bool nonlinear, const GroundRecord& rec,
                             double periodS, const std::function<bool()>& stop,
                             TimeHistoryFiles* files, PeakMode peaks) {
  PeriodOutcome out;
  try {
    const ParamSet p = PeriodParams(base, periodS);
    // Set before the integration, so the yield displacement is kept even when the run fails.
    out.yieldDispMm = p.YieldDisp * 1000;
    CountdownPoll poll{[&stop](double) { return stop && stop(); }};
    out.peaks = IntegratePeriod(
        p, nonlinear, rec, files, poll, [](size_t) {}, HUGE_VAL, peaks);
  } catch (const Error& e) {
    // A cancellation has to leave the function, or the caller would go on to the next period.
    if (e.kind() == Error::Kind::Cancelled) throw;
    out.error = std::current_exception();
  } catch (...) {
    out.error = std::current_exception();
  }
  return out;
}

void RunPeriodsInLanes(const ParamSet& base, bool nonlinear, const GroundRecord& rec,
                       const double* periodsS, std::size_t n, int width,
                       const std::function<bool()>& stop,
                       const std::function<void(size_t)>& onInterval, PeriodOutcome* out,
                       PeakMode peaks) {
  const auto alone = [&](std::size_t j) {
    out[j] = RunPeriodAlone(base, nonlinear, rec, periodsS[j], stop, nullptr, peaks);
  };
  // With n = 10 and a width of 4 the groups hold 4, 4 and 2 periods; a width of zero or less
  // counts as 1.
  const std::size_t step = static_cast<std::size_t>(std::max(1, width));
  for (std::size_t first = 0; first < n; first += step) {
    const int m = static_cast<int>(std::min(step, n - first));
    std::vector<ParamSet> ps;
    if (m > 1) {
      try {
        for (int l = 0; l < m; ++l) ps.push_back(PeriodParams(base, periodsS[first + l]));
      } catch (const Error&) {
        // Drops the sets already built, since an empty list is the sign to run the group one by
        // one.
        ps.clear();
      }
    }
    if (ps.empty()) {
      for (int l = 0; l < m; ++l) alone(first + l);
      continue;
    }
    std::vector<LaneOutcome> lanes(static_cast<std::size_t>(m));
    IntegrateLanes(KernelWidthFor(m, width), ps.data(), m, nonlinear, rec, stop, onInterval,
                   lanes.data(), HUGE_VAL, peaks);
    for (int l = 0; l < m; ++l) {
      if (!lanes[l].ok) {
        alone(first + l);
        continue;
      }
      out[first + l] = {lanes[l].peaks, ps[l].YieldDisp * 1000, nullptr};
    }
  }
}

}  // namespace osc
