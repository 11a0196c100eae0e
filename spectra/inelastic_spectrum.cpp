#include "spectra/inelastic_spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/modes.h"
#include "engine/oscillator.h"
#include "engine/period_run.h"
#include "engine/sweep_kernel.h"
#include "model/number_text.h"

namespace osc {

namespace {

// The narrowest kernel width of at most `width` lanes that holds n runs: a
// vector of 8 costs about twice one of 4.
int LanesFor(int n, int width) {
  int w = 2;
  while (w < n && w < width) w *= 2;
  return std::min(w, width);
}

auto PollOf(const StopRequested& stop) {
  return CountdownPoll{[&stop](double) { return stop && stop(); }};
}

}  // namespace

InelasticCase MakeInelasticCase(const ParamSet& entered, bool nonlinear, double dampingPct,
                                const RawRecord& scaledRecord) {
  InelasticCase c;
  c.base = entered;
  c.base.DampingRatio = dampingPct;
  DeriveParams(c.base);
  if (!nonlinear) c.base.Kappa = 0.001;
  c.base.YieldRatio = ComputeYieldRatio(c.base);
  c.nonlinear = nonlinear;
  c.record = &scaledRecord;
  return c;
}

FixedStrengthPeaks FixedStrengthResponse(const InelasticCase& c, const GroundRecord& normalised,
                                         double periodS, const StopRequested& stop) {
  const ParamSet p = PeriodParams(c.base, periodS);
  auto poll = PollOf(stop);
  const PeriodPeaks pk = IntegratePeriod(p, c.nonlinear, normalised, nullptr, poll, [](size_t) {});
  FixedStrengthPeaks out;
  out.sdMm = pk.disp;
  out.saG = pk.acc;
  out.ductility = pk.disp / (p.YieldDisp * 1000);
  return out;
}

std::vector<FixedStrengthOutcome> FixedStrengthResponses(const InelasticCase& c,
                                                         const GroundRecord& normalised,
                                                         const double* periodsS, std::size_t n,
                                                         int width, const StopRequested& stop) {
  std::vector<FixedStrengthOutcome> out(n);
  const auto scalar = [&](std::size_t j) {
    try {
      out[j].peaks = FixedStrengthResponse(c, normalised, periodsS[j], stop);
    } catch (const Error& e) {
      if (e.kind() == Error::Kind::Cancelled) throw;
      out[j].error = std::current_exception();
    } catch (...) {
      out[j].error = std::current_exception();
    }
  };
  const std::function<bool()> poll = [&stop] { return stop && stop(); };
  for (std::size_t first = 0; first < n; first += static_cast<std::size_t>(width)) {
    const int m = static_cast<int>(std::min<std::size_t>(width, n - first));
    std::vector<ParamSet> ps;
    if (m > 1) {
      // A period whose parameters cannot be derived sends the group to the
      // one-by-one path, which reports that period's error in its place.
      try {
        for (int l = 0; l < m; ++l) ps.push_back(PeriodParams(c.base, periodsS[first + l]));
      } catch (const Error&) {
        ps.clear();
      }
    }
    if (ps.empty()) {
      for (int l = 0; l < m; ++l) scalar(first + l);
      continue;
    }
    LaneOutcome lanes[8];
    IntegrateLanes(LanesFor(m, width), ps.data(), m, c.nonlinear, normalised, poll, {}, lanes);
    for (int l = 0; l < m; ++l) {
      if (!lanes[l].ok) {
        scalar(first + l);
        continue;
      }
      FixedStrengthPeaks& f = out[first + l].peaks;
      f.sdMm = lanes[l].peaks.disp;
      f.saG = lanes[l].peaks.acc;
      f.ductility = lanes[l].peaks.disp / (ps[l].YieldDisp * 1000);
    }
  }
  return out;
}

ParamSet StrengthScaledParams(const InelasticCase& c, double periodS, double eta) {
  ParamSet p = c.base;
  p.PeakResistance *= eta;
  p.PeakDisp *= eta;
  p.YieldDisp *= eta;
  p.MassKg = SweepMass(p.Stiffness, periodS);
  DeriveParams(p);
  if (!c.nonlinear) p.Kappa = 0.001;
  p.YieldRatio = ComputeYieldRatio(p);
  return p;
}

namespace {

// One run of the oscillator at strength eta; may stop once the demand is
// certainly above `stopAboveMu` (then `mu` is only a lower bound).
struct Trial {
  double eta = 0;
  double umMm = 0, saG = 0, mu = 0;
  bool complete = true;
};

class TrialRunner {
 public:
  TrialRunner(const InelasticCase& c, double periodS, const StopRequested& stop, int width)
      : c_(c), periodS_(periodS), stop_(stop), width_(width) {}

  Trial Run(double eta, double stopAboveMu) {
    const ParamSet p = StrengthScaledParams(c_, periodS_, eta);
    const GroundRecord rec = NormaliseRecord(*c_.record, p.PeakDisp);
    const double uyMm = p.YieldDisp * 1000;
    auto poll = PollOf(stop_);
    const PeriodPeaks pk = IntegratePeriod(
        p, c_.nonlinear, rec, nullptr, poll, [](size_t) {}, stopAboveMu * uyMm);
    return MakeTrial(eta, pk, uyMm);
  }

