// oscilab-spectra's design options end to end: the target on the grid, a
// suite scaled to it and read back, the same files from merged parts, the
// sliding block's rows, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace osc {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::Slurp;

Outcome RunSpectra(const osctest::TempDir& dir, const std::string& args) {
  return test::RunIn(dir, "'" OSCILAB_SPECTRA_EXE "' " + args);
}

// The rows after the "# " block and the header, split at commas.
std::vector<std::vector<std::string>> Rows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(csv);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.starts_with("#")) continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> items;
    std::istringstream l(line);
    for (std::string item; std::getline(l, item, ',');) items.push_back(item);
    if (line.ends_with(',')) items.emplace_back();
    rows.push_back(items);
  }
  return rows;
}

constexpr const char* kAsce = "--target asce7-16:sds=1.0,sd1=0.6,tl=8";

TEST(DesignProgram, TargetOnTheGridAndReadBackAsAFileTarget) {
  osctest::TempDir dir;
  dir.Write("r.txt", "0,0\n0.02,0.5\n0.04,-1\n0.06,0\n");
  // Hand values (T0 = 0.12 s, TS = 0.6 s, TL = 8 s): 0.7 at T0 / 2, SDS = 1
  // from T0 to TS, SD1 / T beyond, SD1 TL / T^2 past TL.
  const std::map<double, double> expected{{0.06, 0.7}, {0.12, 1.0},  {0.6, 1.0},
                                          {1.2, 0.5},  {8.0, 0.075}, {10.0, 0.048}};
  const std::string grid = "--periods 0.06,0.12,0.6,1.2,8,10";
  Outcome o = RunSpectra(dir, "--record-file r.txt " + grid + " " + kAsce + " --target-out t.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string t = Slurp(dir.path() / "t.csv");
  EXPECT_TRUE(t.starts_with("# oscilab-spectra ")) << t;
  EXPECT_NE(t.find("# target options: --target asce7-16:sds=1.0,sd1=0.6,tl=8\n"),
            std::string::npos);
  EXPECT_NE(t.find("\nperiod_s,psa_g\n"), std::string::npos);
  const auto rows = Rows(t);
  ASSERT_EQ(rows.size(), expected.size());
  for (const auto& r : rows)
    EXPECT_NEAR(std::stod(r[1]), expected.at(std::stod(r[0])), 1e-12) << r[0];
  // The file, with its comment block, is a target file: the same values at
  // its own periods.
  o = RunSpectra(dir, "--record-file r.txt " + grid + " --target file:t.csv --target-out u.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Rows(Slurp(dir.path() / "u.csv")), rows);
}

// Three catalogue records fitted over 0.2 to 1.5 s.
constexpr const char* kSuiteStudy =
    "--record NRIDGE1-60 --record KERN1-16 --record IMPVAL1-35 --scale 2 --periods 0.1:3:30:log";
constexpr const char* kEc8 = " --target ec8:type=1,ground=C,ag=0.3";

TEST(DesignProgram, ScalesFileIsTheScaledSuiteWhoseMeanReachesTheTarget) {
  osctest::TempDir dir;
  Outcome o = RunSpectra(dir, std::string(kSuiteStudy) + kEc8 + " --fit 0.2:1.5 --scales s.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  const auto scales = Rows(Slurp(dir.path() / "s.csv"));
  ASSERT_EQ(scales.size(), 3u);
  const double suite = std::stod(scales[0][3]);
  // After each record's fit the mean of these three dips below 90 % of the
  // target somewhere in the range, so the suite factor is set by that period.
  ASSERT_GT(suite, 1.0);
  for (const auto& r : scales) {
    EXPECT_TRUE(fs::path(r[0]).is_absolute()) << r[0];  // catalogue records by their file
    EXPECT_EQ(std::stod(r[3]), suite);
  }
  // The third record's own scale 2 is carried into its scale.
  EXPECT_NEAR(std::stod(scales[2][1]), 2 * std::stod(scales[2][2]) * suite, 1e-12 * 10);
  // The file read as a suite: the spectra of the scaled records, computed by
  // the study (its own path, not the fit's), have a mean of at least 90 % of
  // the target at every fit period, and exactly 90 % where the suite factor
  // was set; each record's mean log distance to the
  // target there is ln(1 / suite factor).
  o = RunSpectra(dir,
                 "--suite s.csv --periods 0.1:3:30:log --target ec8:type=1,ground=C,ag=0.3 "
                 "--stats st.csv --out sp.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  double lowest = 1e9;
  for (const auto& r : Rows(Slurp(dir.path() / "st.csv"))) {
    const double T = std::stod(r[1]);
    if (r[2] != "psa_g" || T < 0.2 || T > 1.5) continue;
    lowest = std::min(lowest, std::stod(r[3]) / std::stod(r[10]));  // mean / target_psa_g
  }
  EXPECT_NEAR(lowest, 0.9, 1e-9);
  std::map<std::string, std::pair<double, int>> logDistance;
  const auto target = Rows(Slurp(dir.path() / "st.csv"));
  std::map<double, double> targetAt;
  for (const auto& r : target) targetAt[std::stod(r[1])] = std::stod(r[10]);
  for (const auto& r : Rows(Slurp(dir.path() / "sp.csv"))) {
    const double T = std::stod(r[3]);
    if (T < 0.2 || T > 1.5) continue;
    auto& [sum, n] = logDistance[r[0]];
    sum += std::log(targetAt.at(T) / std::stod(r[8]));
    ++n;
  }
  ASSERT_EQ(logDistance.size(), 3u);
  for (const auto& [record, s] : logDistance)
    EXPECT_NEAR(s.first / s.second, -std::log(suite), 1e-9) << record;
}

TEST(DesignProgram, FitAtOnePeriodPutsEveryScaledRecordOnTheTarget) {
  osctest::TempDir dir;
  // One period: f = PSA_tgt(T1) / PSA_rec(T1), the mean of the fitted
  // spectra equals the target there, so the suite factor is 1; the scaled
  // records, computed again by the study, have the target's PSA at T1
  // (SDS = 1 g: 0.5 s lies on the plateau from T0 = 0.12 s to TS = 0.6 s).
  Outcome o =
      RunSpectra(dir, std::string(kSuiteStudy) + " " + kAsce + " --fit-at 0.5 --scales s.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  for (const auto& r : Rows(Slurp(dir / "s.csv"))) {
    EXPECT_EQ(r[3], "1");
    EXPECT_EQ(r[4], "0");
  }
  o = RunSpectra(dir, "--suite s.csv --periods 0.5,1 --out sp.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  int checked = 0;
  for (const auto& r : Rows(Slurp(dir / "sp.csv")))
    if (r[3] == "0.5") {
      EXPECT_NEAR(std::stod(r[8]), 1.0, 1e-12) << r[0];
      ++checked;
    }
  EXPECT_EQ(checked, 3);
}

TEST(DesignProgram, MergedPartsWriteTheSingleRunsDesignFiles) {
  osctest::TempDir dir;
  const std::string design = std::string(kEc8) +
                             " --fit 0.2:1.5 --suite-rule ec8 --max-scale 1.5 "
                             "--scales S.csv --target-out T.csv --stats ST.csv";
  Outcome o = RunSpectra(dir, std::string(kSuiteStudy) + design + " --out single.csv -q");
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* f : {"S.csv", "T.csv", "ST.csv"})
    fs::rename(dir / f, dir / ("single-" + std::string(f)));
  for (int i = 1; i <= 2; ++i) {
    o = RunSpectra(
        dir, std::string(kSuiteStudy) + " -q --out p.csv --shard " + std::to_string(i) + "/2");
    ASSERT_EQ(o.status, 0) << o.err;
  }
  o = RunSpectra(dir, "--merge p.csv.part-1-of-2 p.csv.part-2-of-2 --out merged.csv" + design);
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* f : {"S.csv", "T.csv", "ST.csv"})
    EXPECT_EQ(Slurp(dir / f), Slurp(dir / ("single-" + std::string(f)))) << f;
  // The cap of 1.5 flags the records scaled by more.
  EXPECT_NE(o.err.find("above --max-scale 1.5"), std::string::npos) << o.err;
  EXPECT_NE(Slurp(dir / "S.csv").find("# flagged: record "), std::string::npos);
}

TEST(DesignProgram, SlidingBlockRowsOfARectangularPulse) {
  osctest::TempDir dir;
  // 0.3 g for 0.5 s, k_y = 0.1: A (A - a_y) t0^2 / (2 a_y) = 2.943 x 1.962 x
  // 0.25 / 1.962 = 0.73575 m, at rest at A t0 / a_y = 1.5 s; k_y = 0.3 and
  // 0.5 do not slide.
  dir.Write("pulse.txt", "0,2.943\n0.5,2.943\n");
  const Outcome o =
      RunSpectra(dir,
                 "--record-file pulse.txt --scale 1 --oscillator sliding --yield-coefficients "
                 "0.1,0.3,0.5 --out sl.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string csv = Slurp(dir / "sl.csv");
  EXPECT_NE(csv.find("# command: oscilab-spectra --record-file "), std::string::npos) << csv;
  EXPECT_NE(csv.find("--oscillator sliding --yield-coefficients 0.1,0.3,0.5\n"), std::string::npos);
  EXPECT_NE(csv.find("\nrecord,scale,ky_g,displacement_mm,sliding_time_s\n"), std::string::npos);
  const auto rows = Rows(csv);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NEAR(std::stod(rows[0][3]), 735.75, 1e-9);
  EXPECT_NEAR(std::stod(rows[0][4]), 1.5, 1e-12);
  for (int i : {1, 2}) {
    EXPECT_EQ(rows[i][3], "0");
    EXPECT_EQ(rows[i][4], "");
  }
}

TEST(DesignProgram, BadInputIsRefusedWithoutAnyOutputFile) {
  const std::string fit = std::string(kAsce) + " --fit 0.2:1.5";
  const struct {
    std::string args;
    int status;
    const char* needle;
  } cases[] = {
      {"--target asce7-16:sds=0,sd1=0.6,tl=8", 2, "sds=0 must be above 0"},
      {"--target asce7-16:sds=1,sd1=0.6,tl=0", 2, "tl=0 must be above 0"},
      {"--target ec8:type=1,ground=F,ag=0.3", 2, "ground=\"F\""},
      {"--target ec8:type=1,ground=A,ag=0", 2, "ag=0 must be above 0"},
      {"--target ec8:type=1,ground=A", 2, "ag is missing"},
      {"--target file:nofile.csv", 1, "nofile.csv"},
      {"--target file:tgt.csv", 2, "outside the file's periods"},
      {"--periods 0.2:1:5 --target file:tgt.csv --fit-at 0.1", 2, "outside the file's periods"},
      {"--periods 0.2:1:5 --target file:tgt.csv --target-out tgt.csv", 2, "the target file"},
      {"--target-out t.csv", 2, "--target-out: give --target"},
      {"--fit 0.2:1.5", 2, "--fit: give --target"},
      {std::string(kAsce) + " --fit 0.01:1.5", 2, "outside the grid's periods"},
      {std::string(kAsce) + " --fit 0.5:0.65", 2, "the fit needs at least 3"},
      {std::string(kAsce) + " --fit 1.5:0.2", 2, "TA must be below TB"},
      {std::string(kAsce) + " --fit 0.2", 2, "is not TA:TB"},
      {std::string(kAsce) + " --scales s.csv", 2, "--scales: only with --fit"},
      {fit + " --suite-rule eu", 2, "\"eu\" is not asce or ec8"},
      {fit + " --max-scale 0", 2, "--max-scale"},
      {fit + " --fit-at 1", 2, "give one of --fit and --fit-at"},
      {fit + " --scales s.csv --record-file zero.txt", 1, "cannot be scaled"},
      {"--oscillator sliding", 2, "--yield-coefficients LIST"},
      {"--oscillator sliding --yield-coefficients 0.1,0", 2, "must be greater than 0"},
      {"--oscillator sliding --yield-coefficients -0.1", 2, "must be greater than 0"},
      {"--yield-coefficients 0.1", 2, "only with --oscillator sliding"},
      {"--one-way", 2, "only with --oscillator sliding"},
      {"--oscillator sliding --yield-coefficients 0.1 --periods hi", 2, "no damping, periods"},
      {"--oscillator sliding --yield-coefficients 0.1 --stats st.csv", 2, "--stats"},
      {"--oscillator sliding --yield-coefficients 0.1 --shard 1/2", 2, "one process"},
      {"--oscillator sliding --yield-coefficients 0.1 --record-file bad.txt", 1, "bad.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    osctest::TempDir dir;
    dir.Write("r.txt", "0,0\n0.02,0.5\n0.04,1.2\n0.06,-0.4\n0.08,-1.5\n0.1,0\n");
    dir.Write("zero.txt", "0,0\n0.02,0\n0.04,0\n");
    dir.Write("bad.txt", "0,0\n0.02,x\n");
    dir.Write("tgt.csv", "period_s,psa_g\n0.2,1\n1,0.5\n");  // not down to 0.1 s
    const Outcome r = RunSpectra(dir, "--record-file r.txt " + c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.needle), std::string::npos) << r.err;
    for (const char* f : {"spectra.csv", "t.csv", "s.csv", "st.csv"})
      EXPECT_FALSE(fs::exists(dir / f)) << f;
    EXPECT_TRUE(test::NoStagingFiles(dir));
  }
}

}  // namespace
}  // namespace osc
