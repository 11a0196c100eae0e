// Analysis runs: modes, sweeps, period fields, and every way a run can fail,
// with the files it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "engine/analysis.h"
#include "model/error.h"
#include "model/number_text.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using osctest::Pairs;
using osctest::Params;
using osctest::ReadFile;
using osctest::ReadResultFile;
using osctest::TempDir;
using osctest::Texts;
using osctest::WriteFile;

const char* const kAllFiles[] = {"dyndisp.dat", "dynacc.dat", "dynloops.dat", "dispspec.dat",
                                 "accspec.dat"};

// A short record and a run of it in a private folder.
class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = osctest::SineRecord(100, 0.02, 4, 1.0, 2.6);
    osctest::WriteRecord(dir_.path(), "rec.txt", record_);
  }

  osc::RunOptions Options(osc::AnalysisType type = osc::AnalysisType::Nonlinear,
                          osc::SpectrumSweep sweep = osc::SpectrumSweep::None) const {
    osc::RunOptions o;
    o.type = type;
    o.sweep = sweep;
    o.workDir = dir_.path();
    o.record.userSupplied = true;
    o.record.userPath = "rec.txt";
    return o;
  }

  // Runs and returns the error message, or "no error".
  std::string Fails(const osc::ParamSet& params, const osc::RunOptions& o,
                    osc::RunObserver* obs = nullptr) {
    return osctest::ErrorMessageOf([&] { osc::RunAnalysis(params, o, obs); });
  }
  std::string Fails(const osc::ParamSet& params) { return Fails(params, Options()); }
  // As the window runs: the texts read first, then the run.
  std::string FailsFromTexts(const osc::ParamTexts& texts, const osc::RunOptions& o) {
    return osctest::ErrorMessageOf([&] { osc::RunAnalysis(osc::ReadParamSet(texts), o); });
  }

  // Writes a marker into all five result files.
  void MarkFiles() {
    for (const char* f : kAllFiles) WriteFile(dir_ / f, std::string("old ") + f + "\r\n");
  }
  void ExpectMarked(const std::string& what) {
    for (const char* f : kAllFiles) {
      EXPECT_EQ(ReadFile(dir_ / f), std::string("old ") + f + "\r\n") << what << ": " << f;
    }
  }

  TempDir dir_;
  Pairs record_;
};

// The time a message names as "t = <number> s".
double TimeIn(const std::string& msg) {
  const size_t at = msg.find("t = ");
  if (at == std::string::npos) return NAN;
  const size_t end = msg.find(' ', at + 4);
  return osc::ParseNumber(msg.substr(at + 4, end - at - 4)).value_or(NAN);
}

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
    EXPECT_NE(msg.find("cancelled"), std::string::npos) << threads << " threads: " << msg;
    for (const char* f : timeHistories) {
      EXPECT_EQ(ReadFile(dir_ / f), std::string("old ") + f + "\r\n")
          << threads << " threads: " << f;
      EXPECT_FALSE(fs::exists(dir_ / (std::string(f) + ".part"))) << f;
    }
    EXPECT_GE(ReadResultFile(dir_ / "dispspec.dat").size(), 17u) << threads << " threads";

    osc::RunAnalysis(Params({{&osc::ParamSet::TimeStep, 0.005}}), o);
    for (const char* f : timeHistories) {
      EXPECT_EQ(ReadResultFile(dir_ / f).size(), record_.size() - 1) << f;
      EXPECT_FALSE(fs::exists(dir_ / (std::string(f) + ".part"))) << f;
    }
  }
}

struct StartFailure {
  const char* name;
  osc::ParamTexts texts;
  osc::AnalysisType type;
  std::vector<const char*> needles;
};