  // The trial Run(eta, stopAboveMu) gives: a trial computed ahead in the
  // lanes when it is that run's, bit for bit, else the run itself (which
  // throws the run's error where the search asks for it).
  Trial Get(double eta, double stopAboveMu) {
    if (const Trial* t = Ready(eta, stopAboveMu)) return *t;
    return Run(eta, stopAboveMu);
  }

  bool Has(double eta, double stopAboveMu) const { return Ready(eta, stopAboveMu) != nullptr; }
  const Trial* Peek(double eta, double stopAboveMu) const { return Ready(eta, stopAboveMu); }

  // Runs, together in the kernel's lanes, trials the search will ask for
  // (or may: a guess that is not asked for costs only its lane). Nothing
  // with one lane. Lanes that fail leave no trial, so that the search reruns
  // them alone and meets their error in its own order; only "cancelled" is
  // thrown.
  void Prefetch(const std::vector<std::pair<double, double>>& etaAndStopMu) {
    if (width_ < 2 || etaAndStopMu.empty()) return;
    const int n = static_cast<int>(std::min<std::size_t>(width_, etaAndStopMu.size()));
    std::vector<ParamSet> ps;
    std::vector<GroundRecord> recs;
    ps.reserve(n);
    recs.reserve(n);
    double stops[8];
    const GroundRecord* recPtrs[8];
    try {
      for (int l = 0; l < n; ++l) {
        ps.push_back(StrengthScaledParams(c_, periodS_, etaAndStopMu[l].first));
        recs.push_back(NormaliseRecord(*c_.record, ps.back().PeakDisp));
        stops[l] = etaAndStopMu[l].second * (ps.back().YieldDisp * 1000);
      }
    } catch (const Error&) {
      return;  // the search's own run reports it
    }
    for (int l = 0; l < n; ++l) recPtrs[l] = &recs[l];
    LaneOutcome out[8];
    const std::function<bool()> poll = [this] { return stop_ && stop_(); };
    IntegrateLanes(LanesFor(n, width_), ps.data(), n, c_.nonlinear, recPtrs, poll, {}, out, stops);
    for (int l = 0; l < n; ++l) {
      if (!out[l].ok) continue;
      ahead_.push_back({MakeTrial(etaAndStopMu[l].first, out[l].peaks, ps[l].YieldDisp * 1000),
                        etaAndStopMu[l].second, ps[l].YieldDisp * 1000});
    }
  }

  int width() const { return width_; }

 private:
  struct Ahead {
    Trial trial;
    double stopAboveMu;
    double uyMm;
  };

  static Trial MakeTrial(double eta, const PeriodPeaks& pk, double uyMm) {
    Trial t;
    t.eta = eta;
    t.umMm = pk.disp;
    t.saG = pk.acc;
    t.mu = pk.disp / uyMm;
    t.complete = pk.complete;
    return t;
  }

  // A trial run with another limit is the asked run's when both stopped at
  // the same limit, or when it ran to the end without its peak passing the
  // asked limit (then the asked run never stopped either).
  const Trial* Ready(double eta, double stopAboveMu) const {
    for (const Ahead& a : ahead_) {
      if (std::memcmp(&a.trial.eta, &eta, sizeof eta) != 0) continue;
      if (std::memcmp(&a.stopAboveMu, &stopAboveMu, sizeof eta) == 0) return &a.trial;
      if (a.trial.complete && a.trial.umMm <= stopAboveMu * a.uyMm) return &a.trial;
    }
    return nullptr;
  }

  const InelasticCase& c_;
  double periodS_;
  const StopRequested& stop_;
  int width_;
  std::vector<Ahead> ahead_;
};

struct Bracket {
  Trial reached;  // demand >= target
  Trial below;    // demand < target (a complete run)
  bool found = false;
};

std::string Num(double x) { return FormatNumber(x); }

}  // namespace

std::vector<DuctilityResult> ConstantDuctility(const InelasticCase& c, double periodS,
                                               double elasticSdM,
                                               const std::vector<double>& targets,
                                               const DuctilitySearch& rules,
                                               const StopRequested& stop, int kernelWidth) {
  std::vector<DuctilityResult> out(targets.size());
  std::vector<Bracket> brackets(targets.size());
  TrialRunner runner(c, periodS, stop, kernelWidth);
  const std::size_t W = static_cast<std::size_t>(std::max(1, kernelWidth));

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
      runner.Prefetch(guess);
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
          runner.Prefetch(guess);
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
          runner.Prefetch(guess);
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
      // At most 4 lanes: a level of one more bracket in 4 lanes costs less
      // than a deeper subtree, whose other half is wasted, in 8.
      const std::size_t lanes = std::min<std::size_t>(W, 4);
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
        if (W > 1 && !runner.Has(midEta, accept))
          runner.Prefetch(bisectionGuesses(k, lo.eta, hi.eta));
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
