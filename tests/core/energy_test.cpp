// Energy histories of a time history: the balance of relative input energy
// against kinetic, damping and spring energy, checked against closed-form
// physics and an independent integration of the displacement file; the
// balance as a detector of a coarse time step; dynenergy.dat and its reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/energy_history.h"
#include "data/result_files.h"
#include "engine/analysis.h"
#include "engine/energy_balance.h"
#include "engine/oscillator.h"
#include "test_support.h"

namespace {

using osctest::Pairs;
using osctest::Params;
using osctest::ReadResultFile;
using osctest::TempDir;
namespace fs = std::filesystem;

osc::RunOptions TimeHistoryOptions(osc::AnalysisType type, const fs::path& dir,
                                   const fs::path& record) {
  osc::RunOptions o;
  o.type = type;
  o.workDir = dir;
  o.record.userSupplied = true;
  o.record.userPath = record.string();
  return o;
}

osc::RunOptions CatalogueOptions(const std::string& name, const fs::path& dir) {
  osc::RunOptions o;
  o.workDir = dir;
  o.record.catalogueName = name;
  o.recordDirs = {OSCILAB_RECORDS_SOURCE_DIR};
  return o;
}

struct EnergyRow {
  double t, input, kinetic, damping, spring;
};

std::vector<EnergyRow> Rows(const osc::EnergySeries& s) {
  std::vector<EnergyRow> rows;
  for (size_t k = 1; k < s.time.size(); ++k)
    rows.push_back({s.time[k], s.input[k], s.kinetic[k], s.damping[k], s.spring[k]});
  return rows;
}

// LINEAR run under a 0.3 s pulse, then 20 s of free vibration (T = 1.75 s,
// 5 % damping): the input energy is fixed once the ground is at rest, and
// by then the damping has taken nearly all of it.
class LinearPulse : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path rec =
        osctest::WriteRecord(dir.path(), "pulse.txt", osctest::PulseRecord(0.3, 20.0, 0.002, 3.0));
    result =
        osc::RunAnalysis(Params(), TimeHistoryOptions(osc::AnalysisType::Linear, dir.path(), rec));
    rows = Rows(osc::LoadEnergyHistory(dir.path()));
    disp = ReadResultFile(dir / osc::kDynDispFile);
    loops = ReadResultFile(dir / osc::kDynLoopsFile);
  }
  TempDir dir;
  osc::RunResult result;
  std::vector<EnergyRow> rows;
  Pairs disp, loops;
};

TEST_F(LinearPulse, InputEnergyEndsInDampingKineticAndSpring) {
  const EnergyRow& last = rows.back();
  ASSERT_GT(last.input, 0.0);
  const double parts = last.kinetic + last.damping + last.spring;
  EXPECT_NEAR(parts / last.input, 1.0, 1e-3);
  // Twenty seconds of 5 % damping leave about exp(-2 x 0.05 x 3.59 x 20) =
  // 8e-4 of the motion's energy: damping has taken more than 99 %.
  EXPECT_GT(last.damping / last.input, 0.99);
  EXPECT_LT(result.EnergyBalanceError, 1e-3);
  // No ground motion after the pulse: -m ag v is 0, so E_I stays put.
  const auto after =
      std::find_if(rows.begin(), rows.end(), [](const EnergyRow& r) { return r.t > 0.3 + 1e-9; });
  ASSERT_NE(after, rows.end());
  for (auto it = after; it != rows.end(); ++it) ASSERT_EQ(it->input, after->input) << it->t;
  // Damping energy only grows.
  for (size_t k = 1; k < rows.size(); ++k) ASSERT_GE(rows[k].damping, rows[k - 1].damping);
}

