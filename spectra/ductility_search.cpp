#include "spectra/ductility_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/period_run.h"
#include "model/number_text.h"

namespace osc {

TrialBook::TrialBook(const InelasticCase& c, double periodS, const StopRequested& stop)
    : c_(c), periodS_(periodS), stop_(stop) {}

Trial TrialBook::Run(double eta, double stopAboveMu, double& uyMm) const {
  const ParamSet p = StrengthScaledParams(c_, periodS_, eta);
  const GroundRecord rec = NormaliseRecord(*c_.record, p.PeakDisp);
  uyMm = p.YieldDisp * 1000;
  CountdownPoll poll{[this](double) { return stop_ && stop_(); }};
  const PeriodPeaks pk = IntegratePeriod(
      p, c_.nonlinear, rec, nullptr, poll, [](size_t) {}, stopAboveMu * uyMm);
  return MakeTrial(eta, pk, uyMm);
}

Trial TrialBook::Get(double eta, double stopAboveMu) {
  if (const Trial* t = Ready(eta, stopAboveMu)) return *t;
  if (replaying_ && !Failed(eta, stopAboveMu)) throw NeedTrial{eta, stopAboveMu};
  double uyMm;
  const Trial t = Run(eta, stopAboveMu, uyMm);
  if (replaying_) known_.push_back({t, stopAboveMu, uyMm});
  return t;
}

void TrialBook::Want(std::vector<std::pair<double, double>> etaAndStopMu) {
  if (replaying_) wanted_ = std::move(etaAndStopMu);
}

void TrialBook::Add(double eta, double stopAboveMu, const PeriodPeaks& peaks, double uyMm) {
  known_.push_back({MakeTrial(eta, peaks, uyMm), stopAboveMu, uyMm});
}

void TrialBook::MarkFailed(double eta, double stopAboveMu) {
  failed_.emplace_back(eta, stopAboveMu);
}

Trial TrialBook::MakeTrial(double eta, const PeriodPeaks& pk, double uyMm) {
  Trial t;
  t.eta = eta;
  t.umMm = pk.disp;
  t.saG = pk.acc;
  t.mu = pk.disp / uyMm;
  t.complete = pk.complete;
  return t;
}

namespace {

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// A run with another limit is the asked run's when both stopped at the same
// limit, or when it ran to the end without its peak passing the asked limit
// (then the asked run never stopped either).
const Trial* TrialBook::Ready(double eta, double stopAboveMu) const {
  for (const Known& a : known_) {
    if (!Same(a.trial.eta, eta)) continue;
    if (Same(a.stopAboveMu, stopAboveMu)) return &a.trial;
    if (a.trial.complete && a.trial.umMm <= stopAboveMu * a.uyMm) return &a.trial;
  }
  return nullptr;
}

bool TrialBook::Failed(double eta, double stopAboveMu) const {
  for (const auto& [e, s] : failed_)
    if (Same(e, eta) && Same(s, stopAboveMu)) return true;
  return false;
}

namespace {

struct Bracket {
  Trial reached;  // demand >= target
  Trial below;    // demand < target (a complete run)
  bool found = false;
};

std::string Num(double x) { return FormatNumber(x); }

}  // namespace

std::vector<DuctilityResult> SearchDuctility(const InelasticCase& c, double elasticSdM,
                                             const std::vector<double>& targets,
                                             const DuctilitySearch& rules, TrialBook& runner,
                                             int lanes) {
  std::vector<DuctilityResult> out(targets.size());
  std::vector<Bracket> brackets(targets.size());
  const std::size_t W = static_cast<std::size_t>(std::max(1, lanes));

  const double fe = c.base.Stiffness * elasticSdM;  // MN
  const double eta0 = std::clamp(fe / c.base.PeakResistance, rules.etaMin, rules.etaMax);
  if (!(fe > 0) || !std::isfinite(fe)) {
    for (auto& r : out) r.status = "the elastic oscillator does not move: no strength to find";
    return out;
  }

  const auto fail = [&](size_t k, const std::string& why) {
    out[k].converged = false;
    out[k].status = why;
    brackets[k].found = false;
  };
  std::vector<char> open(targets.size(), 1);  // not yet given up

  try {
    // The elastic strength first: which targets lie below it, which above.
    // Beside it, in the other lanes, the first steps of the downward scan,
    // which most targets take.
    if (!targets.empty()) {
      const double maxTarget = *std::max_element(targets.begin(), targets.end());
      std::vector<std::pair<double, double>> guess = {{eta0, HUGE_VAL}};
      for (double e = eta0 * rules.scanStep; guess.size() < W && e >= rules.etaMin;
           e *= rules.scanStep)
        guess.emplace_back(e, maxTarget);
      runner.Want(guess);
    }
    const Trial first = runner.Get(eta0, HUGE_VAL);
    std::vector<char> upward(targets.size(), 0);
    for (size_t k = 0; k < targets.size(); ++k) {
      out[k].trials = 1;
      upward[k] = first.mu >= targets[k];
    }

    // Downward scan, shared by the targets the elastic strength does not
    // reach; a run stops once its demand is above every such target.
    {
      Trial prev = first;
      std::vector<char> down(targets.size());
      for (size_t k = 0; k < targets.size(); ++k) down[k] = !upward[k];
      auto openDown = [&] {
        double m = 0;
        for (size_t k = 0; k < targets.size(); ++k)
          if (down[k]) m = std::max(m, targets[k]);
        return m;
      };
      for (double eta = eta0; openDown() > 0;) {
        eta *= rules.scanStep;
        if (eta < rules.etaMin) {
          for (size_t k = 0; k < targets.size(); ++k) {
            if (!down[k]) continue;
            fail(k, "no strength down to " + Num(rules.etaMin) +
                        " x the entered strength reaches a ductility of " + Num(targets[k]) +
                        " (demand " + Num(prev.mu) + " at the weakest)");
            down[k] = 0;
            open[k] = 0;
          }
          break;
        }
        if (!runner.Has(eta, openDown())) {
          // This step and the next ones, in the lanes.
          std::vector<std::pair<double, double>> guess;
          for (double e = eta; guess.size() < W && e >= rules.etaMin; e *= rules.scanStep)
            guess.emplace_back(e, openDown());
          runner.Want(guess);
        }
        const Trial t = runner.Get(eta, openDown());
        for (size_t k = 0; k < targets.size(); ++k) {
          if (!down[k]) continue;
          ++out[k].trials;
          if (t.mu >= targets[k]) {
            brackets[k] = {t, prev, true};
            down[k] = 0;
          }
        }
        prev = t;
      }
    }

    // Upward scan for the targets the elastic strength already reaches.
    {
      Trial prev = first;
      std::vector<char> up = upward;
      for (double eta = eta0; std::find(up.begin(), up.end(), 1) != up.end();) {
        eta /= rules.scanStep;
        if (eta > rules.etaMax) {
          for (size_t k = 0; k < targets.size(); ++k) {
            if (!up[k]) continue;
            fail(k, "even " + Num(rules.etaMax) +
                        " x the entered strength has a ductility demand above " + Num(targets[k]));
            up[k] = 0;
            open[k] = 0;
          }
          break;
        }
        if (!runner.Has(eta, HUGE_VAL)) {
          std::vector<std::pair<double, double>> guess;
          for (double e = eta; guess.size() < W && e <= rules.etaMax; e /= rules.scanStep)
            guess.emplace_back(e, HUGE_VAL);
          runner.Want(guess);
        }
        const Trial t = runner.Get(eta, HUGE_VAL);
        for (size_t k = 0; k < targets.size(); ++k) {
          if (!up[k]) continue;
          ++out[k].trials;
          if (t.mu < targets[k]) {
            brackets[k] = {prev, t, true};
            up[k] = 0;
          }
        }
        prev = t;
      }
    }

    // The bisection trials ahead of target k's bracket [lo, hi] and of the
    // later targets' brackets, to fill the lanes: each bracket's path is
    // followed through the trials already run to its first unknown midpoint,
    // and the lanes are shared among those points as subtrees of both
    // outcomes, a level at a time.
    const auto bisectionGuesses = [&](size_t k, double lo, double hi) {
      struct Frontier {
        double a, b, accept;
        int depth = 0;
      };
      std::vector<Frontier> fronts;
      for (size_t j = k; j < targets.size(); ++j) {
        if (!open[j] || !brackets[j].found) continue;
        const double accept = targets[j] * (1 + rules.muTolerance);
        double a = j == k ? lo : brackets[j].reached.eta;
        double b = j == k ? hi : brackets[j].below.eta;
        while (b - a > rules.etaTolerance * a) {
          const double m = 0.5 * (a + b);
          const Trial* t = runner.Peek(m, accept);
          if (!t) break;
          (t->mu >= targets[j] ? a : b) = m;
        }
        if (b - a > rules.etaTolerance * a) fronts.push_back({a, b, accept});
      }
      const std::size_t lanes = W;
      std::size_t used = 0;
      for (bool grown = true; grown;) {
        grown = false;
        for (Frontier& f : fronts) {
          const std::size_t more = std::size_t{1} << f.depth;
          if (f.depth < 20 && used + more <= lanes) {
            used += more;
            ++f.depth;
            grown = true;
          }
        }
      }
      std::vector<std::pair<double, double>> guess;
      std::function<void(double, double, double, int)> tree = [&](double a, double b, double accept,
                                                                  int depth) {
        if (depth == 0 || !(b - a > rules.etaTolerance * a)) return;
        const double m = 0.5 * (a + b);
        if (!runner.Has(m, accept)) guess.emplace_back(m, accept);
        tree(m, b, accept, depth - 1);  // the midpoint reaches the target
        tree(a, m, accept, depth - 1);  // it does not
      };
      for (const Frontier& f : fronts) tree(f.a, f.b, f.accept, f.depth);
      return guess;
    };

    // Bisection of each bracket until it is narrower than etaTolerance.
    for (size_t k = 0; k < targets.size(); ++k) {
      if (!open[k] || !brackets[k].found) continue;
      const double target = targets[k];
      const double accept = target * (1 + rules.muTolerance);
      Trial lo = brackets[k].reached, hi = brackets[k].below;
      while (hi.eta - lo.eta > rules.etaTolerance * lo.eta) {
        const double midEta = 0.5 * (lo.eta + hi.eta);
        if (W > 1 && !runner.Has(midEta, accept)) runner.Want(bisectionGuesses(k, lo.eta, hi.eta));
        const Trial mid = runner.Get(midEta, accept);
        ++out[k].trials;
        (mid.mu >= target ? lo : hi) = mid;
      }
      // The strongest of the two that is within the tolerance.
      const Trial* pick = nullptr;
      if (hi.mu >= target * (1 - rules.muTolerance)) {
        pick = &hi;
      } else if (lo.complete && lo.mu <= accept) {
        pick = &lo;
      }
      DuctilityResult& r = out[k];
      if (pick) {
        r.eta = pick->eta;
        r.umMm = pick->umMm;
        r.mu = pick->mu;
        r.saG = pick->saG;
        r.converged = true;
        r.status = "converged";
      } else {
        // The demand jumps across the target: report the weakest bracket
        // end's own numbers, from a complete run.
        const Trial shown = lo.complete ? lo : runner.Get(lo.eta, HUGE_VAL);
        if (!lo.complete) ++r.trials;
        r.eta = shown.eta;
        r.umMm = shown.umMm;
        r.mu = shown.mu;
        r.saG = shown.saG;
        r.converged = false;
        r.status = "the ductility demand jumps from " + Num(hi.mu) + " to " + Num(shown.mu) +
                   " within 0.1 % of the strength";
      }
    }
  } catch (const Error& e) {
    if (e.kind() == Error::Kind::Cancelled) throw;
    for (size_t k = 0; k < targets.size(); ++k) {
      if (out[k].converged) continue;
      fail(k, std::string("the oscillator failed: ") + e.what());
    }
  }
  return out;
}

}  // namespace osc
