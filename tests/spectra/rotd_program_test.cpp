// oscilab-spectra with two-component records and RotD spectra: the rows and
// their block, byte-identical files for any thread count and shard split,
// and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace osc {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::Slurp;

Outcome Spectra(const osctest::TempDir& dir, const std::string& args) {
  return test::RunIn(dir, "'" OSCILAB_SPECTRA_EXE "' " + args);
}

// Two components at 0.02 s, the second two points longer; a third at 0.01 s.
constexpr const char* kEast =
    "0,0\n0.02,0.5\n0.04,1.2\n0.06,-0.4\n0.08,-1.5\n0.1,0.3\n0.12,1.1\n0.14,-0.2\n0.16,0\n";
constexpr const char* kNorth =
    "0,0\n0.02,-0.3\n0.04,0.8\n0.06,1.4\n0.08,-0.6\n0.1,-1.2\n0.12,0.4\n0.14,0.9\n0.16,-0.1\n"
    "0.18,0.2\n0.2,0\n";
constexpr const char* kFine = "0,0\n0.01,0.2\n0.02,0.5\n0.03,-0.1\n0.04,0\n";
constexpr const char* kZero =
    "0,0\n0.02,0\n0.04,0\n0.06,0\n0.08,0\n0.1,0\n0.12,0\n0.14,0\n0.16,0\n";

void WriteRecords(const osctest::TempDir& dir) {
  dir.Write("e.txt", kEast);
  dir.Write("n.txt", kNorth);
  dir.Write("f.txt", kFine);
  dir.Write("z.txt", kZero);
  dir.Write("pairs.csv", "path,scale,path2\ne.txt,1,n.txt\nn.txt,2.5,e.txt\n");
}

// The CSV lines after the "# " block.
std::vector<std::string> Rows(const std::string& csv) {
  std::vector<std::string> rows;
  std::istringstream in(csv);
  for (std::string l; std::getline(in, l);)
    if (!l.starts_with("# ")) rows.push_back(l);
  return rows;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f(1);
  for (char c : line) {
    if (c == ',') f.emplace_back();
    else f.back().push_back(c);
  }
  return f;
}

