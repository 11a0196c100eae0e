#include "spectra/ductility_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/error.h"
#include "model/number_text.h"

namespace osc {

namespace {

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

Trial TrialOf(double eta, const TrialRun& run) {
  Trial t;
  t.eta = eta;
  t.umMm = run.peaks.disp;
  t.saG = run.peaks.acc;
  t.mu = run.peaks.disp / run.uyMm;
  t.complete = run.peaks.complete;
  return t;
}

std::string Num(double x) { return FormatNumber(x); }

}  // namespace

TrialRun RunTrialAlone(const InelasticCase& c, double periodS, const TrialRequest& r,
                       const StopRequested& stop) {
  const ParamSet p = StrengthScaledParams(c, periodS, r.eta);
  const GroundRecord rec = NormaliseRecord(*c.record, p.PeakDisp);
  TrialRun run;
  run.uyMm = p.YieldDisp * 1000;
  CountdownPoll poll{[&stop](double) { return stop && stop(); }};
  run.peaks = IntegratePeriod(
      p, c.nonlinear, rec, nullptr, poll, [](size_t) {}, r.stopAboveMu * run.uyMm, c.peaks);
  return run;
}

void TrialBook::Add(const TrialRequest& r, const TrialRun& run) {
  known_.push_back({TrialOf(r.eta, run), r.stopAboveMu, run.uyMm});
}

const Trial* TrialBook::Find(const TrialRequest& r) const {
  for (const Known& a : known_) {
    if (!Same(a.trial.eta, r.eta)) continue;
    if (Same(a.stopAboveMu, r.stopAboveMu)) return &a.trial;
    if (a.trial.complete && a.trial.umMm <= r.stopAboveMu * a.uyMm) return &a.trial;
  }
  return nullptr;
}

DuctilitySearch::DuctilitySearch(const InelasticCase& c, double periodS, double elasticSdM,
                                 const std::vector<double>& targets, const DuctilityRules& rules,
                                 int lanes)
    : c_(c),
      periodS_(periodS),
      targets_(targets),
      rules_(rules),
      lanes_(static_cast<std::size_t>(std::max(1, lanes))),
      out_(targets.size()),
      reached_(targets.size(), 0),
      open_(targets.size(), 1),
      brackets_(targets.size()),
      nonmonotonic_(targets.size(), 0),
      refined_(targets.size(), 0) {
  Start(elasticSdM);
}

// The elastic strength first: eta0 = Stiffness x SD / Peak Resistance, the
// strength at which the elastic demand just reaches the entered peak. The
// range searched is relative to it, so that it holds the answer at every
// period whatever strength was entered.
void DuctilitySearch::Start(double elasticSdM) {
  const double fe = c_.base.Stiffness * elasticSdM;  // MN
  eta0_ = fe / c_.base.PeakResistance;
  etaLow_ = eta0_ * rules_.etaMin;
  etaHigh_ = eta0_ * rules_.etaMax;
  if (!(fe > 0) || !std::isfinite(fe) || !(eta0_ > 0) || !std::isfinite(eta0_)) {
    for (auto& r : out_) r.status = "the elastic oscillator does not move: no strength to find";
    phase_ = Phase::Done;
    return;
  }
  if (targets_.empty()) {
    phase_ = Phase::Done;
    return;
  }
  phase_ = Phase::Elastic;
  need_ = {eta0_, HUGE_VAL};
  if (lanes_ > 1) {
    // Beside it, the first steps of the downward scan, which most targets
    // take, stopped above the highest target.
    const double maxTarget = *std::max_element(targets_.begin(), targets_.end());
    ahead_ = {need_};
    for (double e = eta0_ * rules_.scanStep; ahead_.size() < lanes_ && e >= etaLow_;
         e *= rules_.scanStep)
      ahead_.push_back({e, maxTarget});
  }
  Advance();
}

void DuctilitySearch::Need(double eta, double stopAboveMu) { need_ = {eta, stopAboveMu}; }

void DuctilitySearch::Give(const TrialRequest& r, const TrialRun& run) {
  book_.Add(r, run);
  Advance();
}

void DuctilitySearch::Advance() {
  while (phase_ != Phase::Done) {
    const Trial* t = book_.Find(need_);
    if (!t) return;
    const Trial trial = *t;  // Take may add to the book
    Take(trial);
  }
}

void DuctilitySearch::Take(const Trial& t) {
  switch (phase_) {
    case Phase::Elastic:
      elastic_ = t;
      scanned_.push_back(t);
      for (std::size_t k = 0; k < targets_.size(); ++k) {
        out_[k].trials = 1;
        reached_[k] = t.mu >= targets_[k];
      }
      StartScan(true);
      return;
    case Phase::Scan: TakeScanTrial(t); return;
    case Phase::Refine: TakeRefineTrial(t); return;
    case Phase::Bisection: TakeBisectionTrial(t); return;
    case Phase::Shown: TakeShownTrial(t); return;
    case Phase::Done: return;
  }
}

void DuctilitySearch::Fail(const std::string& message) {
  for (std::size_t k = 0; k < targets_.size(); ++k) {
    if (out_[k].converged) continue;
    out_[k].converged = false;
    out_[k].status = "the oscillator failed: " + message;
  }
  ahead_.clear();
  phase_ = Phase::Done;
}

// ---- Scan ------------------------------------------------------------------

void DuctilitySearch::StartScan(bool downward) {
  phase_ = Phase::Scan;
  scan_.downward = downward;
  scan_.eta = eta0_;
  scan_.prev = elastic_;
  scan_.active.assign(targets_.size(), 0);
  for (std::size_t k = 0; k < targets_.size(); ++k)
    scan_.active[k] = downward ? !reached_[k] : reached_[k];
  ScanStep();
}

// Downward, a run stops once its demand is above every target still
// scanning (0 when none is); upward, runs go to the end.
double DuctilitySearch::ScanLimit() const {
  if (!scan_.downward) return HUGE_VAL;
  double m = 0;
  for (std::size_t k = 0; k < targets_.size(); ++k)
    if (scan_.active[k]) m = std::max(m, targets_[k]);
  return m;
}

void DuctilitySearch::ScanStep() {
  const bool any =
      scan_.downward ? ScanLimit() > 0
                     : std::find(scan_.active.begin(), scan_.active.end(), 1) != scan_.active.end();
  if (!any) {
    if (scan_.downward) {
      StartScan(false);
    } else {
      FinishScans();
    }
    return;
  }
  if (scan_.downward) {
    scan_.eta *= rules_.scanStep;
  } else {
    scan_.eta /= rules_.scanStep;
  }
  const bool beyond = scan_.downward ? scan_.eta < etaLow_ : scan_.eta > etaHigh_;
  if (beyond) {
    for (std::size_t k = 0; k < targets_.size(); ++k) {
      if (!scan_.active[k]) continue;
      out_[k].converged = false;
      out_[k].status =
          scan_.downward
              ? "no strength down to " + Num(rules_.etaMin) +
                    " x the elastic strength reaches a ductility of " + Num(targets_[k]) +
                    " (demand " + Num(scan_.prev.mu) + " at the weakest)"
              : "even " + Num(rules_.etaMax) +
                    " x the elastic strength has a ductility demand above " + Num(targets_[k]);
      brackets_[k].found = false;
      scan_.active[k] = 0;
      open_[k] = 0;
    }
    if (scan_.downward) {
      StartScan(false);
    } else {
      FinishScans();
    }
    return;
  }
  Need(scan_.eta, ScanLimit());
  if (lanes_ > 1 && !book_.Has(need_)) ahead_ = ScanAhead();
}

void DuctilitySearch::TakeScanTrial(const Trial& t) {
  scanned_.push_back(t);
  for (std::size_t k = 0; k < targets_.size(); ++k) {
    if (!scan_.active[k]) continue;
    ++out_[k].trials;
    const bool bracketed = scan_.downward ? t.mu >= targets_[k] : t.mu < targets_[k];
    if (bracketed) {
      brackets_[k] = scan_.downward ? Bracket{t, scan_.prev, true} : Bracket{scan_.prev, t, true};
      scan_.active[k] = 0;
    }
  }
  scan_.prev = t;
  ScanStep();
}

// ---- Non-monotonic demand ---------------------------------------------------

void DuctilitySearch::FinishScans() {
  for (std::size_t k = 0; k < targets_.size(); ++k)
    nonmonotonic_[k] = open_[k] && brackets_[k].found && SawNonmonotonic(k);
  StartTarget(0);
}

// Demand grows as strength falls. Seen from the strongest scanned strength
// down: a fall of the demand at a step no weaker than the bracket (a complete
// run below a stronger one), or the demand on both sides of the target more
// than once over the whole scan. A stopped run's demand is a lower bound: it
// shows a crossing only when it reaches the target, and never a fall.
bool DuctilitySearch::SawNonmonotonic(std::size_t k) const {
  std::vector<Trial> seen = scanned_;
  std::sort(seen.begin(), seen.end(), [](const Trial& a, const Trial& b) { return a.eta > b.eta; });
  const double target = targets_[k];
  const double weakest = brackets_[k].reached.eta;
  int sides = 0;
  int last = -1;  // 1: reaches the target, 0: below it
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const Trial& t = seen[i];
    if (i > 0 && t.eta >= weakest && t.complete && t.mu < seen[i - 1].mu) return true;
    const int side = t.mu >= target ? 1 : (t.complete ? 0 : -1);
    if (side < 0 || side == last) continue;
    if (last >= 0) ++sides;
    last = side;
  }
  return sides > 1;
}