TEST_F(Run, RunsThatCannotStartNameTheProblemAndLeaveTheFilesAlone) {
  const StartFailure cases[] = {
      {"non-number",
       Texts({{"mass", "abc"}}),
       osc::AnalysisType::Nonlinear,
       {"Mass (kg): \"abc\" is not a number"}},
      {"empty text",
       Texts({{"pinch5", ""}}),
       osc::AnalysisType::Nonlinear,
       {"Pinching # 5", "is not a number"}},
      {"peak resistance 0",
       Texts({{"peak-resistance", "0"}}),
       osc::AnalysisType::Linear,
       {"division by zero", "Peak Resistance"}},
      {"peak resistance below -0.203",
       Texts({{"peak-resistance", "-0.21"}}),
       osc::AnalysisType::Nonlinear,
       {"invalid operation", "Peak Resistance"}},
      {"peak displacement 0",
       Texts({{"disp-peak", "0"}}),
       osc::AnalysisType::Nonlinear,
       {"division by zero", "Displacement @ Peak"}},
      {"mass 0",
       Texts({{"mass", "0"}}),
       osc::AnalysisType::Linear,
       {"division by zero", "Mass (kg)"}},
      {"pinching 3 is 0",
       Texts({{"pinch3", "0"}}),
       osc::AnalysisType::Nonlinear,
       {"division by zero", "Pinching # 3"}},
      {"pinching 5 is 0",
       Texts({{"pinch5", "0"}}),
       osc::AnalysisType::Linear,
       {"division by zero", "Pinching # 5"}},
      {"shape properties sum to 0",
       Texts({{"shape1", "0.5"}, {"shape2", "-0.5"}}),
       osc::AnalysisType::Nonlinear,
       {"division by zero", "Shape Property"}},
      {"time step 0", Texts({{"time-step", "0"}}), osc::AnalysisType::Linear, {"Time Step (sec)"}},
      {"negative time step",
       Texts({{"time-step", "-0.0001"}}),
       osc::AnalysisType::Nonlinear,
       {"Time Step (sec)"}},
      {"alpha 0 when nonlinear",
       Texts({{"alpha", "0"}}),
       osc::AnalysisType::Nonlinear,
       {"division by zero", "In-Cycle (alpha)"}},
      {"negative stiffness x mass",
       Texts({{"stiffness", "-3.92"}}),
       osc::AnalysisType::Linear,
       {"invalid operation", "negative"}},
  };
  for (const auto& c : cases) {
    MarkFiles();
    const std::string msg = FailsFromTexts(c.texts, Options(c.type));
    for (const char* n : c.needles)
      EXPECT_NE(msg.find(n), std::string::npos) << c.name << ": " << msg;
    ExpectMarked(c.name);
    // A sweep refuses to start the same way, except for a zero mass, which
    // it replaces by the masses of its periods.
    if (std::string(c.name) == "mass 0") {
      EXPECT_EQ(FailsFromTexts(c.texts, Options(c.type, osc::SpectrumSweep::LoRes)), "no error");
      continue;
    }
    const std::string sweepMsg =
        FailsFromTexts(c.texts, Options(c.type, osc::SpectrumSweep::LoRes));
    EXPECT_NE(sweepMsg, "no error") << c.name;
    ExpectMarked(std::string(c.name) + " (sweep)");
  }
}

TEST_F(Run, RecordFailuresNameTheFileAndLeaveTheFilesAlone) {
  const struct {
    const char* name;
    const char* contents;  // nullptr: no file
    std::vector<const char*> needles;
  } cases[] = {
      {"missing", nullptr, {"missing.txt"}},
      {"empty", "", {"bad.txt", "0 points"}},
      {"one point", "0,1\n", {"bad.txt", "1 point"}},
      {"odd count", "0,1\n0.02\n", {"bad.txt", "line 2"}},
      {"non-number", "0,1\n0.02,x\n", {"bad.txt", "line 2", "\"x\""}},
      {"times not increasing", "0,1\n0.02,2\n0.01,3\n", {"bad.txt", "point 3", "line 3"}},
  };
  for (const auto& c : cases) {
    MarkFiles();
    osc::RunOptions o = Options();
    o.record.userPath = c.contents ? "bad.txt" : "missing.txt";
    if (c.contents) WriteFile(dir_ / "bad.txt", c.contents);
    const std::string msg = Fails(osc::DefaultParams(), o);
    for (const char* n : c.needles)
      EXPECT_NE(msg.find(n), std::string::npos) << c.name << ": " << msg;
    ExpectMarked(c.name);
  }
  // A catalogue record that is nowhere to be found, and an empty user name.
  osc::RunOptions cat = Options();
  cat.record.userSupplied = false;
  cat.record.catalogueName = "KERN1-16";
  EXPECT_NE(Fails(osc::DefaultParams(), cat).find("KERN1-16.DAT"), std::string::npos);
  osc::RunOptions blank = Options();
  blank.record.userPath = "";
  EXPECT_NE(Fails(osc::DefaultParams(), blank).find("no record file name"), std::string::npos);
  ExpectMarked("catalogue");
}

