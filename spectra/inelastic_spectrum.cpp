#include "spectra/inelastic_spectrum.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/modes.h"
#include "engine/oscillator.h"
#include "engine/period_run.h"
#include "model/number_text.h"

namespace osc {

namespace {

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
  TrialRunner(const InelasticCase& c, double periodS, const StopRequested& stop)
      : c_(c), periodS_(periodS), stop_(stop) {}

  Trial Run(double eta, double stopAboveMu) {
    const ParamSet p = StrengthScaledParams(c_, periodS_, eta);
    const GroundRecord rec = NormaliseRecord(*c_.record, p.PeakDisp);
    const double uyMm = p.YieldDisp * 1000;
    auto poll = PollOf(stop_);
    const PeriodPeaks pk = IntegratePeriod(p, c_.nonlinear, rec, nullptr, poll, [](size_t) {},
                                           stopAboveMu * uyMm);
    Trial t;
    t.eta = eta;
    t.umMm = pk.disp;
    t.saG = pk.acc;
    t.mu = pk.disp / uyMm;
    t.complete = pk.complete;
    return t;
  }

 private:
  const InelasticCase& c_;
  double periodS_;
  const StopRequested& stop_;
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
                                               const StopRequested& stop) {
  std::vector<DuctilityResult> out(targets.size());
  std::vector<Bracket> brackets(targets.size());
  TrialRunner runner(c, periodS, stop);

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
    const Trial first = runner.Run(eta0, HUGE_VAL);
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
        const Trial t = runner.Run(eta, openDown());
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
                        " x the entered strength has a ductility demand above " +
                        Num(targets[k]));
            up[k] = 0;
            open[k] = 0;
          }
          break;
        }
        const Trial t = runner.Run(eta, HUGE_VAL);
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

    // Bisection of each bracket until it is narrower than etaTolerance.
    for (size_t k = 0; k < targets.size(); ++k) {
      if (!open[k] || !brackets[k].found) continue;
      const double target = targets[k];
      const double accept = target * (1 + rules.muTolerance);
      Trial lo = brackets[k].reached, hi = brackets[k].below;
      while (hi.eta - lo.eta > rules.etaTolerance * lo.eta) {
        const Trial mid = runner.Run(0.5 * (lo.eta + hi.eta), accept);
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
        const Trial shown = lo.complete ? lo : runner.Run(lo.eta, HUGE_VAL);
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