TEST_F(LinearPulse, SpringEnergyIsStoredEnergyPlusAFaintLoop) {
  // The stored part of the spring energy is F x / 2 (kN x mm / 2000 = kJ,
  // from the loop file). LINEAR keeps a faint loop-shape term, whose loops
  // dissipate a little: E_S - F x / 2 is never negative, grows only slowly
  // and stays within a few percent of the largest E_S.
  ASSERT_EQ(rows.size(), loops.size());
  double peak = 0;
  for (const EnergyRow& r : rows) peak = std::max(peak, r.spring);
  ASSERT_GT(peak, 0.0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const double x = loops[i].first, f = loops[i].second;
    const double loop = rows[i].spring - f * x / 2000.0;
    ASSERT_GT(loop, -1e-6 * peak) << "t = " << rows[i].t;
    ASSERT_LT(loop, 0.03 * peak) << "t = " << rows[i].t;
  }
}

TEST(EnergyStates, LinearElasticSpringStoresHalfKXSquared) {
  // With no loop-shape term (Kappa 0), no pinching and no stiffness
  // degradation the spring is exactly linear elastic, F = k x, so
  // E_S = k x^2 / 2 at every instant, and the energies balance.
  osc::ParamSet p = Params({{&osc::ParamSet::Pinch1, 0}, {&osc::ParamSet::GlobalStiffDeg, 0}});
  osc::DeriveParams(p, osc::AnalysisType::Nonlinear);
  p.Kappa = 0;
  const Pairs raw = osctest::PulseRecord(0.3, 6.0, 0.005, 2.0);
  osc::Oscillator o(p, true);
  o.Start();
  auto poll = [] {};
  double peak = 0, worst = 0, worstBalance = 0;
  for (size_t i = 1; i < raw.size(); ++i) {
    const osc::IntervalLine l =
        o.RkInterval<true>(raw[i - 1].first, raw[i].first, raw[i - 1].second / p.PeakDisp,
                           raw[i].second / p.PeakDisp, poll);
    const double x = l.dispMm / 1000.0;                            // m
    const double closedForm = 1000.0 * 0.5 * p.Stiffness * x * x;  // kJ
    peak = std::max(peak, l.springKj);
    worst = std::max(worst, std::fabs(l.springKj - closedForm));
    worstBalance =
        std::max(worstBalance, std::fabs(l.inputKj - (l.kineticKj + l.dampingKj + l.springKj)));
  }
  ASSERT_GT(peak, 1.0);
  EXPECT_LT(worst, 1e-9 * peak);
  EXPECT_LT(worstBalance, 1e-9 * peak);
}

TEST_F(LinearPulse, DampingEnergyMatchesVelocityFromTheDisplacementFile) {
  // E_D = c int(xdot^2 dt), with xdot by central differences of dyndisp.dat
  // (0.002 s apart) and the trapezoid rule: an integration independent of
  // the engine's states, good to a fraction of a percent at this sampling.
  const double c = result.params.DampCoeff;  // MN s/m
  double ed = 0, prev = 0;                   // MN m
  for (size_t i = 1; i + 1 < disp.size(); ++i) {
    const double v = (disp[i + 1].second - disp[i - 1].second) / 1000.0 /
                     (disp[i + 1].first - disp[i - 1].first);
    const double dt = disp[i].first - disp[i - 1].first;
    if (i > 1) ed += 0.5 * (prev * prev + v * v) * dt;
    prev = v;
  }
  EXPECT_NEAR(1000.0 * c * ed / rows.back().damping, 1.0, 5e-3);
}

TEST(EnergyBalance, CatalogueRecordsAtTheDefaultStepBalanceAndACoarseStepShows) {
  // NONLINEAR runs; the records are sampled at 0.01 s or more, so 100 times
  // the default step (0.01 s) is still stepped as given.
  for (const char* name : {"NRIDGE1-60", "KERN1-16", "LOMA-P1-26"}) {
    TempDir dir;
    const osc::RunResult fine = osc::RunAnalysis(Params(), CatalogueOptions(name, dir.path()));
    const osc::RunResult coarse = osc::RunAnalysis(Params({{&osc::ParamSet::TimeStep, 0.01}}),
                                                   CatalogueOptions(name, dir.path()));
    EXPECT_LT(fine.EnergyBalanceError, 1e-3) << name;
    EXPECT_GT(coarse.EnergyBalanceError, 1000.0 * fine.EnergyBalanceError) << name;
    EXPECT_EQ(osc::CoarseStepWarning(fine.EnergyBalanceError, 1e-4), "") << name;
  }
}

