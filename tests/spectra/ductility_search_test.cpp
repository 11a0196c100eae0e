// The constant-ductility search as a state object: fed with trials of a
// demand curve given by hand, it reports what the curve says (a smooth curve
// converges, a jump across the target is reported as one, with the tolerance
// in force); its book reuses a run at another stop limit only when the run
// asked for would have given the same numbers.
#include "spectra/ductility_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace osc {
namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A run whose ductility demand is mu(eta), yield displacement 10 mm: a run
// with a limit stops just above it, as a run of the oscillator stops at the
// end of the first interval past the limit.
TrialRun RunOfCurve(const std::function<double(double)>& mu, const TrialRequest& r) {
  const double uy = 10;
  TrialRun run;
  run.uyMm = uy;
  const double m = mu(r.eta);
  run.peaks.complete = !(m > r.stopAboveMu);
  run.peaks.disp = (run.peaks.complete ? m : r.stopAboveMu * 1.0001) * uy;
  run.peaks.acc = 0.1 * r.eta;
  return run;
}

struct CurveCase {
  const char* name;
  std::function<double(double)> mu;
  double etaTolerance;
  bool converged;
  double eta;  // the answer, to within the tolerance below
  double mu0;  // the demand reported
  int trials;
  std::string status;
};

// Elastic strength eta0 = Stiffness x SD / Peak Resistance = 1 (SD chosen so);
// target 3; the scan steps down by 0.95 from 1.
//
// Jump: demand 1.5 at eta >= 0.5, 6 below. Down scan: 0.95^k < 0.5 first at
// k = 14 (0.95^13 = 0.5133, 0.95^14 = 0.4877): 1 + 14 trials. Bracket width
// 0.02567 is halved until below tol x 0.5: tol 0.001 (0.0005) after 6 halvings
// (0.000401), tol 0.004 (0.002) after 4 (0.0016). The weak end was stopped at
// the limit, so one more complete run gives the row's numbers: 22 and 20
// trials; the row is the weak end's demand 6 just below eta = 0.5.
//
// Smooth: demand 1.5 / eta, reaching 3 at eta = 0.5: the same scan and
// bisection (the curve crosses 3 where the jump does), no extra run, the
// strong end within 1 % of the target picked: 21 trials.
std::vector<CurveCase> Cases() {
  const auto jump = [](double eta) { return eta >= 0.5 ? 1.5 : 6.0; };
  return {
      {"JumpTolerance0.1", jump, 0.001, false, 0.5, 6.0, 22,
       "the ductility demand jumps from 1.5 to 6 within 0.1 % of the strength"},
      {"JumpTolerance0.4", jump, 0.004, false, 0.5, 6.0, 20,
       "the ductility demand jumps from 1.5 to 6 within 0.4 % of the strength"},
      {"Smooth", [](double eta) { return 1.5 / eta; }, 0.001, true, 0.5, 3.0, 21, "converged"},
  };
}

TEST(DuctilitySearch, FollowsADemandCurveGivenByHand) {
  const RawRecord unused;
  const ParamSet p = osctest::Params();
  const InelasticCase c = MakeInelasticCase(p, true, 5, unused);
  const double sdM = c.base.PeakResistance / c.base.Stiffness;  // eta0 = 1
  const std::vector<double> targets = {3};
  for (const CurveCase& k : Cases()) {
    SCOPED_TRACE(k.name);
    DuctilityRules rules;
    rules.etaTolerance = k.etaTolerance;
    DuctilitySearch s(c, 1.0, sdM, targets, rules, 1);
    int runs = 0;
    while (!s.Done() && runs < 100) {
      const TrialRequest r = s.Needed();
      s.Give(r, RunOfCurve(k.mu, r));
      ++runs;
    }
    ASSERT_TRUE(s.Done());
    const DuctilityResult& row = s.results().at(0);
    EXPECT_EQ(row.status, k.status);
    EXPECT_EQ(row.converged, k.converged);
    EXPECT_EQ(row.trials, k.trials);
    EXPECT_NEAR(row.mu, k.mu0, 0.01 * k.mu0);
    EXPECT_NEAR(row.eta, k.eta, k.etaTolerance * k.eta);
    if (!k.converged) {
      EXPECT_LT(row.eta, 0.5) << "the weak end of the jump";
    }
  }
}