// ---- Refinement ------------------------------------------------------------

void DuctilitySearch::StartRefine(std::size_t k) {
  phase_ = Phase::Refine;
  k_ = k;
  refined_[k] = 1;
  std::vector<Trial> seen = scanned_;
  std::sort(seen.begin(), seen.end(), [](const Trial& a, const Trial& b) { return a.eta > b.eta; });
  const double floor = brackets_[k].below.eta;
  std::vector<Segment> segs;
  // Just above the bracket: up to the next scanned strength, or one scan
  // step when none was scanned there.
  double top = floor / rules_.scanStep;
  for (const Trial& t : seen)
    if (t.eta > floor) top = std::min(top, t.eta);
  segs.push_back({floor, std::min(top, etaHigh_)});
  // Around each peak of the demand at or above the bracket's strong end.
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
    const Trial& w = seen[i + 1];
    if (w.eta < floor || !w.complete || !(w.mu < seen[i].mu)) continue;
    segs.push_back({w.eta, seen[i].eta});
    if (i > 0) segs.push_back({seen[i].eta, seen[i - 1].eta});
  }
  std::sort(segs.begin(), segs.end(), [](const Segment& a, const Segment& b) {
    return a.hi > b.hi || (a.hi == b.hi && a.lo > b.lo);
  });
  refine_ = Refine{};
  for (const Segment& g : segs) {
    if (!(g.hi > g.lo)) continue;
    if (!refine_.segments.empty() && refine_.segments.back().hi == g.hi &&
        refine_.segments.back().lo == g.lo)
      continue;
    refine_.segments.push_back(g);
  }
  StartSegment();
}

