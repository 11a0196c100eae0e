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
      p, c.nonlinear, rec, nullptr, poll, [](size_t) {}, r.stopAboveMu * run.uyMm);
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
      brackets_(targets.size()) {
  Start(elasticSdM);
}

// The elastic strength first: eta0 = Stiffness x SD / Peak Resistance, the
// strength at which the elastic demand just reaches the entered peak.
void DuctilitySearch::Start(double elasticSdM) {
  const double fe = c_.base.Stiffness * elasticSdM;  // MN
  eta0_ = std::clamp(fe / c_.base.PeakResistance, rules_.etaMin, rules_.etaMax);
  if (!(fe > 0) || !std::isfinite(fe)) {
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
    for (double e = eta0_ * rules_.scanStep; ahead_.size() < lanes_ && e >= rules_.etaMin;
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
      for (std::size_t k = 0; k < targets_.size(); ++k) {
        out_[k].trials = 1;
        reached_[k] = t.mu >= targets_[k];
      }
      StartScan(true);
      return;
    case Phase::Scan: TakeScanTrial(t); return;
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
      StartTarget(0);
    }
    return;
  }
  if (scan_.downward) {
    scan_.eta *= rules_.scanStep;
  } else {
    scan_.eta /= rules_.scanStep;
  }
  const bool beyond = scan_.downward ? scan_.eta < rules_.etaMin : scan_.eta > rules_.etaMax;
  if (beyond) {
    for (std::size_t k = 0; k < targets_.size(); ++k) {
      if (!scan_.active[k]) continue;
      out_[k].converged = false;
      out_[k].status =
          scan_.downward
              ? "no strength down to " + Num(rules_.etaMin) +
                    " x the entered strength reaches a ductility of " + Num(targets_[k]) +
                    " (demand " + Num(scan_.prev.mu) + " at the weakest)"
              : "even " + Num(rules_.etaMax) +
                    " x the entered strength has a ductility demand above " + Num(targets_[k]);
      brackets_[k].found = false;
      scan_.active[k] = 0;
      open_[k] = 0;
    }
    if (scan_.downward) {
      StartScan(false);
    } else {
      StartTarget(0);
    }
    return;
  }
  Need(scan_.eta, ScanLimit());
  if (lanes_ > 1 && !book_.Has(need_)) ahead_ = ScanAhead();
}

void DuctilitySearch::TakeScanTrial(const Trial& t) {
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

// ---- Bisection -------------------------------------------------------------

void DuctilitySearch::StartTarget(std::size_t k) {
  while (k < targets_.size() && !(open_[k] && brackets_[k].found)) ++k;
  if (k == targets_.size()) {
    ahead_.clear();
    phase_ = Phase::Done;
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
    r.converged = true;
    r.status = "converged";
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
  r.status = "the ductility demand jumps from " + Num(hi_.mu) + " to " + Num(shown.mu) +
             " within " + Num(rules_.etaTolerance * 100) + " % of the strength";
  StartTarget(k_ + 1);
}

}  // namespace osc
