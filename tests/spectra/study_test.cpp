// Spectra studies: fixed-strength rows against the analysis's own sweep
// files, constant-ductility rows against single time histories, suite
// statistics against hand-worked values, and the same bytes on any number of
// threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "data/line_format.h"
#include "engine/analysis.h"
#include "model/number_text.h"
#include "spectra/period_grid.h"
#include "study/study.h"
#include "study/study_csv.h"
#include "study_of.h"
#include "temp_dir.h"

namespace osc {
namespace {

// A short record with two frequencies under a rising and decaying envelope,
// "time,acc" lines at 0.02 s.
std::string ShortRecord(int n, double amplitude, double f1, double f2) {
  std::string s;
  char line[96];
  for (int i = 0; i <= n; ++i) {
    const double t = i * 0.02;
    const double env = std::sin(M_PI * i / n);
    const double a =
        amplitude * env * (std::sin(2 * M_PI * f1 * t) + 0.6 * std::sin(2 * M_PI * f2 * t));
    std::snprintf(line, sizeof line, "%.2f,%.17g\n", t, a);
    s += line;
  }
  return s;
}

std::vector<std::pair<double, double>> Pairs(const std::filesystem::path& p) {
  return ReadPairFile(p);
}

TEST(SpectraStudy, FixedStrengthRowsAreTheSweepsNumbers) {
  osctest::TempDir dir;
  dir.Write("rec.txt", ShortRecord(150, 4.0, 1.3, 3.1));
  for (const auto kind : {OscillatorKind::Linear, OscillatorKind::Nonlinear}) {
    for (const char* grid : {"lo", "hi"}) {
      SCOPED_TRACE(std::string(OscillatorKindName(kind)) + " " + grid);
      Study s = StudyOf(dir, kind, grid);
      s.params.CyclicDeg = 0.05;  // degradation on, so the nonlinear sweep differs from linear
      s.params.YieldDisp = 0.02;
      const StudyResult r = RunStudy(s);

      RunOptions o;
      o.type = kind == OscillatorKind::Nonlinear ? AnalysisType::Nonlinear : AnalysisType::Linear;
      o.sweep = std::string(grid) == "lo" ? SpectrumSweep::LoRes : SpectrumSweep::HiRes;
      o.record.userSupplied = true;
      o.record.userPath = "rec.txt";
      o.workDir = dir.path();
      RunAnalysis(s.params, o);
      const auto disp = Pairs(dir.path() / kDispSpecFile);
      const auto acc = Pairs(dir.path() / kAccSpecFile);
      ASSERT_EQ(r.spectrum.size(), disp.size());
      for (size_t k = 0; k < disp.size(); ++k) {
        EXPECT_EQ(s.periods[r.spectrum[k].period], disp[k].first) << k;
        EXPECT_EQ(r.spectrum[k].sdMm, disp[k].second) << k;
        EXPECT_EQ(r.spectrum[k].saG, acc[k].second) << k;
      }
    }
  }
}

TEST(SpectraStudy, ConstantDuctilityRowsReproduceAsTimeHistories) {
  osctest::TempDir dir;
  dir.Write("rec.txt", ShortRecord(250, 6.0, 1.1, 2.7));
  Study s = StudyOf(dir, OscillatorKind::Nonlinear, "0.4,0.8,1.5");
  s.ductilityTargets = {2, 4};
  const StudyResult r = RunStudy(s);
  ASSERT_EQ(r.ductility.size(), 6u);
  int converged = 0;
  for (const DuctilityRow& row : r.ductility) {
    const double target = s.ductilityTargets[row.target];
    const double T = s.periods[row.period];
    SCOPED_TRACE("mu " + FormatNumber(target) + ", T " + FormatNumber(T));
    if (!row.converged) {
      EXPECT_NE(row.status, "converged");
      continue;
    }
    ++converged;
    EXPECT_LE(std::fabs(row.mu / target - 1), 0.01);
    // The same oscillator as a single NONLINEAR time history.
    const RunResult th = TimeHistoryOfRow(dir, s, row.eta, T);
    ASSERT_TRUE(th.Ductility.has_value());
    EXPECT_EQ(*th.Ductility, row.mu);
    EXPECT_EQ(th.RespDisp, row.umMm);
    // Strength and the elastic force it is compared with.
    EXPECT_DOUBLE_EQ(row.fyMn, row.eta * s.params.PeakResistance);
    EXPECT_NEAR(row.cy, row.fyMn * 1e6 / (SweepMass(s.params.Stiffness, T) * 9.81), 1e-12 * row.cy);
    EXPECT_GT(row.r, 1.0);  // a yielding system is weaker than the elastic one
  }
  EXPECT_GE(converged, 5);
}

TEST(SpectraStudy, UnreachableTargetIsReportedNotInvented) {
  osctest::TempDir dir;
  // A record of zeros: nothing moves, no strength gives any ductility.
  std::string zeros;
  for (int i = 0; i <= 50; ++i) zeros += FormatNumber(i * 0.02) + ",0\n";
  dir.Write("rec.txt", zeros);
  Study s = StudyOf(dir, OscillatorKind::Nonlinear, "0.5");
  s.ductilityTargets = {2};
  const StudyResult r = RunStudy(s);
  ASSERT_EQ(r.ductility.size(), 1u);
  EXPECT_FALSE(r.ductility[0].converged);
  EXPECT_EQ(r.unconverged, 1u);
  EXPECT_NE(r.ductility[0].status.find("does not move"), std::string::npos)
      << r.ductility[0].status;
  const std::string rows = StudyRowsCsv(s, r);
  EXPECT_NE(rows.find("rec.txt,1,5,2,0.5,,,,,,,,,0,0,"), std::string::npos) << rows;
}

TEST(SpectraStudy, SuiteStatisticsOfScaledCopies) {
  // Scales 1, 2 and 4 of one record: an elastic SD of x, 2x and 4x exactly.
  // Mean 7x/3, sample std x*sqrt(7/3); lognormal median exp(mean ln) = 2x,
  // sigma_ln = ln 2, p16 = x, p84 = 4x.
  osctest::TempDir dir;
  dir.Write("rec.txt", ShortRecord(150, 3.0, 1.3, 3.1));
  Study s = StudyOf(dir, OscillatorKind::Elastic, "1");
  s.records = {{"rec.txt", false, 1.0}, {"rec.txt", false, 2.0}, {"rec.txt", false, 4.0}};
  const StudyResult r = RunStudy(s);
  const double x = r.spectrum[0].sdMm;
  ASSERT_EQ(r.spectrum[1].sdMm, 2 * x);
  ASSERT_EQ(r.spectrum[2].sdMm, 4 * x);
  const std::string stats = StudyStatsCsv(s, r);
  std::istringstream in(stats);
  std::string header, line;
  std::getline(in, header);
  EXPECT_EQ(header, "damping_pct,period_s,quantity,mean,std,median,sigma_ln,p16,p84,n");
  std::getline(in, line);  // sd_mm comes first
  std::vector<std::string> f;
  std::stringstream ls(line);
  for (std::string item; std::getline(ls, item, ',');) f.push_back(item);
  ASSERT_EQ(f.size(), 10u) << line;
  EXPECT_EQ(f[2], "sd_mm");
  const auto num = [&](int k) { return *ParseNumber(f[k]); };
  EXPECT_NEAR(num(3), 7 * x / 3, 1e-12 * x);
  EXPECT_NEAR(num(4), x * std::sqrt(7.0 / 3.0), 1e-12 * x);
  EXPECT_NEAR(num(5), 2 * x, 1e-12 * x);
  EXPECT_NEAR(num(6), std::log(2.0), 1e-12);
  EXPECT_NEAR(num(7), x, 1e-12 * x);
  EXPECT_NEAR(num(8), 4 * x, 1e-12 * x);
  EXPECT_EQ(f[9], "3");
}

TEST(SpectraStudy, SameBytesOnAnyNumberOfThreads) {
  osctest::TempDir dir;
  dir.Write("rec.txt", ShortRecord(150, 5.0, 1.3, 3.1));
  dir.Write("rec2.txt", ShortRecord(120, 3.0, 0.7, 2.2));
  for (const auto kind : {OscillatorKind::Elastic, OscillatorKind::Nonlinear}) {
    Study s = StudyOf(dir, kind, kind == OscillatorKind::Elastic ? "hi" : "0.3:1.2:4");
    s.records.push_back({"rec2.txt", false, 1.5});
    s.dampingsPct = {2, 5};
    if (kind == OscillatorKind::Nonlinear) s.ductilityTargets = {3};
    std::string first;
    for (unsigned threads : {1u, 2u, 3u}) {
      s.threads = threads;
      const StudyResult r = RunStudy(s);
      const std::string all = StudyCommentBlock(s, r) + StudyRowsCsv(s, r) + StudyStatsCsv(s, r);
      if (threads == 1) {
        first = all;
      } else {
        EXPECT_EQ(all, first) << OscillatorKindName(kind) << ", " << threads << " threads";
      }
    }
  }
}

// Records of very different lengths share the threads: the tasks of a long
// record run beside those of short ones. Every thread count gives the bytes
// of one thread, each record's rows are those of a study of that record
// alone, and every period is told once.
TEST(SpectraStudy, RecordsOfDifferentLengthsShareTheThreads) {
  osctest::TempDir dir;
  const int lengths[] = {40, 400, 150};
  for (int i = 0; i < 3; ++i) {
    dir.Write("r" + std::to_string(i) + ".txt", ShortRecord(lengths[i], 4.0, 1.1 + 0.4 * i, 2.9));
  }
  for (const auto kind : {OscillatorKind::Linear, OscillatorKind::Nonlinear}) {
    SCOPED_TRACE(OscillatorKindName(kind));
    Study s = StudyOf(dir, kind, "lo");
    s.records = {{"r0.txt", false, 1.0}, {"r1.txt", false, 1.0}, {"r2.txt", false, 1.0}};
    s.dampingsPct = {2, 5};
    std::string first;
    for (unsigned threads : {1u, 2u, 4u}) {
      s.threads = threads;
      std::vector<int> told(3 * 2 * 20, 0);
      const StudyResult r =
          RunStudy(s, nullptr, [&](const StudyResult&, size_t rec, size_t d, size_t p) {
            ++told.at((rec * 2 + d) * 20 + p);
          });
      EXPECT_EQ(std::count(told.begin(), told.end(), 1), static_cast<long>(told.size()));
      const std::string rows = StudyRowsCsv(s, r);
      if (threads == 1) {
        first = rows;
      } else {
        EXPECT_EQ(rows, first) << threads << " threads";
      }
    }
    // Each record alone: its lines are the suite's lines of that record.
    std::istringstream suiteLines(first);
    std::string header, line;
    std::getline(suiteLines, header);
    std::vector<std::string> suite;
    while (std::getline(suiteLines, line)) suite.push_back(line);
    ASSERT_EQ(suite.size(), 3u * 2 * 20);
    for (std::size_t i = 0; i < 3; ++i) {
      Study one = s;
      one.records = {s.records[i]};
      one.threads = 2;
      std::istringstream alone(StudyRowsCsv(one, RunStudy(one)));
      std::getline(alone, line);
      for (std::size_t j = 0; j < 40; ++j) {
        ASSERT_TRUE(std::getline(alone, line));
        EXPECT_EQ(line, suite[i * 40 + j]) << "record " << i << " line " << j;
      }
    }
  }
}

TEST(SpectraStudy, ProgressReachesOneAndAStopCancels) {
  osctest::TempDir dir;
  dir.Write("rec.txt", ShortRecord(150, 5.0, 1.3, 3.1));
  Study s = StudyOf(dir, OscillatorKind::Nonlinear, "hi");
  s.threads = 2;
  struct Watch : RunObserver {
    double last = 0;
    int periods = 0;
    bool stop = false;
    void OnProgress(double f) override { last = f; }
    bool ShouldStop() override { return stop; }
  } watch;
  RunStudy(s, &watch, [&](const StudyResult&, size_t, size_t, size_t) { ++watch.periods; });
  EXPECT_DOUBLE_EQ(watch.last, 1.0);
  EXPECT_EQ(watch.periods, 100);

  watch.stop = true;
  try {
    RunStudy(s, &watch);
    ADD_FAILURE() << "no stop";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Cancelled) << e.what();
  }
}

}  // namespace
}  // namespace osc