TEST_F(Run, ResultFilesThatCannotBeCreatedAreNamed) {
  osc::RunOptions o = Options();
  o.workDir = dir_ / "no-such-folder";
  o.record.userPath = (dir_ / "rec.txt").string();
  const std::string msg = Fails(osc::DefaultParams(), o);
  EXPECT_NE(msg.find("dyndisp.dat"), std::string::npos) << msg;
  EXPECT_NE(msg.find("no-such-folder"), std::string::npos) << msg;
}

TEST_F(Run, CatalogueRecordsAreReadFromTheWorkingFolder) {
  osctest::WriteRecord(dir_.path(), "NRIDGE1-60.DAT", record_);
  osc::RunOptions o = Options();
  o.record = osc::RecordChoice();
  const osc::RunResult r = osc::RunAnalysis(osc::DefaultParams(), o);
  EXPECT_EQ(r.recordFile, dir_ / "NRIDGE1-60.DAT");
  EXPECT_EQ(ReadResultFile(dir_ / "dyndisp.dat").size(), record_.size() - 1);
}

TEST_F(Run, LinearRunsNeedNoInCycleAlpha) {
  EXPECT_EQ(Fails(Params({{&osc::ParamSet::InCycleAlpha, 0}}), Options(osc::AnalysisType::Linear)),
            "no error");
  EXPECT_EQ(Fails(Params({{&osc::ParamSet::InCycleAlpha, 0}, {&osc::ParamSet::TimeStep, 0.005}}),
                  Options(osc::AnalysisType::Linear, osc::SpectrumSweep::LoRes)),
            "no error");
}