// An interval's top is a scanned strength (its run known) or, just above
// the bracket with nothing scanned there, a strength to run.
void DuctilitySearch::StartSegment() {
  if (refine_.segment >= refine_.segments.size()) {
    StartTarget(k_);  // nothing stronger reaches the target: the bracket stands
    return;
  }
  const Segment& g = refine_.segments[refine_.segment];
  refine_.eta = g.hi;
  refine_.up = false;
  refine_.any = false;
  for (const Trial& t : scanned_) {
    if (t.eta == g.hi && t.complete && t.mu < targets_[k_]) {
      refine_.any = true;
      refine_.prev = t;
      RefineStep();
      return;
    }
  }
  Need(refine_.eta, targets_[k_] * (1 + rules_.muTolerance));
  if (lanes_ > 1 && !book_.Has(need_)) ahead_ = RefineAhead();
}

void DuctilitySearch::RefineStep() {
  if (refine_.up) {
    refine_.eta /= rules_.refineStep;
    if (refine_.eta > etaHigh_) {
      StartTarget(k_);
      return;
    }
  } else {
    refine_.eta *= rules_.refineStep;
    if (!(refine_.eta > refine_.segments[refine_.segment].lo)) {
      ++refine_.segment;
      StartSegment();
      return;
    }
  }
  Need(refine_.eta, targets_[k_] * (1 + rules_.muTolerance));
  if (lanes_ > 1 && !book_.Has(need_)) ahead_ = RefineAhead();
}

