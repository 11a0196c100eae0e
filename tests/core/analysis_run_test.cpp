// Analysis runs: modes, sweeps, period fields, progress and cancelling, with
// the files they leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "analysis_run_fixture.h"
#include "engine/analysis.h"
#include "model/error.h"
#include "model/number_text.h"
#include "test_support.h"

namespace {

// The fixture and its names: analysis_run_fixture.h.
using namespace analysis_run;

TEST(RunModes, SweepPeriodsAndMasses) {
  const double pi = std::numbers::pi;
  for (int j = 1; j <= 20; ++j) EXPECT_EQ(osc::SweepPeriod(osc::SpectrumSweep::LoRes, j), j / 10.0);
  for (int j = 1; j <= 100; ++j) {
    EXPECT_EQ(osc::SweepPeriod(osc::SpectrumSweep::HiRes, j), j / 20.0);
  }
  // m = k T^2 / (4 pi^2), worked to 15 digits with 30-digit arithmetic
  // (4 pi^2 = 39.4784176043574344753...): 3.92e6 / 39.4784176... = 99294.7599694910
  // at T = 1 s, times T^2 at the others; 7.5e6 likewise.
  struct Mass {
    double stiffness, period, kg;
  };
  const Mass masses[] = {
      {3.92, 0.05, 248.236899923728}, {3.92, 0.1, 992.947599694910}, {3.92, 0.7, 48654.4323850506},
      {3.92, 1.0, 99294.7599694910},  {3.92, 2.0, 397179.039877964}, {3.92, 5.0, 2482368.99923728},
      {7.5, 0.1, 1899.77219329383},   {7.5, 2.0, 759908.877317533},
  };
  for (const Mass& m : masses) {
    const double kg = osc::SweepMass(m.stiffness, m.period);
    EXPECT_NEAR(kg, m.kg, 1e-12 * m.kg) << m.stiffness << " MN/m, " << m.period << " s";
    // The oscillator of that mass has that period on the entered stiffness.
    EXPECT_NEAR(2 * pi * std::sqrt(kg / (m.stiffness * 1e6)), m.period, 1e-14);
  }
  // Damping of the first and the last period of a LO RES sweep.
  osc::ParamSet p = osc::ReadParamSet(osc::DefaultParamTexts());
  p.MassKg = osc::SweepMass(p.Stiffness, 0.1);
  osc::ComputeWeightAndDamping(p);
  EXPECT_NEAR(p.DampCoeff, 0.00624, 0.00001);
  p.MassKg = osc::SweepMass(p.Stiffness, 2.0);
  osc::ComputeWeightAndDamping(p);
  EXPECT_NEAR(p.DampCoeff, 0.125, 0.0005);
}

TEST_F(Run, DefaultTimeHistoryGivesThePeriodFields) {
  const osc::RunResult r = osc::RunAnalysis(osc::DefaultParams(), Options());
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", r.NatPeriod, r.Frequency, r.CircFrequency);
  EXPECT_STREQ(buf, "1.75 0.57 3.59");
  EXPECT_EQ(r.type, osc::AnalysisType::Nonlinear);
  EXPECT_TRUE(r.IsTimeHistory());
  EXPECT_EQ(r.PeriodCount, 1);
  ASSERT_TRUE(r.Ductility.has_value());
  EXPECT_EQ(*r.Ductility, r.RespDisp / (0.118 * 1000));
  EXPECT_NEAR(r.params.Kappa, 1.42, 0.005);
  EXPECT_EQ(r.recordPoints, record_.size());
  EXPECT_EQ(r.recordFile, dir_ / "rec.txt");
  // N points give N - 1 lines, at the intervals' end times.
  const Pairs disp = ReadResultFile(dir_ / "dyndisp.dat");
  ASSERT_EQ(disp.size(), record_.size() - 1);
  EXPECT_EQ(disp.front().first, 0.02);
  EXPECT_EQ(disp.back().first, record_.back().first);
  EXPECT_EQ(ReadResultFile(dir_ / "dynacc.dat").size(), disp.size());
  EXPECT_EQ(ReadResultFile(dir_ / "dynloops.dat").size(), disp.size());
  EXPECT_FALSE(fs::exists(dir_ / "dispspec.dat"));
}

TEST_F(Run, LinearTimeHistoryUsesASmallKappaAndGivesNoDuctility) {
  const osc::RunResult nl = osc::RunAnalysis(osc::DefaultParams(), Options());
  const osc::RunResult r =
      osc::RunAnalysis(osc::DefaultParams(), Options(osc::AnalysisType::Linear));
  EXPECT_EQ(r.type, osc::AnalysisType::Linear);
  EXPECT_TRUE(r.IsTimeHistory());
  EXPECT_EQ(r.params.Kappa, 0.001);
  EXPECT_FALSE(r.Ductility.has_value());
  EXPECT_EQ(r.params.DampCoeff, nl.params.DampCoeff);
  EXPECT_EQ(r.NatPeriod, nl.NatPeriod);
  EXPECT_EQ(r.Frequency, nl.Frequency);
  EXPECT_EQ(r.CircFrequency, nl.CircFrequency);
}

TEST_F(Run, TimeHistoryLeavesEarlierSpectrumFilesAlone) {
  WriteFile(dir_ / "dispspec.dat", "0.1,5\r\n");
  WriteFile(dir_ / "accspec.dat", "0.1,0.5\r\n");
  osc::RunAnalysis(osc::DefaultParams(), Options(osc::AnalysisType::Linear));
  EXPECT_EQ(ReadFile(dir_ / "dispspec.dat"), "0.1,5\r\n");
  EXPECT_EQ(ReadFile(dir_ / "accspec.dat"), "0.1,0.5\r\n");
}

TEST_F(Run, RecordTimesTwoCentisecondsApartGiveLinesAtTheirEnds) {
  WriteFile(dir_ / "three.txt", "0,0\n0.02,0.98\n0.04,-0.5\n");
  osc::RunOptions o = Options();
  o.record.userPath = "three.txt";
  osc::RunAnalysis(osc::DefaultParams(), o);
  const Pairs disp = ReadResultFile(dir_ / "dyndisp.dat");
  ASSERT_EQ(disp.size(), 2u);
  EXPECT_EQ(disp[0].first, 0.02);
  EXPECT_EQ(disp[1].first, 0.04);
  EXPECT_LT(disp[0].second, 0.0);  // pushed back by the positive ground acceleration
  EXPECT_EQ(ReadFile(dir_ / "dyndisp.dat").find("-"), ReadFile(dir_ / "dyndisp.dat").find(",") + 1);
}

TEST_F(Run, ResultFilesAreTheSameInAnyLocale) {
  const osc::ParamSet params = Params({{&osc::ParamSet::TimeStep, 0.005}});
  const osc::RunOptions o = Options(osc::AnalysisType::Nonlinear, osc::SpectrumSweep::LoRes);
  osc::RunAnalysis(params, o);
  std::vector<std::string> inC;
  for (const char* f : kAllFiles) inC.push_back(ReadFile(dir_ / f));
  osctest::CommaDecimalLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no comma-decimal locale could be built";
  osc::RunAnalysis(params, o);
  int k = 0;
  for (const char* f : kAllFiles) EXPECT_EQ(ReadFile(dir_ / f), inC[k++]) << f;
}

struct SweepCase {
  osc::AnalysisType type;
  osc::SpectrumSweep sweep;
  int mode;  // the code the batch summary prints
  int lines;
  double first, last;
};

// Peak |value| of the second column of a result file.
double PeakOf(const Pairs& lines) {
  double peak = 0;
  for (const auto& l : lines) peak = std::max(peak, std::fabs(l.second));
  return peak;
}

TEST_F(Run, SweepsWriteOneLinePerPeriodWithTheNominalPeriods) {
  const SweepCase cases[] = {
      {osc::AnalysisType::Nonlinear, osc::SpectrumSweep::LoRes, 3, 20, 0.1, 2.0},
      {osc::AnalysisType::Nonlinear, osc::SpectrumSweep::HiRes, 4, 100, 0.05, 5.0},
      {osc::AnalysisType::Linear, osc::SpectrumSweep::LoRes, 5, 20, 0.1, 2.0},
      {osc::AnalysisType::Linear, osc::SpectrumSweep::HiRes, 6, 100, 0.05, 5.0},
  };
  // Kappa of Peak Resistance 0.623 MN, 2.7 / (sqrt(3 e^(2 x 0.623) - 2) - 1),
  // worked with 30-digit arithmetic; the LINEAR analysis fixes it at 0.001.
  const double nonlinearKappa = 1.41857881610251886;
  WriteFile(dir_ / "short.txt", osctest::RecordText(osctest::SineRecord(20, 0.02, 4, 1, 2.6)));
  for (const auto& c : cases) {
    osc::RunOptions o = Options(c.type, c.sweep);
    o.record.userPath = "short.txt";
    const osc::RunResult r = osc::RunAnalysis(Params({{&osc::ParamSet::TimeStep, 0.005}}), o);
    const Pairs disp = ReadResultFile(dir_ / "dispspec.dat");
    const Pairs acc = ReadResultFile(dir_ / "accspec.dat");
    ASSERT_EQ(disp.size(), static_cast<size_t>(c.lines));
    ASSERT_EQ(acc.size(), disp.size());
    EXPECT_EQ(disp.front().first, c.first);
    EXPECT_EQ(disp.back().first, c.last);
    for (size_t j = 0; j < disp.size(); ++j) {
      EXPECT_EQ(disp[j].first, osc::SweepPeriod(c.sweep, static_cast<int>(j + 1)));
      EXPECT_EQ(acc[j].first, disp[j].first);
    }
    EXPECT_EQ(osc::ModeCodeFor(r.type, r.sweep), c.mode);
    EXPECT_EQ(r.PeriodCount, c.lines);
    // The run leaves the last period's mass and damping: the mass of period
    // T on 3.92 MN/m is 99294.7599694910 T^2 kg (see SweepPeriodsAndMasses).
    EXPECT_NEAR(r.params.MassKg, 99294.7599694910 * c.last * c.last, 1e-9 * r.params.MassKg);
    EXPECT_EQ(r.params.Weight, r.params.MassKg * 9.81 / 1e6);
    if (c.type == osc::AnalysisType::Linear) {
      EXPECT_EQ(r.params.Kappa, 0.001);
    } else {
      EXPECT_NEAR(r.params.Kappa, nonlinearKappa, 1e-12);
    }
    // The time-history files hold the last period, whose peaks are the last
    // spectrum line.
    const Pairs lastDisp = ReadResultFile(dir_ / "dyndisp.dat");
    EXPECT_EQ(lastDisp.size(), 20u);
    EXPECT_EQ(disp.back().second, PeakOf(lastDisp));
    EXPECT_EQ(acc.back().second, PeakOf(ReadResultFile(dir_ / "dynacc.dat")));
  }
}

TEST_F(Run, LastPeriodOfASweepIsTheTimeHistoryOfItsMass) {
  // Every period starts from a fresh tracker: the sweep's last period gives
  // the same files as a time history of that mass alone.
  const osc::ParamSet params = Params({{&osc::ParamSet::YieldDisp, 0.0002},
                                       {&osc::ParamSet::CyclicDeg, 0.01},
                                       {&osc::ParamSet::TimeStep, 0.002}});
  osc::RunAnalysis(params, Options(osc::AnalysisType::Nonlinear, osc::SpectrumSweep::LoRes));
  const std::string disp = ReadFile(dir_ / "dyndisp.dat");
  const std::string acc = ReadFile(dir_ / "dynacc.dat");
  const std::string loops = ReadFile(dir_ / "dynloops.dat");
  osc::ParamSet single = params;
  single.MassKg = osc::SweepMass(3.92, 2.0);
  osc::RunAnalysis(single, Options());
  EXPECT_EQ(ReadFile(dir_ / "dyndisp.dat"), disp);
  EXPECT_EQ(ReadFile(dir_ / "dynacc.dat"), acc);
  EXPECT_EQ(ReadFile(dir_ / "dynloops.dat"), loops);
}

TEST_F(Run, TwoRunsWithTheSameInputsWriteTheSameFiles) {
  // A short period under a fast record counts well over 50 cycles; another
  // such run in between must leave nothing behind that changes the repeat.
  WriteFile(dir_ / "fast.txt", osctest::RecordText(osctest::SineRecord(300, 0.02, 5, 9, 13)));
  osc::RunOptions o = Options();
  o.record.userPath = "fast.txt";
  const osc::ParamSet params = Params({{&osc::ParamSet::MassKg, 2500},
                                       {&osc::ParamSet::YieldDisp, 0.0001},
                                       {&osc::ParamSet::CyclicDeg, 0.01},
                                       {&osc::ParamSet::TimeStep, 0.002}});
  osc::RunAnalysis(params, o);
  std::vector<std::string> first;
  for (const char* f : {"dyndisp.dat", "dynacc.dat", "dynloops.dat"}) {
    first.push_back(ReadFile(dir_ / f));
  }
  osc::ParamSet other = params;
  other.MassKg = 1700;
  other.CyclicDeg = 0.2;
  osc::RunAnalysis(other, o);
  osc::RunAnalysis(params, o);
  int k = 0;
  for (const char* f : {"dyndisp.dat", "dynacc.dat", "dynloops.dat"}) {
    EXPECT_EQ(ReadFile(dir_ / f), first[k++]) << f;
  }
}

TEST_F(Run, ParallelSweepWritesTheSameBytesAsOneThread) {
  WriteFile(dir_ / "short.txt", osctest::RecordText(osctest::SineRecord(40, 0.02, 6, 1.5, 3.1)));
  const osc::ParamSet params = Params({{&osc::ParamSet::TimeStep, 0.002},
                                       {&osc::ParamSet::YieldDisp, 0.01},
                                       {&osc::ParamSet::CyclicDeg, 0.05}});
  for (const auto type : {osc::AnalysisType::Nonlinear, osc::AnalysisType::Linear}) {
    std::vector<std::string> single;
    for (const unsigned threads : {1u, 2u, 3u}) {
      osc::RunOptions o = Options(type, osc::SpectrumSweep::LoRes);
      o.record.userPath = "short.txt";
      o.threads = threads;
      const osc::RunResult r = osc::RunAnalysis(params, o);
      ASSERT_EQ(r.spectrum.size(), 20u);
      int k = 0;
      for (const char* f : kAllFiles) {
        const std::string bytes = ReadFile(dir_ / f);
        if (threads == 1) {
          single.push_back(bytes);
        } else {
          EXPECT_EQ(bytes, single[k]) << f << " with " << threads << " threads";
        }
        ++k;
        fs::remove(dir_ / f);
      }
    }
  }
}

// Observers for progress and cancellation.
struct Recorder : osc::RunObserver {
  std::vector<double> fractions;
  long asked = 0;
  long stopAfter = -1;  // answer "stop" from this many questions on
  void OnProgress(double f) override { fractions.push_back(f); }
  bool ShouldStop() override { return stopAfter >= 0 && ++asked > stopAfter; }
};

TEST_F(Run, ProgressRisesToOne) {
  Recorder rec;
  osc::RunAnalysis(osc::DefaultParams(), Options(), &rec);
  ASSERT_EQ(rec.fractions.size(), record_.size() - 1);
  EXPECT_DOUBLE_EQ(rec.fractions.front(), 2.0 / record_.size());
  EXPECT_EQ(rec.fractions.back(), 1.0);
  for (size_t k = 1; k < rec.fractions.size(); ++k)
    EXPECT_GT(rec.fractions[k], rec.fractions[k - 1]);

  Recorder sweep;
  osc::RunOptions o = Options(osc::AnalysisType::Linear, osc::SpectrumSweep::LoRes);
  osc::RunAnalysis(Params({{&osc::ParamSet::TimeStep, 0.005}}), o, &sweep);
  ASSERT_FALSE(sweep.fractions.empty());
  EXPECT_EQ(sweep.fractions.back(), 1.0);
  for (size_t k = 1; k < sweep.fractions.size(); ++k) {
    EXPECT_GE(sweep.fractions[k], sweep.fractions[k - 1]);
  }
}

TEST_F(Run, CancelStopsTheRunAndLeavesWholeLines) {
  struct Case {
    osc::SpectrumSweep sweep;
    unsigned threads;
    long stopAfter;
  } cases[] = {
      {osc::SpectrumSweep::None, 1, 0},   {osc::SpectrumSweep::None, 1, 20},
      {osc::SpectrumSweep::LoRes, 1, 30}, {osc::SpectrumSweep::LoRes, 2, 0},
      {osc::SpectrumSweep::LoRes, 2, 5},
  };
  for (const auto& c : cases) {
    for (const char* f : kAllFiles) fs::remove(dir_ / f);
    Recorder stop;
    stop.stopAfter = c.stopAfter;
    osc::RunOptions o = Options(osc::AnalysisType::Nonlinear, c.sweep);
    o.threads = c.threads;
    // A sweep on several threads is asked every 20 ms: a fine time step keeps
    // it running long enough to be stopped, however fast its periods run.
    osc::ParamSet params = osc::DefaultParams();
    if (c.sweep != osc::SpectrumSweep::None) params.TimeStep = 1e-6;
    osctest::ExpectErrorNaming([&] { osc::RunAnalysis(params, o, &stop); }, {"cancelled"},
                               osc::Error::Kind::Cancelled);
    // Whatever was written is whole: complete lines of two numbers.
    for (const char* f : kAllFiles) {
      if (!fs::exists(dir_ / f)) continue;
      const Pairs lines = ReadResultFile(dir_ / f);
      EXPECT_LT(lines.size(), c.sweep == osc::SpectrumSweep::None ? record_.size() - 1 : 20u) << f;
    }
    if (c.sweep == osc::SpectrumSweep::None && c.stopAfter > 0) {
      EXPECT_GT(ReadResultFile(dir_ / "dyndisp.dat").size(), 0u);
    }
  }
}

// A sweep replaces the time-history files only when all its periods are done:
// one stopped while its last period is being integrated, on one thread or
// several, leaves those of the previous run as they were, and no temporary
// file behind.
TEST_F(Run, StoppedSweepKeepsThePreviousTimeHistories) {
  struct StopLate : osc::RunObserver {
    double done = 0;
    void OnProgress(double f) override { done = f; }
    bool ShouldStop() override { return done >= 0.9; }
  };
  const char* const timeHistories[] = {"dyndisp.dat", "dynacc.dat", "dynloops.dat"};
  // A fine time step makes the last period, which runs alone, last some
  // hundreds of milliseconds: time enough for the stop to be asked.
  const osc::ParamSet fine = Params({{&osc::ParamSet::TimeStep, 0.000001}});
  for (unsigned threads : {1u, 2u}) {
    MarkFiles();
    StopLate stop;
    osc::RunOptions o = Options(osc::AnalysisType::Nonlinear, osc::SpectrumSweep::LoRes);
    o.threads = threads;
    const std::string msg = Fails(fine, o, &stop);
    if (threads > 1 && msg == "no error") {
      // On two threads the last period runs beside the last group of the
      // others and may end before 90 % of the sweep is reported: the stop then
      // comes too late and the sweep completes, its files whole and new.
      for (const char* f : timeHistories) {
        EXPECT_EQ(ReadResultFile(dir_ / f).size(), record_.size() - 1) << f;
        EXPECT_FALSE(fs::exists(dir_ / (std::string(f) + ".part"))) << f;
      }
    } else {
      EXPECT_NE(msg.find("cancelled"), std::string::npos) << threads << " threads: " << msg;
      for (const char* f : timeHistories) {
        EXPECT_EQ(ReadFile(dir_ / f), std::string("old ") + f + "\r\n")
            << threads << " threads: " << f;
        EXPECT_FALSE(fs::exists(dir_ / (std::string(f) + ".part"))) << f;
      }
    }
    EXPECT_GE(ReadResultFile(dir_ / "dispspec.dat").size(), 17u) << threads << " threads";

    osc::RunAnalysis(Params({{&osc::ParamSet::TimeStep, 0.005}}), o);
    for (const char* f : timeHistories) {
      EXPECT_EQ(ReadResultFile(dir_ / f).size(), record_.size() - 1) << f;
      EXPECT_FALSE(fs::exists(dir_ / (std::string(f) + ".part"))) << f;
    }
  }
}

}  // namespace
