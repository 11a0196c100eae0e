/*
 * Turns the falling post-peak line and an optional ductility cap into one displacement limit in
 * millimetres, then integrates a record against it. The limit built by the rule is passed into the
 * run, which tests it on each interval's result line and can also hand it to the integrator as a
 * stopping point.
 */
#include "engine/collapse.h"

#include <cmath>

#include "engine/period_run.h"
#include "engine/post_peak_limit.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

bool ZeroForceReachable(const ParamSet& derived) {
  const double akd = derived.InCycleAlpha * derived.Stiffness * derived.PeakDisp;
  if (!(akd != 0.0) || !std::isfinite(akd)) return false;
  // In multiples of PeakDisp: with PeakResistance 1, akd 2 gives 1.5 and passes, while akd -2
  // gives 0.5 and fails.
  const double zero = 1.0 + derived.PeakResistance / akd;
  // The line must fall (positive slope S) and cross zero beyond the peak point.
  return std::isfinite(zero) && zero > 1.0 && derived.PeakDisp > 0.0;
}

CollapseRule MakeCollapseRule(const ParamSet& derived, std::optional<double> muCap) {
  CollapseRule r;
  if (ZeroForceReachable(derived)) {
    const PostPeakLimit l = PostPeakLimit::From(derived, true);
    r.zeroForceMm = 1000.0 * derived.PeakDisp * l.ZeroDisp;
  }
  if (r.zeroForceMm == 0.0 && !muCap) {
    throw Error(Error::Kind::Input,
                "this oscillator can never collapse: its post-peak line does not reach zero "
                "force (In-Cycle (alpha) " +
                    FormatNumber(derived.InCycleAlpha) + ", Peak Resistance " +
                    FormatNumber(derived.PeakResistance) +
                    " MN); give --mu-cap to count a ductility demand as collapse");
  }
  // Infinity stands for no zero-force point, so a finite cap then wins the comparison below.
  r.limitMm = r.zeroForceMm == 0.0 ? HUGE_VAL : r.zeroForceMm;
  if (muCap) {
    // A cap of 4 with YieldDisp 0.01 gives 40 mm, which replaces a 60 mm zero-force limit; a tie
    // keeps the zero-force point.
    const double capMm = *muCap * (derived.YieldDisp * 1000);
    if (capMm < r.limitMm) {
      r.limitMm = capMm;
      r.byMuCap = true;
    }
  }
  return r;
}

CollapseRun RunForCollapse(const ParamSet& derived, const GroundRecord& rec,
                           const CollapseRule& rule, bool stopAtCollapse,
                           const std::function<bool()>& stop) {
  CountdownPoll poll{[&stop](double) { return stop && stop(); }};
  CollapseRun out;
  double lastMm = 0;
  const PeriodPeaks pk = IntegratePeriod<false>(
      derived, true, rec, nullptr, poll,
      [&](size_t i, const IntervalLine& line) {
        lastMm = line.dispMm;
        // The flag keeps the first crossing's time when integration continues past collapse.
        if (!out.collapsed && std::fabs(line.dispMm) > rule.limitMm) {
          out.collapsed = true;
          out.collapseTimeS = rec.RecTime[i];
        }
      },
      stopAtCollapse ? rule.limitMm : HUGE_VAL);
  out.peakDispMm = pk.disp;
  out.mu = pk.disp / (derived.YieldDisp * 1000);
  if (pk.complete) out.residualMm = lastMm;
  return out;
}

}  // namespace osc