void DuctilitySearch::TakeRefineTrial(const Trial& t) {
  ++out_[k_].trials;
  const bool reached = t.mu >= targets_[k_];
  Bracket& b = brackets_[k_];
  if (refine_.up) {
    if (reached) {
      refine_.prev = t;
      RefineStep();
    } else {
      b = Bracket{refine_.prev, t, true};
      StartTarget(k_);
    }
    return;
  }
  if (reached && !refine_.any) {
    refine_.up = true;  // the top step reaches the target already
    refine_.prev = t;
    RefineStep();
    return;
  }
  if (reached) {
    b = Bracket{t, refine_.prev, true};
    StartTarget(k_);
    return;
  }
  refine_.any = true;
  refine_.prev = t;
  RefineStep();
}

// ---- Bisection -------------------------------------------------------------

void DuctilitySearch::StartTarget(std::size_t k) {
  while (k < targets_.size() && !(open_[k] && brackets_[k].found)) ++k;
  if (k == targets_.size()) {
    ahead_.clear();
    phase_ = Phase::Done;
    return;
  }
  // A scan as fine as the refinement has nothing to refine.
  if (nonmonotonic_[k] && !refined_[k] && rules_.scanStep < rules_.refineStep) {
    StartRefine(k);
    return;
  }
  phase_ = Phase::Bisection;
  k_ = k;
  lo_ = brackets_[k].reached;
  hi_ = brackets_[k].below;
  BisectionStep();
}

// Halves the bracket until it is narrower than etaTolerance of its strong end.
void DuctilitySearch::BisectionStep() {
  if (!(hi_.eta - lo_.eta > rules_.etaTolerance * lo_.eta)) {
    FinishTarget();
    return;
  }
  phase_ = Phase::Bisection;
  Need(0.5 * (lo_.eta + hi_.eta), targets_[k_] * (1 + rules_.muTolerance));
  if (lanes_ > 1 && !book_.Has(need_)) ahead_ = BisectionAhead();
}

void DuctilitySearch::TakeBisectionTrial(const Trial& t) {
  ++out_[k_].trials;
  (t.mu >= targets_[k_] ? lo_ : hi_) = t;
  BisectionStep();
}

// The strongest of the two ends that is within muTolerance of the target.
void DuctilitySearch::FinishTarget() {
  const double target = targets_[k_];
  const Trial* pick = nullptr;
  if (hi_.mu >= target * (1 - rules_.muTolerance)) {
    pick = &hi_;
  } else if (lo_.complete && lo_.mu <= target * (1 + rules_.muTolerance)) {
    pick = &lo_;
  }
  if (pick) {
    DuctilityResult& r = out_[k_];
    r.eta = pick->eta;
    r.umMm = pick->umMm;
    r.mu = pick->mu;
    r.saG = pick->saG;
    r.nonmonotonic = nonmonotonic_[k_] != 0;
    r.converged = !r.nonmonotonic || rules_.acceptNonmonotonic;
    r.status = r.nonmonotonic ? "converged-nonmonotonic" : "converged";
    StartTarget(k_ + 1);
    return;
  }
  // The demand jumps across the target: the row shows the weak end's own
  // numbers, from a complete run.
  if (lo_.complete) {
    TakeShownTrial(lo_);
    return;
  }
  phase_ = Phase::Shown;
  ahead_.clear();
  Need(lo_.eta, HUGE_VAL);
}

void DuctilitySearch::TakeShownTrial(const Trial& shown) {
  DuctilityResult& r = out_[k_];
  if (phase_ == Phase::Shown) ++r.trials;
  r.eta = shown.eta;
  r.umMm = shown.umMm;
  r.mu = shown.mu;
  r.saG = shown.saG;
  r.converged = false;
  r.nonmonotonic = nonmonotonic_[k_] != 0;
  r.status = "the ductility demand jumps from " + Num(hi_.mu) + " to " + Num(shown.mu) +
             " within " + Num(rules_.etaTolerance * 100) + " % of the strength";
  StartTarget(k_ + 1);
}

}  // namespace osc