TEST(EnergyBalance, AStiffStructureAtACoarseStepIsWarnedAbout) {
  // T = 0.05 s stepped at 0.01 s: five steps a period, far too few.
  TempDir dir;
  const osc::RunResult r = osc::RunAnalysis(
      Params({{&osc::ParamSet::Stiffness, 4000}, {&osc::ParamSet::TimeStep, 0.01}}), [&] {
        osc::RunOptions o = CatalogueOptions("NRIDGE1-60", dir.path());
        o.type = osc::AnalysisType::Linear;
        return o;
      }());
  EXPECT_GT(r.EnergyBalanceError, osc::kCoarseStepBalanceError);
  const std::string w = osc::CoarseStepWarning(r.EnergyBalanceError, 0.01);
  EXPECT_NE(w.find("too coarse"), std::string::npos) << w;
  EXPECT_NE(w.find("0.001"), std::string::npos) << w;
  // The result files are still written, a line per interval.
  EXPECT_EQ(ReadResultFile(dir / osc::kDynDispFile).size(), r.recordPoints - 1);
  EXPECT_EQ(osc::LoadEnergyHistory(dir.path()).time.size(), r.recordPoints);
}

TEST(EnergyBalance, ReportLineFormatsThePercentageWhateverTheLocale) {
  osctest::CommaDecimalLocale comma;
  const struct {
    double error;
    const char* text;
  } cases[] = {
      {1.2e-5, "Energy balance error = 0.0012 %"},
      {0.0, "Energy balance error = 0.0000 %"},
      {0.05, "Energy balance error = 5.0000 %"},
      {5.6e-14, "Energy balance error = 5.6e-12 %"},
  };
  for (const auto& c : cases) EXPECT_EQ(osc::EnergyBalanceLine(c.error), c.text);
  EXPECT_EQ(osc::CoarseStepWarning(0.01, 1e-4), "");  // exactly 1 % is not above it
}

TEST(EnergyStates, LeaveTheMotionBitForBitUnchanged) {
  // A degrading, pinching oscillator through every branch of its rules:
  // every result line with and without the energy states is the same double.
  const osc::ParamSet p = [] {
    osc::ParamSet q = osctest::DegradingParams(0.05, 0.001);
    osc::DeriveParams(q, osc::AnalysisType::Nonlinear);
    return q;
  }();
  const Pairs raw = osctest::SineRecord(800, 0.01, 6.0, 1.3, 2.9);
  osc::Oscillator a(p, true), b(p, true);
  a.Start();
  b.Start();
  auto poll = [] {};
  for (size_t i = 1; i < raw.size(); ++i) {
    const double a0 = raw[i - 1].second / p.PeakDisp, a1 = raw[i].second / p.PeakDisp;
    const osc::IntervalLine la = a.RkInterval<false>(raw[i - 1].first, raw[i].first, a0, a1, poll);
    const osc::IntervalLine lb = b.RkInterval<true>(raw[i - 1].first, raw[i].first, a0, a1, poll);
    ASSERT_EQ(la.dispMm, lb.dispMm) << i;
    ASSERT_EQ(la.accG, lb.accG) << i;
    ASSERT_EQ(la.forceKn, lb.forceKn) << i;
  }
  EXPECT_EQ(a.state(), b.state());
  EXPECT_NE(b.energy().damping, 0.0);
}