TEST_F(Run, PeriodAndDuctilityFaultsComeAfterTheIntegration) {
  // A zero stiffness: the linear run integrates, then cannot give a period.
  std::string msg =
      Fails(Params({{&osc::ParamSet::Stiffness, 0}}), Options(osc::AnalysisType::Linear));
  EXPECT_NE(msg.find("division by zero"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Stiffness"), std::string::npos) << msg;
  EXPECT_EQ(ReadResultFile(dir_ / "dyndisp.dat").size(), record_.size() - 1);
  // A nonlinear run cannot even start: the envelope divides by the stiffness.
  EXPECT_NE(Fails(Params({{&osc::ParamSet::Stiffness, 0}})).find("division by zero"),
            std::string::npos);
  // Nor can a sweep, whose masses come from the stiffness.
  MarkFiles();
  msg = Fails(Params({{&osc::ParamSet::Stiffness, 0}}),
              Options(osc::AnalysisType::Linear, osc::SpectrumSweep::HiRes));
  EXPECT_NE(msg.find("division by zero"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Stiffness (MN/m)"), std::string::npos) << msg;
  ExpectMarked("sweep with zero stiffness");

  // A zero yield displacement: the ductility demand of mode 1 only.
  msg = Fails(Params({{&osc::ParamSet::YieldDisp, 0}}));
  EXPECT_NE(msg.find("division by zero"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Displacement @ Yield"), std::string::npos) << msg;
  EXPECT_EQ(ReadResultFile(dir_ / "dyndisp.dat").size(), record_.size() - 1);
  EXPECT_EQ(Fails(Params({{&osc::ParamSet::YieldDisp, 0}}), Options(osc::AnalysisType::Linear)),
            "no error");
}

TEST_F(Run, OverflowsStopTheRunAtATimeOfTheRecord) {
  // Calm for 0.08 s, then an acceleration beyond all reason.
  Pairs spike;
  for (int k = 0; k <= 10; ++k) spike.emplace_back(k * 0.02, k == 5 ? 1e300 : 0.0);
  osctest::WriteRecord(dir_.path(), "spike.txt", spike);
  osc::RunOptions o = Options();
  o.record.userPath = "spike.txt";
  std::string msg = Fails(osc::DefaultParams(), o);
  EXPECT_NE(msg.find("overflow"), std::string::npos) << msg;
  double t = TimeIn(msg);
  EXPECT_GE(t, 0.08) << msg;
  EXPECT_LT(t, 0.1) << msg;
  // The lines before the fault are whole; nothing infinite was written.
  EXPECT_EQ(ReadResultFile(dir_ / "dyndisp.dat").size(), 4u);
  EXPECT_EQ(ReadResultFile(dir_ / "dynloops.dat").size(), 4u);

  // A huge resistance scale factor: exp() of the saturation argument overflows.
  msg = Fails(Params({{&osc::ParamSet::ResistanceSF, 1e5}}));
  EXPECT_NE(msg.find("overflow"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Resistance SF"), std::string::npos) << msg;
  t = TimeIn(msg);
  EXPECT_GT(t, 0.0) << msg;
  EXPECT_LT(t, 2.0) << msg;
  for (const char* f : {"dyndisp.dat", "dynacc.dat", "dynloops.dat"}) ReadResultFile(dir_ / f);

  // A pinching width so small that the pinching term overflows.
  msg = Fails(Params({{&osc::ParamSet::Pinch3, 1e-160},
                      {&osc::ParamSet::Pinch4, 0},
                      {&osc::ParamSet::Pinch5, 0.1}}));
  EXPECT_NE(msg.find("overflow"), std::string::npos) << msg;
  EXPECT_NE(msg.find("pinching"), std::string::npos) << msg;
  EXPECT_FALSE(std::isnan(TimeIn(msg))) << msg;
}

TEST_F(Run, OverflowsOfTheRunsConstantsAndResultsAreFaults) {
  const struct {
    const char* name;
    osc::ParamSet params;
    osc::AnalysisType type;
    const char* names;
    bool filesWritten;  // the fault comes after the integration
  } cases[] = {
      {"zero-force displacement", Params({{&osc::ParamSet::InCycleAlpha, 1e-320}}),
       osc::AnalysisType::Nonlinear, "In-Cycle (alpha)", false},
      {"yield ratio",
       Params({{&osc::ParamSet::YieldDisp, 1e300}, {&osc::ParamSet::PeakDisp, 1e-10}}),
       osc::AnalysisType::Linear, "yield", false},
      {"ductility", Params({{&osc::ParamSet::YieldDisp, 1e-310}}), osc::AnalysisType::Nonlinear,
       "ductility", true},
      {"period", Params({{&osc::ParamSet::Stiffness, 1e-320}}), osc::AnalysisType::Linear, "period",
       true},
  };
  for (const auto& c : cases) {
    MarkFiles();
    const std::string msg = Fails(c.params, Options(c.type));
    EXPECT_NE(msg.find("overflow"), std::string::npos) << c.name << ": " << msg;
    EXPECT_NE(msg.find(c.names), std::string::npos) << c.name << ": " << msg;
    if (c.filesWritten) {
      EXPECT_EQ(ReadResultFile(dir_ / "dyndisp.dat").size(), record_.size() - 1) << c.name;
    } else {
      ExpectMarked(c.name);
    }
  }
}

TEST_F(Run, MoreThanTenThousandCyclesStopTheRun) {
  // A ground acceleration that changes sign at every point, with a tiny
  // yield displacement: every two points make a cycle.
  Pairs flutter;
  for (int k = 0; k < 25000; ++k) flutter.emplace_back(k * 0.001, k % 2 ? 5.0 : -5.0);
  osctest::WriteRecord(dir_.path(), "flutter.txt", flutter);
  osc::RunOptions o = Options();
  o.record.userPath = "flutter.txt";
  const std::string msg =
      Fails(Params({{&osc::ParamSet::YieldDisp, 1e-9}, {&osc::ParamSet::TimeStep, 0.001}}), o);
  EXPECT_NE(msg.find("more than 10000"), std::string::npos) << msg;
  const double t = TimeIn(msg);
  EXPECT_GT(t, 10.0) << msg;
  EXPECT_LT(t, 25.0) << msg;
}

}  // namespace
