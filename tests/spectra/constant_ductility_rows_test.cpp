// The constant-ductility search where demand is not monotonic in strength,
// its strength range at short periods and the loop shape of its systems:
// against demand curves whose answer is worked out here, against records on
// which a finer scan finds a stronger system, and against time histories run
// outside the search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/line_format.h"
#include "engine/analysis.h"
#include "engine/modes.h"
#include "engine/period_run.h"
#include "model/number_text.h"
#include "program_run.h"
#include "spectra/ductility_search.h"
#include "study/study.h"
#include "study/study_csv.h"
#include "study_of.h"
#include "temp_dir.h"

namespace osc {
namespace {

using Curve = std::function<double(double)>;

// Runs a search whose "oscillator" has the demand mu(eta): a trial stopped
// above its limit reports a demand between the limit and the true one, as a
// real stopped run does. With lanes > 1 the trials the search names ahead are
// given first, in its order.
std::vector<DuctilityResult> Drive(const Curve& mu, const std::vector<double>& targets,
                                   const DuctilityRules& rules, int lanes) {
  InelasticCase c;
  c.base.Stiffness = 1;
  c.base.PeakResistance = 1;  // eta0 = Stiffness x SD / Peak Resistance = SD = 1
  DuctilitySearch s(c, 1.0, 1.0, targets, rules, lanes);
  const auto give = [&](const TrialRequest& r) {
    TrialRun run;
    run.uyMm = 1;
    const double m = mu(r.eta);
    run.peaks.complete = !(m > r.stopAboveMu);
    run.peaks.disp = run.peaks.complete ? m : 0.5 * (m + r.stopAboveMu);
    s.Give(r, run);
  };
  for (int guard = 0; !s.Done() && guard < 100000; ++guard) {
    const std::vector<TrialRequest> ahead = s.Ahead();
    for (const TrialRequest& r : ahead)
      if (!s.Done() && !s.book().Has(r)) give(r);
    if (!s.Done()) give(s.Needed());
  }
  EXPECT_TRUE(s.Done());
  return s.results();
}

// The strongest eta in [lo, hi] with f(eta) >= 0, f falling as eta grows
// there: bisection to the last bit (an independent root of the curve).
double Root(const Curve& f, double lo, double hi) {
  for (int i = 0; i < 200; ++i) {
    const double m = 0.5 * (lo + hi);
    (f(m) >= 0 ? lo : hi) = m;
  }
  return lo;
}

// Demand 0.5 / eta: monotonic, reaching mu at eta = 0.5 / mu.
double Monotonic(double eta) { return 0.5 / eta; }

// Monotonic demand with a raised band (0.2, 0.22] and, on it, a tent of
// height 1 and half-width 0.008 around 0.2092. The 5 % scan from eta0 = 1
// steps to 0.95^30 = 0.2146 (demand 3.89) and 0.95^31 = 0.2039 (3.95), both
// below 4, then 0.95^32 = 0.1937 (2.58): a fall. Between those two steps the
// tent lifts the demand above 4 on (0.2049, 0.2135): a system 71 % stronger
// than 0.125, where the monotonic part reaches 4.
double Hump(double eta) {
  double mu = 0.5 / eta;
  if (eta > 0.2 && eta <= 0.22) mu += 1.2 + std::max(0.0, 1 - std::fabs(eta - 0.2092) / 0.008);
  return mu;
}

TEST(DuctilitySearch, NonMonotonicDemandIsFlaggedAndRefined) {
  // An answer is the strongest system within 1 % of the target, bisected to
  // 0.1 % of eta: between 0.999 x the strongest eta with demand >= 4 and the
  // strongest with demand >= 3.96.
  const double humpTop = Root([](double e) { return Hump(e) - 4; }, 0.2092, 0.2146);
  const double humpTopLow = Root([](double e) { return Hump(e) - 3.96; }, 0.2092, 0.2146);
  DuctilityRules plain;
  DuctilityRules accepting;
  accepting.acceptNonmonotonic = true;
  DuctilityRules unrefined;  // a refinement no finer than the scan: none
  unrefined.refineStep = unrefined.scanStep;
  DuctilityRules fine;
  fine.scanStep = ScanStepFactor(1);
  const struct {
    const char* name;
    Curve mu;
    DuctilityRules rules;
    double etaAt4, etaAt396;  // the strongest eta with demand >= 4, >= 3.96
    const char* status;
    bool converged;
  } cases[] = {
      {"monotonic", Monotonic, plain, 0.125, 0.5 / 3.96, "converged", true},
      {"hump, refined", Hump, plain, humpTop, humpTopLow, "converged-nonmonotonic", false},
      {"hump, accepted", Hump, accepting, humpTop, humpTopLow, "converged-nonmonotonic", true},
      // Without the refinement the flag still warns of the weaker answer.
      {"hump, not refined", Hump, unrefined, 0.125, 0.5 / 3.96, "converged-nonmonotonic", false},
      // A 1 % scan reaches the tent before it sees any fall: the demand it saw
      // was monotonic, and its answer the strongest.
      {"hump, 1 % scan", Hump, fine, humpTop, humpTopLow, "converged", true},
  };
  for (const auto& c : cases) {
    for (int lanes : {1, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", lanes " + std::to_string(lanes));
      const std::vector<DuctilityResult> r = Drive(c.mu, {4}, c.rules, lanes);
      ASSERT_EQ(r.size(), 1u);
      EXPECT_EQ(r[0].status, c.status);
      EXPECT_EQ(r[0].converged, c.converged);
      EXPECT_EQ(r[0].nonmonotonic, std::string(c.status) != "converged");
      // Bisected to 0.1 % of eta; the demand there within 1 % of the target.
      EXPECT_LE(r[0].eta, c.etaAt396);
      EXPECT_GE(r[0].eta, c.etaAt4 * (1 - 0.001));
      EXPECT_NEAR(r[0].mu, 4, 0.04);
    }
  }
}

// Several targets share the scan: each is flagged only when the demand it
// saw was not monotonic, and a demand that goes back below a target after
// reaching it flags that target too.
TEST(DuctilitySearch, FlagsFollowEachTargetsOwnScan) {
  const std::vector<DuctilityResult> r = Drive(Hump, {2, 8}, DuctilityRules{}, 1);
  ASSERT_EQ(r.size(), 2u);
  // mu = 2 is reached at eta = 0.25, before the scan meets the band.
  EXPECT_EQ(r[0].status, "converged");
  EXPECT_GE(r[0].eta, 0.25 * 0.999);  // demand 0.5 / eta: 2 at 0.25, 1.98 at 0.5 / 1.98
  EXPECT_LE(r[0].eta, 0.5 / 1.98);
  // mu = 8 (eta 0.0625) is reached after the scan saw the band's fall.
  EXPECT_EQ(r[1].status, "converged-nonmonotonic");
  EXPECT_GE(r[1].eta, 0.0625 * 0.999);
  EXPECT_LE(r[1].eta, 0.5 / 7.92);

  // Demand 1.3 / eta above eta = 0.4 (reaching 3 at 0.4333) that drops to
  // 1.25 below it and grows again as 0.5 / eta (reaching 6 at 0.08333): the
  // scan for 6 sees the demand go back below 3 after reaching it.
  const Curve twice = [](double e) { return e > 0.4 ? 1.3 / e : 0.5 / e; };
  const std::vector<DuctilityResult> t = Drive(twice, {3, 6}, DuctilityRules{}, 1);
  ASSERT_EQ(t.size(), 2u);
  const struct {
    double at, atLow;  // the strongest eta with demand >= the target, >= 0.99 x it
  } want[] = {{1.3 / 3, 1.3 / 2.97}, {0.5 / 6, 0.5 / 5.94}};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(t[k].status, "converged-nonmonotonic");
    EXPECT_LE(t[k].eta, want[k].atLow);
    EXPECT_GE(t[k].eta, want[k].at * (1 - 0.001));
  }
}

// ---- Records ----------------------------------------------------------------

// An irregular record: six sines of incommensurate frequencies under a sine
// envelope, "time,acc" lines at 0.02 s.
std::string IrregularRecord(int n, double amplitude, int seed) {
  double f[6], ph[6];
  for (int j = 0; j < 6; ++j) {
    f[j] = 0.37 + 0.61 * ((seed * 7 + j * 13) % 11);
    ph[j] = (seed * 3 + j * 5) % 7;
  }
  std::string s;
  char line[96];
  for (int i = 0; i <= n; ++i) {
    const double t = i * 0.02;
    const double env = std::sin(M_PI * i / n);
    double sum = 0;
    for (int j = 0; j < 6; ++j) sum += std::sin(2 * M_PI * f[j] * t + ph[j]) / (1 + j);
    std::snprintf(line, sizeof line, "%.2f,%.17g\n", t, amplitude * env * sum);
    s += line;
  }
  return s;
}

// On this record with cyclic degradation, mu = 8 at T = 0.8 s: the 5 % scan
// sees the demand fall and rise and brackets 8 at eta ~ 0.098; a 1 % scan
// finds a system about 33 % stronger that reaches 8.
TEST(DuctilitySearch, RecordWhereAFinerScanFindsAStrongerSystem) {
  osctest::TempDir dir;
  dir.Write("rec.txt", IrregularRecord(400, 5.0, 3));
  Study s = StudyOf(dir, OscillatorKind::Nonlinear, "0.8");
  s.params.CyclicDeg = 0.05;
  s.ductilityTargets = {8};
  const StudyResult coarse = RunStudy(s);
  ASSERT_EQ(coarse.ductility.size(), 1u);
  const DuctilityRow& a = coarse.ductility[0];
  EXPECT_EQ(a.status, "converged-nonmonotonic");
  EXPECT_FALSE(a.converged);
  EXPECT_EQ(coarse.unconverged, 1u);

  s.ductilityRules.scanStep = ScanStepFactor(1);
  const StudyResult fine = RunStudy(s);
  const DuctilityRow& b = fine.ductility[0];
  EXPECT_GT(b.eta, 1.2 * a.eta) << "a stronger system reaches the target";
  EXPECT_NEAR(b.mu, 8, 0.08);

  // The stronger system as a single time history, outside the search.
  ParamSet p = s.params;
  p.PeakResistance *= b.eta;
  p.PeakDisp *= b.eta;
  p.YieldDisp *= b.eta;
  p.MassKg = SweepMass(p.Stiffness, 0.8);
  RunOptions o;
  o.record.userSupplied = true;
  o.record.userPath = "rec.txt";
  o.workDir = dir.path();
  const RunResult th = RunAnalysis(p, o);
  ASSERT_TRUE(th.Ductility.has_value());
  EXPECT_GE(*th.Ductility, 8 * 0.99);

  s.ductilityRules.scanStep = DuctilityRules{}.scanStep;
  s.ductilityRules.acceptNonmonotonic = true;
  const StudyResult accepted = RunStudy(s);
  EXPECT_EQ(accepted.ductility[0].status, "converged-nonmonotonic");
  EXPECT_TRUE(accepted.ductility[0].converged);
  EXPECT_EQ(accepted.unconverged, 0u);
  EXPECT_EQ(accepted.ductility[0].eta, a.eta);
}

// The program's exit status counts a flagged row unless it is accepted; the
// file says which.
TEST(DuctilitySearch, ProgramExitStatusOfFlaggedRows) {
  osctest::TempDir dir;
  dir.Write("rec.txt", IrregularRecord(400, 5.0, 3));
  const std::string run = "'" OSCILAB_SPECTRA_EXE
                          "' --record-file rec.txt --oscillator nonlinear --periods 0.8 "
                          "--ductility 8 --set time-step=0.002 --set cyclic=0.05 --quiet";
  const struct {
    const char* extra;
    int status;
    const char* needle;
  } cases[] = {
      {"", 3, "not counted as converged"},
      {" --accept-nonmonotonic", 0, "accepted as converged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    const test::Outcome o = test::RunIn(dir, run + c.extra);
    EXPECT_EQ(o.status, c.status) << o.err;
    const std::string csv = test::Slurp(dir.path() / "spectra.csv");
    EXPECT_NE(csv.find(c.needle), std::string::npos);
    EXPECT_NE(csv.find(",converged-nonmonotonic\n"), std::string::npos) << csv;
  }
}

// A ground motion 10^5 times weaker than usual puts the elastic strength near
// 10^-6 of the entered one: the strengths searched follow it.
TEST(DuctilitySearch, ShortPeriodStrengthRangeFollowsTheElasticStrength) {
  osctest::TempDir dir;
  dir.Write("rec.txt", IrregularRecord(200, 5e-5, 1));
  Study s = StudyOf(dir, OscillatorKind::Nonlinear, "0.05,0.1");
  s.ductilityTargets = {2, 4};
  const StudyResult r = RunStudy(s);
  ASSERT_EQ(r.ductility.size(), 4u);
  for (const DuctilityRow& row : r.ductility) {
    const double target = s.ductilityTargets[row.target];
    const double T = s.periods[row.period];
    SCOPED_TRACE("mu " + FormatNumber(target) + ", T " + FormatNumber(T));
    EXPECT_EQ(row.status, "converged");
    EXPECT_LT(row.eta, 1e-4);
    EXPECT_NEAR(row.mu, target, 0.01 * target);
    const RunResult th = TimeHistoryOfRow(dir, s, row.eta, T);
    ASSERT_TRUE(th.Ductility.has_value());
    EXPECT_EQ(*th.Ductility, row.mu);
  }
  EXPECT_NE(StudyCommentBlock(s, r).find("x the elastic strength"), std::string::npos);
}

// R = Fe / Fy with Fe from the elastic peak at the record's samples, where the
// program's oscillator takes its peaks. A constant ground acceleration a0
// from t = 0 has the closed-form response u(t) = -(a0 / w^2) (1 - e^(-z w t)
// (cos wd t + z / sqrt(1 - z^2) sin wd t)); at T = 0.13 s its first peak
// (t = Td / 2 = 0.0651 s) falls between the samples 0.06 and 0.08 s, next to
// the elastic recursion's step at 0.065 s (steps of 0.005 s <= T / 20).
TEST(DuctilitySearch, RatioRUsesTheElasticPeakAtTheSamples) {
  osctest::TempDir dir;
  std::string rec;
  const double a0 = 1.5, dt = 0.02;
  const int n = 100;
  for (int i = 0; i <= n; ++i) rec += FormatNumber(i * dt) + "," + FormatNumber(a0) + "\n";
  dir.Write("rec.txt", rec);
  Study s = StudyOf(dir, OscillatorKind::Nonlinear, "0.13");
  s.ductilityTargets = {2};
  const StudyResult r = RunStudy(s);
  ASSERT_EQ(r.ductility.size(), 1u);
  const DuctilityRow& row = r.ductility[0];
  ASSERT_GT(row.eta, 0) << row.status;
  const double z = 0.05, w = 2 * M_PI / 0.13, wd = w * std::sqrt(1 - z * z);
  const auto u = [&](double t) {
    return a0 / (w * w) *
           (1 - std::exp(-z * w * t) *
                    (std::cos(wd * t) + z / std::sqrt(1 - z * z) * std::sin(wd * t)));
  };
  double atSamples = 0;
  for (int i = 0; i <= n; ++i) atSamples = std::max(atSamples, std::fabs(u(i * dt)));
  const double fe = s.params.Stiffness * atSamples;  // MN
  EXPECT_NEAR(row.r, fe / row.fyMn, 1e-9 * row.r);
  // The peak between the samples is over 1 % higher: an Fe from it would
  // give another R.
  EXPECT_GT(u(M_PI / wd) / atSamples - 1, 0.01);
}

// With the loop shape kept, each row is the run of the entered system's
// Kappa at the row's strength; Kappa derived from the scaled Peak Resistance
// gives another peak at that strength.
TEST(DuctilitySearch, KeptLoopShapeRowsDifferOnlyThroughKappa) {
  osctest::TempDir dir;
  dir.Write("rec.txt", IrregularRecord(250, 4.0, 2));
  Study s = StudyOf(dir, OscillatorKind::Nonlinear, "0.4,1");
  s.ductilityTargets = {2, 4};
  s.keepLoopShape = true;
  const StudyResult kept = RunStudy(s);
  s.keepLoopShape = false;
  const StudyResult derived = RunStudy(s);
  ASSERT_EQ(kept.ductility.size(), 4u);
  RawRecord raw;
  for (const auto& [t, a] : ReadPairFile(dir.path() / "rec.txt")) {
    raw.time.push_back(t);
    raw.acc.push_back(a);
  }
  ParamSet entered = s.params;
  entered.DampingRatio = 5;
  DeriveParams(entered, AnalysisType::Nonlinear);  // Kappa of the entered Peak Resistance
  int differ = 0;
  for (std::size_t i = 0; i < kept.ductility.size(); ++i) {
    const DuctilityRow& row = kept.ductility[i];
    SCOPED_TRACE(i);
    ASSERT_GT(row.eta, 0);
    differ += row.eta != derived.ductility[i].eta;
    const double T = s.periods[row.period];
    const auto peakAt = [&](bool keep) {
      ParamSet p = entered;
      p.PeakResistance *= row.eta;
      p.PeakDisp *= row.eta;
      p.YieldDisp *= row.eta;
      p.MassKg = SweepMass(p.Stiffness, T);
      DeriveParams(p, AnalysisType::Nonlinear);
      if (keep) p.Kappa = entered.Kappa;
      p.YieldRatio = ComputeYieldRatio(p);
      CountdownPoll poll{[](double) { return false; }};
      return IntegratePeriod(p, true, NormaliseRecord(raw, p.PeakDisp), nullptr, poll,
                             [](std::size_t) {})
          .disp;
    };
    EXPECT_EQ(peakAt(true), row.umMm);
    EXPECT_NE(peakAt(false), row.umMm);
  }
  EXPECT_GT(differ, 0) << "the loop shape changes some strength";
  EXPECT_NE(StudyCommentBlock(s, derived).find("Kappa derived from each"), std::string::npos);
}

}  // namespace
}  // namespace osc
