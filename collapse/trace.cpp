#include "collapse/trace.h"

#include <algorithm>

namespace osc {

namespace {

struct Tracer {
  const TraceRules& rules;
  const std::function<RunOutcome(double)>& run;
  RecordTrace t;

  bool RunsLeft() const { return static_cast<int>(t.runs.size()) < rules.runs; }
  // Runs at `im`; false when the run failed (the trace ends).
  bool Do(double im) {
    TraceRun r;
    r.im = im;
    r.outcome = run(im);
    t.runs.push_back(r);
    if (r.outcome.failed) {
      t.failure = "run " + std::to_string(t.runs.size()) + " failed: " + r.outcome.message;
      return false;
    }
    return true;
  }
};

}  // namespace

RecordTrace TraceRecord(const TraceRules& rules, const std::function<RunOutcome(double)>& run) {
  Tracer tr{rules, run, {}};
  RecordTrace& t = tr.t;

  // Hunt: IM_1 = imStart, IM_{k+1} = IM_k + imStep + k x stepGrowth, the
  // last one clamped to imMax.
  double im = rules.imStart, lo = 0, hi = 0;
  bool found = false;
  for (int k = 0; tr.RunsLeft(); ++k) {
    const double at = std::min(im, rules.imMax);
    if (!tr.Do(at)) {
      t.end = TraceEnd::Failed;
      return t;
    }
    if (t.runs.back().outcome.collapsed) {
      hi = at;
      found = true;
      break;
    }
    lo = at;
    if (at >= rules.imMax) break;
    im = at + (rules.imStep + static_cast<double>(k) * rules.stepGrowth);
  }
  if (!found) {
    t.end = TraceEnd::Censored;
    t.imHighest = lo;
    return t;
  }

  // Bisection of (lo, hi] until hi - lo <= tolerance x hi.
  while (tr.RunsLeft() && hi - lo > rules.tolerance * hi) {
    const double mid = 0.5 * (lo + hi);
    if (!tr.Do(mid)) {
      t.end = TraceEnd::Failed;
      return t;
    }
    if (t.runs.back().outcome.collapsed) hi = mid;
    else lo = mid;
  }
  t.end = TraceEnd::Collapsed;
  t.imCollapse = hi;
  t.imNonCollapse = lo;

  // Fill: the midpoint of the widest gap between 0 and the IMs run up to lo
  // (the lowest gap on a tie). A collapse there is a resurrection: the
  // capacity keeps the bracket found going up.
  while (tr.RunsLeft() && lo > 0) {
    std::vector<double> ims{0.0};
    for (const TraceRun& r : t.runs)
      if (r.im <= lo) ims.push_back(r.im);
    std::sort(ims.begin(), ims.end());
    double widest = 0, at = 0;
    for (size_t i = 1; i < ims.size(); ++i) {
      if (ims[i] - ims[i - 1] > widest) {
        widest = ims[i] - ims[i - 1];
        at = 0.5 * (ims[i - 1] + ims[i]);
      }
    }
    if (!(widest > 0)) break;
    if (!tr.Do(at)) return t;  // the bracket stands; failure says which run
    if (t.runs.back().outcome.collapsed) {
      t.runs.back().resurrection = true;
      t.resurrection = true;
    }
  }
  return t;
}

}  // namespace osc