// A failing trial ends the search: every target not yet converged names the
// failure; a target found before keeps its row.
TEST(DuctilitySearch, AFailedTrialIsReportedInEveryOpenRow) {
  const RawRecord unused;
  const InelasticCase c = MakeInelasticCase(osctest::Params(), true, 5, unused);
  const double sdM = c.base.PeakResistance / c.base.Stiffness;
  const std::vector<double> targets = {3, 1.2};
  DuctilitySearch s(c, 1.0, sdM, targets, DuctilityRules{}, 1);
  const auto mu = [](double eta) { return 1.5 / eta; };
  // Runs on until the first target's row is final, then fails.
  while (!s.Done() && s.results()[0].status.empty()) s.Give(s.Needed(), RunOfCurve(mu, s.Needed()));
  ASSERT_FALSE(s.Done());
  s.Fail("overflow at t = 1 s");
  ASSERT_TRUE(s.Done());
  EXPECT_EQ(s.results()[0].status, "converged");
  EXPECT_EQ(s.results()[1].status, "the oscillator failed: overflow at t = 1 s");
  EXPECT_FALSE(s.results()[1].converged);
}

// The book against runs of the oscillator: a run at another limit is taken
// only when a fresh run at the asked limit gives the same numbers.
TEST(DuctilitySearch, ATrialIsReusedAtAnotherStopLimitOnlyWhenItIsThatRun) {
  const RawRecord raw = osctest::RawRecordOf(osctest::SineRecord(200, 0.02, 6, 1.2, 2.9));
  const InelasticCase c =
      MakeInelasticCase(osctest::Params({{&ParamSet::TimeStep, 0.004}}), true, 5, raw);
  const double T = 0.5, eta = 0.3;
  const TrialRun full = RunTrialAlone(c, T, {eta, HUGE_VAL}, {});
  ASSERT_TRUE(full.peaks.complete);
  const double peakMu = full.peaks.disp / full.uyMm;
  ASSERT_GT(peakMu, 1.5) << "the fixture must yield";
  const double stoppedAt = 0.5 * peakMu;
  const TrialRun stopped = RunTrialAlone(c, T, {eta, stoppedAt}, {});
  ASSERT_FALSE(stopped.peaks.complete);

  TrialBook book;
  book.Add({eta, HUGE_VAL}, full);
  book.Add({eta, stoppedAt}, stopped);
  struct Ask {
    const char* why;
    TrialRequest r;
    bool found;
  };
  const Ask asks[] = {
      {"the complete run at a limit above its peak", {eta, 2 * peakMu}, true},
      {"the stopped run at its own limit", {eta, stoppedAt}, true},
      {"no run at a limit below the complete run's peak", {eta, 0.75 * peakMu}, false},
      {"no run at another strength", {eta * 1.01, HUGE_VAL}, false},
  };
  for (const Ask& a : asks) {
    SCOPED_TRACE(a.why);
    const Trial* t = book.Find(a.r);
    ASSERT_EQ(t != nullptr, a.found);
    if (!t) continue;
    // What a run at the asked limit gives, run afresh.
    const TrialRun fresh = RunTrialAlone(c, T, a.r, {});
    EXPECT_TRUE(SameBits(t->umMm, fresh.peaks.disp));
    EXPECT_TRUE(SameBits(t->saG, fresh.peaks.acc));
    EXPECT_TRUE(SameBits(t->mu, fresh.peaks.disp / fresh.uyMm));
    EXPECT_EQ(t->complete, fresh.peaks.complete);
  }
  // The limit 0.75 x peak is one a fresh run stops at: reusing the complete
  // run there would have given other numbers.
  EXPECT_FALSE(RunTrialAlone(c, T, {eta, 0.75 * peakMu}, {}).peaks.complete);
}

}  // namespace
}  // namespace osc