namespace osc {
namespace {

// A PEER AT2 file is read as such (accelerations in g), in a study as in
// every other reader: the same spectrum as the pairs file of the same motion.
TEST(SpectraStudy, At2RecordsAreReadInG) {
  osctest::TempDir dir;
  dir.Write("r.AT2",
            "PEER NGA STRONG MOTION DATABASE RECORD\n"
            "Test Valley, 01/02/2003, Station A, 090\n"
            "ACCELERATION TIME SERIES IN UNITS OF G\n"
            "NPTS=      8, DT=   .0100 SEC\n"
            "  .1000E-01 -.2500E-01  0.12345E-00   -1.5E-1\n"
            "  .0000E+00  2.0E-02  -.1234E-01  .05\n");
  const double g[] = {0.01, -0.025, 0.12345, -0.15, 0.0, 0.02, -0.01234, 0.05};
  std::string pairs;
  char line[96];
  for (int i = 0; i < 8; ++i) {
    std::snprintf(line, sizeof line, "%.2f,%.17g\n", i * 0.01, g[i] * 9.81);
    pairs += line;
  }
  dir.Write("r.txt", pairs);
  Study s = StudyOf(dir, OscillatorKind::Elastic, "0.05,0.2");
  s.records = {{"r.AT2", false, 1.0}, {"r.txt", false, 1.0}};
  const StudyResult r = RunStudy(s);
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.records[0].points, 8u);
  EXPECT_NEAR(r.records[0].pgaG, 0.15, 1e-12);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_NEAR(r.spectrum[p].sdMm, r.spectrum[2 + p].sdMm, 1e-12 * r.spectrum[2 + p].sdMm) << p;
  }
}

}  // namespace
}  // namespace osc