TEST(EnergyFile, HasALinePerIntervalAndASweepRemovesAStaleOne) {
  TempDir dir;
  const fs::path rec =
      osctest::WriteRecord(dir.path(), "rec.txt", osctest::SineRecord(150, 0.02, 3.0, 1.0, 2.3));
  osc::RunOptions o = TimeHistoryOptions(osc::AnalysisType::Nonlinear, dir.path(), rec);
  osc::RunAnalysis(Params(), o);
  const Pairs disp = ReadResultFile(dir / osc::kDynDispFile);
  const std::string text = osctest::ReadFile(dir / osc::kDynEnergyFile);
  EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), disp.size());
  EXPECT_EQ(text.rfind("\r\n"), text.size() - 2);
  const osc::EnergySeries s = osc::LoadEnergyHistory(dir.path());
  ASSERT_EQ(s.time.size(), disp.size() + 1);
  for (size_t k = 0; k < disp.size(); ++k) ASSERT_EQ(s.time[k + 1], disp[k].first);
  EXPECT_LE(s.range.min, 0.0);
  EXPECT_EQ(s.range.max, *std::max_element(s.input.begin(), s.input.end()));

  // A sweep writes no energies and leaves none of the earlier run behind.
  o.sweep = osc::SpectrumSweep::LoRes;
  osc::RunAnalysis(Params(), o);
  EXPECT_FALSE(fs::exists(dir / osc::kDynEnergyFile));
  EXPECT_FALSE(fs::exists(dir / (std::string(osc::kDynEnergyFile) + ".part")));
}

// A time history stopped by a fault or a cancel leaves as many whole energy
// lines as displacement lines.
TEST(EnergyFile, AStoppedRunLeavesAsManyWholeLinesAsTheDisplacements) {
  struct StopAfter : osc::RunObserver {
    int asks = 0;
    bool ShouldStop() override { return ++asks > 40; }
  };
  TempDir dir;
  Pairs spike;  // calm for 0.08 s, then an acceleration beyond all reason
  for (int k = 0; k <= 10; ++k) spike.emplace_back(k * 0.02, k == 5 ? 1e300 : 0.0);
  const fs::path spikeRec = osctest::WriteRecord(dir.path(), "spike.txt", spike);
  const fs::path longRec =
      osctest::WriteRecord(dir.path(), "long.txt", osctest::SineRecord(2000, 0.01, 3.0, 1.0, 2.3));
  const struct {
    const char* name;
    fs::path record;
    bool cancel;
    osc::Error::Kind kind;
  } cases[] = {
      {"overflow", spikeRec, false, osc::Error::Kind::Arithmetic},
      {"cancel", longRec, true, osc::Error::Kind::Cancelled},
  };
  for (const auto& c : cases) {
    StopAfter stop;
    try {
      osc::RunAnalysis(Params(),
                       TimeHistoryOptions(osc::AnalysisType::Nonlinear, dir.path(), c.record),
                       c.cancel ? &stop : nullptr);
      ADD_FAILURE() << c.name << ": the run did not stop";
    } catch (const osc::Error& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.what();
    }
    const size_t lines = ReadResultFile(dir / osc::kDynDispFile).size();
    EXPECT_GT(lines, 0u) << c.name;
    const osc::EnergySeries s = osc::LoadEnergyHistory(dir.path());  // whole lines, same count
    EXPECT_EQ(s.time.size(), lines + 1) << c.name;
    for (double e : s.input) EXPECT_TRUE(std::isfinite(e)) << c.name;
  }
}

TEST(EnergyFile, ReaderNamesTheFileAndLineOfAFault) {
  const struct {
    const char* energy;
    const char* disp;
    const char* needle;
  } cases[] = {
      {nullptr, "0.01,1\r\n", "dynenergy.dat: no such file"},
      {"", "0.01,1\r\n", "dynenergy.dat, line 1: the file holds no results"},
      {"0.01,1,2,3,4\r\n0.02,1,2,3\r\n", "0.01,1\r\n0.02,1\r\n",
       "dynenergy.dat, line 2: expected five numbers"},
      {"0.01,1,2,3,4,5\r\n", "0.01,1\r\n", "line 1: expected five numbers"},
      {"0.01,1,2,x,4\r\n", "0.01,1\r\n", "line 1: expected five numbers"},
      {"0.01,1,2,3,4\r\n", "0.01,1\r\n0.02,1\r\n", "has 1 lines, but dyndisp.dat has 2"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    osctest::WriteFile(dir / osc::kDynDispFile, c.disp);
    if (c.energy) osctest::WriteFile(dir / osc::kDynEnergyFile, c.energy);
    try {
      osc::LoadEnergyHistory(dir.path());
      ADD_FAILURE() << "no error for: " << c.needle;
    } catch (const osc::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
    }
  }
}

}  // namespace
