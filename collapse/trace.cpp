#include "collapse/trace.h"

#include <algorithm>

namespace osc {

// Hunt: IM_1 = imStart, IM_{k+1} = IM_k + imStep + k x stepGrowth, each
// clamped to imMax; it ends at the first collapse, at imMax or when the runs
// are spent (censored).
TraceState::TraceState(const TraceRules& rules) : rules_(rules), im_(rules.imStart) { NextHunt(); }

void TraceState::NextHunt() {
  if (RunsLeft()) {
    waiting_ = std::min(im_, rules_.imMax);
    return;
  }
  t_.end = TraceEnd::Censored;
  t_.imHighest = lo_;
  End();
}

// Bisection of (lo, hi] until hi - lo <= tolerance x hi.
void TraceState::NextBisection() {
  if (RunsLeft() && hi_ - lo_ > rules_.tolerance * hi_) {
    waiting_ = 0.5 * (lo_ + hi_);
    return;
  }
  t_.end = TraceEnd::Collapsed;
  t_.imCollapse = hi_;
  t_.imNonCollapse = lo_;
  phase_ = Phase::Fill;
  NextFill();
}

// Fill: the midpoint of the widest gap between 0 and the IMs run up to lo
// (the lowest gap on a tie). A collapse there is a resurrection: the
// capacity keeps the bracket found going up.
void TraceState::NextFill() {
  if (!RunsLeft() || !(lo_ > 0)) return End();
  std::vector<double> ims{0.0};
  for (const TraceRun& r : t_.runs)
    if (r.im <= lo_) ims.push_back(r.im);
  std::sort(ims.begin(), ims.end());
  double widest = 0, at = 0;
  for (size_t i = 1; i < ims.size(); ++i) {
    if (ims[i] - ims[i - 1] > widest) {
      widest = ims[i] - ims[i - 1];
      at = 0.5 * (ims[i - 1] + ims[i]);
    }
  }
  if (!(widest > 0)) return End();
  waiting_ = at;
}

void TraceState::Give(const RunOutcome& outcome) {
  if (!waiting_) return;
  const double at = *waiting_;
  TraceRun r;
  r.im = at;
  r.outcome = outcome;
  t_.runs.push_back(r);
  if (outcome.failed) {
    t_.failure = "run " + std::to_string(t_.runs.size()) + " failed: " + outcome.message;
    // A failed hunt or bisection run leaves no capacity; a failed fill run
    // leaves the bracket found.
    if (phase_ != Phase::Fill) t_.end = TraceEnd::Failed;
    return End();
  }
  switch (phase_) {
    case Phase::Hunt:
      if (outcome.collapsed) {
        hi_ = at;
        phase_ = Phase::Bisect;
        return NextBisection();
      }
      lo_ = at;
      if (at >= rules_.imMax) {
        t_.end = TraceEnd::Censored;
        t_.imHighest = lo_;
        return End();
      }
      im_ = at + (rules_.imStep + static_cast<double>(k_) * rules_.stepGrowth);
      ++k_;
      return NextHunt();
    case Phase::Bisect:
      if (outcome.collapsed) hi_ = at;
      else lo_ = at;
      return NextBisection();
    case Phase::Fill:
      if (outcome.collapsed) {
        t_.runs.back().resurrection = true;
        t_.resurrection = true;
      }
      return NextFill();
    case Phase::Ended: return;
  }
}

std::vector<double> TraceState::Ahead() const {
  std::vector<double> ims;
  if (!waiting_) return ims;
  for (const bool collapsed : {false, true}) {
    TraceState next = *this;
    RunOutcome o;
    o.collapsed = collapsed;
    next.Give(o);
    if (next.waiting_ && (ims.empty() || ims.front() != *next.waiting_))
      ims.push_back(*next.waiting_);
  }
  return ims;
}

RecordTrace TraceRecord(const TraceRules& rules, const std::function<RunOutcome(double)>& run) {
  TraceState s(rules);
  while (const std::optional<double> im = s.Waiting()) s.Give(run(*im));
  return s.Take();
}

}  // namespace osc