TEST(RotdProgram, RowsBlockAndTheShorterLength) {
  osctest::TempDir dir;
  WriteRecords(dir);
  const Outcome o = Spectra(dir,
                            "--record-file e.txt --scale 2 --component2 n.txt --rotd 50,100 "
                            "--damping 2,5 --periods 0.1,0.5,1 --quiet");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string csv = Slurp(dir.path() / "spectra.csv");
  const std::string folder = fs::canonical(dir.path()).string();
  EXPECT_NE(csv.find("# command: oscilab-spectra --record-file " + folder + "/e.txt --component2 " +
                     folder +
                     "/n.txt --scale 2 --oscillator elastic --damping 2,5 --periods "
                     "0.1,0.5,1 --rotd 50,100\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("#   component 2: " + folder + "/n.txt\n"), std::string::npos) << csv;
  // The SHA-256 of n.txt's bytes, from the system's sha256sum.
  const Outcome sum = test::RunIn(dir, "sha256sum n.txt");
  ASSERT_EQ(sum.status, 0);
  EXPECT_NE(csv.find("#   component 2 sha256: " + sum.out.substr(0, 64) + "\n"), std::string::npos);
  EXPECT_NE(csv.find("#   component 2 points: 11; the components differ in length: the first 9 "
                     "points of each are used\n"),
            std::string::npos)
      << csv;
  const std::vector<std::string> rows = Rows(csv);
  ASSERT_EQ(rows.size(), 1u + 2 * 2 * 3);
  EXPECT_EQ(rows[0], "record,scale,damping_pct,rotd,period_s,sd_mm,sv_mm_s,sa_g,psv_mm_s,psa_g");
  // Record, damping, percentile, period order; sv and sa empty; psv = w sd,
  // psa = w^2 sd / g.
  const char* order[] = {"2,50,0.1", "2,50,0.5", "2,50,1", "2,100,0.1", "2,100,0.5", "2,100,1",
                         "5,50,0.1", "5,50,0.5", "5,50,1", "5,100,0.1", "5,100,0.5", "5,100,1"};
  for (std::size_t i = 0; i < 12; ++i) {
    const std::vector<std::string> f = Fields(rows[i + 1]);
    ASSERT_EQ(f.size(), 10u) << rows[i + 1];
    EXPECT_EQ(f[2] + "," + f[3] + "," + f[4], order[i]);
    EXPECT_EQ(f[6], "");
    EXPECT_EQ(f[7], "");
    const double T = std::stod(f[4]), sd = std::stod(f[5]), w = 2 * 3.141592653589793 / T;
    EXPECT_GT(sd, 0);
    EXPECT_NEAR(std::stod(f[8]), w * sd, 1e-12 * w * sd);
    EXPECT_NEAR(std::stod(f[9]), w * w * sd / 1000 / 9.81, 1e-12 * w * w * sd / 1000 / 9.81);
  }
}

// With a second component of zeros the peak at 0 deg is the first
// component's own, and no angle exceeds it: RotD100's columns are the
// elastic spectrum's sd, psv and psa, digit for digit.
TEST(RotdProgram, Rotd100OfAZeroSecondComponentIsTheElasticSpectrum) {
  osctest::TempDir dir;
  WriteRecords(dir);
  for (const char* peaks : {"steps", "samples"}) {
    SCOPED_TRACE(peaks);
    const std::string common = std::string(" --periods 0.05:2:9 --quiet --peaks ") + peaks;
    ASSERT_EQ(Spectra(dir, "--record-file e.txt --out one.csv" + common).status, 0);
    ASSERT_EQ(
        Spectra(dir, "--record-file e.txt --component2 z.txt --rotd 100 --out rot.csv" + common)
            .status,
        0);
    const std::vector<std::string> one = Rows(Slurp(dir.path() / "one.csv"));
    const std::vector<std::string> rot = Rows(Slurp(dir.path() / "rot.csv"));
    ASSERT_EQ(one.size(), 10u);
    ASSERT_EQ(rot.size(), 10u);
    for (std::size_t i = 1; i < one.size(); ++i) {
      const std::vector<std::string> a = Fields(one[i]), b = Fields(rot[i]);
      EXPECT_EQ(a[3], b[4]);  // period
      EXPECT_EQ(a[4], b[5]);  // sd
      EXPECT_EQ(a[7], b[8]);  // psv
      EXPECT_EQ(a[8], b[9]);  // psa
    }
  }
}

// Scaling to a target fits the first RotD percentile asked for. With a zero
// second component, u(theta) = u1 cos(theta): RotD100 is the one-component
// peak U, and the median of |cos k deg| over k = 0..179 is cos 45 deg (the
// 90th and 91st of the sorted values are both |cos 45|), so RotD50 = U / sqrt 2
// and its fit factor is sqrt 2 times the one-component factor.
TEST(RotdProgram, ScalingToATargetFitsTheFirstPercentile) {
  osctest::TempDir dir;
  WriteRecords(dir);
  const std::string common =
      " --periods 0.05:2:9 --quiet --target asce7-16:sds=1,sd1=0.6,tl=8 --fit 0.1:1";
  const auto fitFactor = [&](const std::string& args, const std::string& scales) {
    const Outcome run =
        Spectra(dir, args + common + " --out " + scales + ".csv --scales " + scales);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = Rows(Slurp(dir.path() / scales));
    EXPECT_EQ(rows.size(), 2u);
    return rows.size() == 2 ? std::stod(Fields(rows[1])[2]) : 0.0;
  };
  const double one = fitFactor("--record-file e.txt", "one");
  const double r100 = fitFactor("--record-file e.txt --component2 z.txt --rotd 100,50", "r100");
  const double r50 = fitFactor("--record-file e.txt --component2 z.txt --rotd 50,100", "r50");
  EXPECT_NEAR(r100 / one, 1, 1e-12);
  EXPECT_NEAR(r50 / one, std::sqrt(2.0), 1e-12);
}

TEST(RotdProgram, SameFilesForAnyThreadCountAndShardSplit) {
  osctest::TempDir dir;
  WriteRecords(dir);
  const std::string study =
      "--suite pairs.csv --rotd 0,50,100 --rotd-step 5 --damping 2,5 "
      "--periods lo --quiet";
  ASSERT_EQ(Spectra(dir, study + " --threads 1 --out one.csv --stats one-stats.csv").status, 0);
  ASSERT_EQ(Spectra(dir, study + " --threads 3 --out three.csv --stats three-stats.csv").status, 0);
  for (int i = 1; i <= 3; ++i) {
    const Outcome o =
        Spectra(dir, study + " --threads 2 --out p.csv --shard " + std::to_string(i) + "/3");
    ASSERT_EQ(o.status, 0) << o.err;
  }
  const Outcome m = Spectra(dir,
                            "--merge p.csv.part-2-of-3 p.csv.part-3-of-3 p.csv.part-1-of-3 --out "
                            "merged.csv --stats merged-stats.csv");
  ASSERT_EQ(m.status, 0) << m.err;
  const std::string one = Slurp(dir.path() / "one.csv");
  const std::string stats = Slurp(dir.path() / "one-stats.csv");
  EXPECT_EQ(Slurp(dir.path() / "three.csv"), one);
  EXPECT_EQ(Slurp(dir.path() / "merged.csv"), one);
  EXPECT_EQ(Slurp(dir.path() / "three-stats.csv"), stats);
  EXPECT_EQ(Slurp(dir.path() / "merged-stats.csv"), stats);
  EXPECT_EQ(Rows(one).size(), 1u + 2 * 2 * 3 * 20);
  EXPECT_NE(stats.find("\ndamping_pct,rotd,period_s,quantity,mean,"), std::string::npos) << stats;
  EXPECT_NE(stats.find("\n5,100,2,psa_g,"), std::string::npos) << stats;
}

// Without --rotd a suite's path2 column is not read: the spectra, the block
// and the command line are those of the path column alone (the second files
// here would cut the first to 5 points, and f.txt has another spacing).
TEST(RotdProgram, ASuitesSecondComponentsWithoutRotdAreLeftUnread) {
  osctest::TempDir dir;
  WriteRecords(dir);
  dir.Write("one.csv", "path,scale\nn.txt,1\n");
  dir.Write("paired.csv", "path,scale,path2\nn.txt,1,f.txt\n");
  ASSERT_EQ(Spectra(dir, "--suite one.csv --periods lo --quiet --out one-out.csv").status, 0);
  const Outcome o = Spectra(dir, "--suite paired.csv --periods lo --quiet --out paired-out.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("path2 column"), std::string::npos) << o.err;
  EXPECT_EQ(Slurp(dir.path() / "paired-out.csv"), Slurp(dir.path() / "one-out.csv"));
}

TEST(RotdProgram, BadInputIsRefusedWithoutAnOutputFile) {
  const struct {
    const char* args;
    int status;
    const char* needle;
  } cases[] = {
      {"--record-file e.txt --component2 n.txt --rotd 50 --oscillator nonlinear", 2,
       "--rotd needs --oscillator elastic"},
      {"--record-file e.txt --component2 n.txt --rotd 50 --oscillator linear", 2,
       "--rotd needs --oscillator elastic"},
      {"--record-file e.txt --component2 n.txt --rotd 50,101", 2, "101 is not a percentile"},
      {"--record-file e.txt --component2 n.txt --rotd -1", 2, "-1 is not a percentile"},
      {"--record-file e.txt --component2 n.txt --rotd fifty", 2, "--rotd"},
      {"--record-file e.txt --component2 n.txt --rotd 50 --rotd-step 0", 2, "--rotd-step"},
      {"--record-file e.txt --component2 n.txt --rotd 50 --rotd-step 91", 2, "--rotd-step"},
      {"--record-file e.txt --component2 f.txt --rotd 50", 1,
       "the two components must share one spacing"},
      {"--record-file e.txt --rotd 50", 2, "has no second component"},
      {"--record-file e.txt --component2 n.txt", 2, "give --rotd"},
      {"--rotd 50 --component2 n.txt --record-file e.txt", 2, "right after --record"},
      {"--record-file e.txt --component2 n.txt --component2 z.txt --rotd 50", 2,
       "right after --record"},
      {"--record-file e.txt --component2 missing.txt --rotd 50", 1, "missing.txt"},
      {"--record-file e.txt --rotd-step 2", 2, "--rotd-step: only with --rotd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    osctest::TempDir dir;
    WriteRecords(dir);
    const Outcome o = Spectra(dir, std::string(c.args) + " --out out.csv");
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.needle), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out.csv"));
    EXPECT_TRUE(test::NoStagingFiles(dir));
  }
}

}  // namespace
}  // namespace osc
