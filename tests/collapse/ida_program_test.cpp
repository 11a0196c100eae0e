// oscilab-ida as a user runs it: capacities that oscilab-batch reproduces,
// files the same for every thread count, a suite's scale, the fragility file's
// layout and the command lines it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "program_run.h"
#include "records.h"
#include "temp_dir.h"

namespace {

using osc::test::Outcome;
using osc::test::RunIn;
using osctest::TempDir;

// A quickly collapsing oscillator: the defaults with In-Cycle (alpha) 0.3
// (zero force at 737.76 mm, ductility 6.25) and a coarse time step.
const std::string kOscillator = " --alpha 0.3 --set time-step=0.002";

// Three sines of the same length and spacing, 400 points at 0.02 s, so they differ only in the
// last two arguments. The tests pass them to the programs by bare file name, which works because
// RunIn is given the same directory.
void WriteRecords(const TempDir& dir) {
  osctest::WriteRecord(dir.path(), "a.txt", osctest::SineRecord(400, 0.02, 2, 0.5, 1.3));
  osctest::WriteRecord(dir.path(), "b.txt", osctest::SineRecord(400, 0.02, 2, 0.8, 2.1));
  osctest::WriteRecord(dir.path(), "c.txt", osctest::SineRecord(400, 0.02, 2, 0.35, 1.7));
}

// The arguments are appended straight after -q, so a non-empty args must begin with a space.
// Without --out the runs go to ida.csv in the directory, a name several tests look for.
Outcome Ida(const TempDir& dir, const std::string& args) {
  return RunIn(dir, std::string(OSCILAB_IDA_EXE) + " -q" + args);
}

// The CSV rows of a file after its "# " block, each split at commas.
std::vector<std::vector<std::string>> Rows(const std::filesystem::path& file) {
  std::istringstream in(osctest::ReadFile(file));
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    // A line starting with # is skipped wherever it stands, not only at the top.
    if (line.rfind("#", 0) == 0) continue;
    std::vector<std::string> cells;
    std::istringstream l(line);
    std::string cell;
    while (std::getline(l, cell, ',')) cells.push_back(cell);
    // getline gives no cell after a trailing comma: "a,b," splits into a and b only. The empty
    // last cell is added here, so that back() is the last column even when that column is blank.
    if (!line.empty() && line.back() == ',') cells.push_back("");
    // A blank line is kept as a row with no cells. Callers may index a cell only once they know
    // the row is not one of these.
    rows.push_back(cells);
  }
  return rows;
}

// Checks the tracer against a second program: at the lower end of a record's bracket oscilab-batch
// must report no collapse, at the upper end a collapse, both without and with a ductility cap.
TEST(IdaProgram, BatchReproducesEachCapacity) {
  TempDir dir;
  WriteRecords(dir);
  for (const std::string extra : {"", " --mu-cap 3"}) {
    SCOPED_TRACE(extra);
    const Outcome o = Ida(dir, kOscillator + extra + " a.txt b.txt --capacities cap.csv");
    ASSERT_EQ(o.status, 0) << o.err;
    const auto rows = Rows(dir / "cap.csv");
    // The header and one row for each of the two records.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "record");
    for (size_t i = 1; i < rows.size(); ++i) {
      const auto& r = rows[i];
      ASSERT_EQ(r.back(), "collapsed") << r[0];
      // The bracket is within the default tolerance, 1 % of the collapsing IM.
      const double imNc = std::stod(r[4]), imC = std::stod(r[5]);
      EXPECT_LT(imNc, imC);
      EXPECT_LE(imC - imNc, 0.01 * imC);
      // The scales are the factors on the file's accelerations, written so
      // that they read back to the same double.
      for (const auto& [scale, verdict] :
           {std::pair{r[2], "Collapse: no\n"}, {r[3], "Collapse: yes (t = "}}) {
        // The scale is passed on as the text of the capacities file, not parsed and printed again,
        // so no rounding is added between the two programs. Oscillator and cap arguments must be
        // the same as in the trace, or the verdicts could differ.
        const Outcome b = RunIn(dir, std::string(OSCILAB_BATCH_EXE) + " -q" + kOscillator + extra +
                                         " --record-file " + r[0] + " --scale " + scale);
        ASSERT_EQ(b.status, 0) << b.err;
        // The needle for a collapse stops after "t = ", since the time depends on the record and
        // scale.
        EXPECT_NE(b.out.find(verdict), std::string::npos) << r[0] << " at " << scale << "\n"
                                                          << b.out;
      }
    }
  }
}

TEST(IdaProgram, FilesAreTheSameForEveryThreadAndLaneCount) {
  TempDir dir;
  WriteRecords(dir);
  // Another length and spacing: the lanes carry runs over different times.
  osctest::WriteRecord(dir.path(), "d.txt", osctest::SineRecord(250, 0.01, 3, 0.6, 1.9));
  const std::string files[] = {"ida.csv", "cap.csv", "frag.csv", "curves.csv"};
  for (const std::string cap : {"", " --mu-cap 3"}) {
    // Emptied for each cap setting, because a cap may change the results; the files are compared
    // only within one setting.
    std::vector<std::string> first;
    for (const char* width : {"1", "2", "4", "8"}) {
      for (const char* threads : {"1", "2", "3"}) {
        SCOPED_TRACE(cap + " OSCILAB_SIMD_WIDTH=" + width + " --threads " + threads);
        // The width is set as a shell assignment in front of the command, so it holds for that one
        // run.
        const Outcome o = RunIn(dir, std::string("OSCILAB_SIMD_WIDTH=") + width + " " +
                                         OSCILAB_IDA_EXE + " -q" + kOscillator + cap +
                                         " a.txt b.txt c.txt d.txt --capacities cap.csv "
                                         "--fragility frag.csv --curves curves.csv --threads " +
                                         threads);
        ASSERT_EQ(o.status, 0) << o.err;
        std::vector<std::string> now;
        for (const auto& f : files) now.push_back(osctest::ReadFile(dir / f));
        // The first run, width 1 with one thread, becomes the reference and is then compared with
        // itself; the other eleven combinations are the real comparisons.
        if (first.empty()) first = now;
        for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], first[i]) << files[i];
      }
    }
  }
  // Checked after all 24 runs, which overwrote the same four files again and again.
  EXPECT_TRUE(osc::test::NoStagingFiles(dir));
}

TEST(IdaProgram, ShardsMergeIntoTheFilesOfOneRun) {
  TempDir dir;
  WriteRecords(dir);
  const std::string study = kOscillator + " a.txt b.txt c.txt";
  const std::string outputs = " --capacities cap.csv --fragility frag.csv --curves curves.csv";
  ASSERT_EQ(Ida(dir, study + outputs).status, 0);
  const std::string files[] = {"ida.csv", "cap.csv", "frag.csv", "curves.csv"};
  std::vector<std::string> whole;
  for (const auto& f : files) whole.push_back(osctest::ReadFile(dir / f));
  // The reference is now held in memory. With its files gone, the first merge cannot pass on what
  // the whole run left behind.
  for (const auto& f : files) std::filesystem::remove(dir / f);
  for (int n : {2, 3}) {
    SCOPED_TRACE(n);
    std::string parts;
    // Counting down lists the parts last first: for n = 3 the merge gets 3-of-3, 2-of-3, 1-of-3,
    // yet must restore the record order of the single run.
    for (int i = n; i >= 1; --i) {  // merged in any order
      const std::string shard = std::to_string(i) + "/" + std::to_string(n);
      const Outcome o = Ida(dir, study + " --shard " + shard + " --threads 1");
      ASSERT_EQ(o.status, 0) << o.err;
      parts += " ida.csv.part-" + std::to_string(i) + "-of-" + std::to_string(n);
    }
    // The command names neither oscillator nor records, only the parts and the outputs wanted.
    const Outcome m = Ida(dir, " --merge" + parts + outputs);
    ASSERT_EQ(m.status, 0) << m.err;
    for (size_t k = 0; k < whole.size(); ++k)
      EXPECT_EQ(osctest::ReadFile(dir / files[k]), whole[k]) << files[k];
  }
  // A part missing, or one of another study, is refused and writes nothing.
  for (const auto& f : files) std::filesystem::remove(dir / f);
  // A shard of the same records but with a ductility cap, hence another study. Its own --out keeps
  // it from replacing ida.csv.part-1-of-2, which is used below.
  ASSERT_EQ(
      Ida(dir, kOscillator + " --mu-cap 3 a.txt b.txt c.txt --shard 1/2 --out other.csv").status,
      0);
  // The ida.csv parts are those of the n = 2 pass above. The first list lacks part 2; the second
  // has both numbers, but from two studies.
  for (const std::string& parts : {std::string(" ida.csv.part-1-of-2"),
                                   std::string(" other.csv.part-1-of-2 ida.csv.part-2-of-2")}) {
    SCOPED_TRACE(parts);
    const Outcome m = Ida(dir, " --merge" + parts);
    EXPECT_NE(m.status, 0);
    EXPECT_FALSE(m.err.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "ida.csv"));
  }
  // Usage errors, status 2: a shard number above the shard count, and a record given together with
  // --merge.
  EXPECT_EQ(Ida(dir, study + " --shard 4/3").status, 2);
  EXPECT_EQ(Ida(dir, " a.txt --merge ida.csv.part-1-of-2").status, 2);
}

TEST(IdaProgram, FragilityFileLayoutAndMoments) {
  TempDir dir;
  WriteRecords(dir);
  const Outcome o = Ida(dir, kOscillator +
                                 " a.txt b.txt c.txt --capacities cap.csv --fragility frag.csv "
                                 "--design-im 0.2");
  ASSERT_EQ(o.status, 0) << o.err;
  const auto frag = Rows(dir / "frag.csv");
  // At least a header, its values, the blank line, the grid's header and one grid row.
  ASSERT_GE(frag.size(), 5u);
  EXPECT_EQ(frag[0], (std::vector<std::string>{"median_im", "beta_ln", "n_collapsed", "n_records",
                                               "method", "design_im", "margin"}));
  EXPECT_TRUE(frag[2].empty());  // the blank line
  EXPECT_EQ(frag[3], (std::vector<std::string>{"im", "p_collapse"}));
  // The moments of the capacities file's im_collapse, worked here.
  const auto cap = Rows(dir / "cap.csv");
  std::vector<double> ln;
  for (size_t i = 1; i < cap.size(); ++i) ln.push_back(std::log(std::stod(cap[i][5])));
  ASSERT_EQ(ln.size(), 3u);
  const double mean = (ln[0] + ln[1] + ln[2]) / 3;
  double ss = 0;
  for (double v : ln) ss += (v - mean) * (v - mean);
  EXPECT_NEAR(std::stod(frag[1][0]), std::exp(mean), 1e-12);
  // The sample deviation, with divisor n - 1 = 2 for three capacities.
  EXPECT_NEAR(std::stod(frag[1][1]), std::sqrt(ss / 2), 1e-12);
  EXPECT_EQ(frag[1][2], "3");
  EXPECT_EQ(frag[1][4], "moments");
  // The margin is the median over the design IM of 0.2. Dividing by 0.2 makes an error in the
  // median five times larger, hence the wider tolerance.
  EXPECT_NEAR(std::stod(frag[1][6]), std::exp(mean) / 0.2, 1e-11);
}

TEST(IdaProgram, CensoredRecordsAndTheCensoredFit) {
  TempDir dir;
  WriteRecords(dir);
  ASSERT_EQ(Ida(dir, kOscillator + " a.txt b.txt c.txt --capacities cap.csv").status, 0);
  std::vector<double> caps;
  for (const auto& r : Rows(dir / "cap.csv")) {
    if (r[0] == "record") continue;
    caps.push_back(std::stod(r[5]));
  }
  ASSERT_EQ(caps.size(), 3u);
  std::sort(caps.begin(), caps.end());
  // A strict gap is needed: with equal values the midpoint below would not separate the two
  // records.
  ASSERT_LT(caps[1], caps[2]);
  // An --im-max between the two highest capacities leaves one record
  // without a collapse: censored at --im-max, no capacity, and the fit
  // counts it by maximum likelihood.
  const double imMax = 0.5 * (caps[1] + caps[2]);
  std::ostringstream arg;
  // Seventeen significant digits bring a double back unchanged, which the exact comparison with
  // imMax below relies on.
  arg.precision(17);
  arg << " --im-max " << imMax << " --runs 40";
  const Outcome o = Ida(dir, kOscillator + arg.str() +
                                 " a.txt b.txt c.txt --capacities cap.csv --fragility frag.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  int censored = 0;
  for (const auto& r : Rows(dir / "cap.csv")) {
    if (r[0] == "record" || r.back() == "collapsed") continue;
    ++censored;
    EXPECT_EQ(r[3], "");  // no scale_collapse
    EXPECT_EQ(r[5], "");  // no im_collapse
    EXPECT_EQ(std::stod(r[4]), imMax);
    EXPECT_EQ(r.back().rfind("no collapse up to ", 0), 0u) << r.back();
  }
  EXPECT_EQ(censored, 1);
  const auto frag = Rows(dir / "frag.csv");
  EXPECT_EQ(frag[1][2], "2");  // collapsed
  EXPECT_EQ(frag[1][3], "3");  // records counted
  EXPECT_EQ(frag[1][4], "mle-censored");
  // Below every capacity nothing collapses: no fit, exit 1, the fragility
  // file not written but the others are.
  std::filesystem::remove(dir / "frag.csv");
  // Half the lowest capacity, so all three records are censored and no capacity is left to fit.
  std::ostringstream low;
  low.precision(17);
  low << " --im-max " << 0.5 * caps[0];
  // Runs go to low.csv because ida.csv already exists from the earlier runs and would prove
  // nothing.
  const Outcome none =
      Ida(dir, kOscillator + low.str() + " a.txt b.txt c.txt --fragility frag.csv --out low.csv");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("--fragility"), std::string::npos) << none.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "frag.csv"));
  EXPECT_TRUE(std::filesystem::exists(dir / "low.csv"));
}

TEST(IdaProgram, SuiteScaleMultipliesTheIntensityOnly) {
  TempDir dir;
  WriteRecords(dir);
  dir.Write("suite.csv", "path,scale\na.txt,2\n");
  // The two studies write to separate files, so both can be read back and compared afterwards.
  ASSERT_EQ(Ida(dir, kOscillator + " a.txt --capacities one.csv --out one_runs.csv").status, 0);
  ASSERT_EQ(
      Ida(dir, kOscillator + " --suite suite.csv --capacities two.csv --out two_runs.csv").status,
      0);
  const auto one = Rows(dir / "one.csv"), two = Rows(dir / "two.csv");
  ASSERT_EQ(one.size(), 2u);
  ASSERT_EQ(two.size(), 2u);
  // Exact equality is fair here: doubling a binary floating-point number changes only its
  // exponent.
  EXPECT_EQ(std::stod(two[1][1]), 2 * std::stod(one[1][1]));  // im1, doubled exactly
  // The runs are made at the same IMs with the same factors on the file.
  EXPECT_EQ(Rows(dir / "one_runs.csv"), Rows(dir / "two_runs.csv"));
}

TEST(IdaProgram, HelpVersionAndQuiet) {
  TempDir dir;
  WriteRecords(dir);
  // Started through RunIn, since Ida would add -q. The record is valid, so a missing ida.csv shows
  // that --help stopped the study.
  const Outcome help = RunIn(dir, std::string(OSCILAB_IDA_EXE) + " a.txt --help");
  EXPECT_EQ(help.status, 0);
  for (const char* listed : {"oscilab-ida [options]", "--im sa|sa:T|pga", "--mu-cap", "--merge",
                             "-q, --quiet", "--version"})
    EXPECT_NE(help.out.find(listed), std::string::npos) << listed;
  EXPECT_FALSE(std::filesystem::exists(dir / "ida.csv"));
  const Outcome version = RunIn(dir, std::string(OSCILAB_IDA_EXE) + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("oscilab-ida (OSCILAB) ", 0), 0u) << version.out;
  // Without --quiet the parameters are listed and the summary printed.
  const Outcome loud = RunIn(dir, std::string(OSCILAB_IDA_EXE) + kOscillator + " a.txt");
  ASSERT_EQ(loud.status, 0) << loud.err;
  EXPECT_NE(loud.out.find("Parameters:"), std::string::npos) << loud.out;
  // The count of 12 runs is tied to this record, this oscillator and the default stepping and
  // tolerance; a change to any of them may change it.
  EXPECT_NE(loud.out.find("Traced 1 record(s) in 12 runs: ida.csv"), std::string::npos) << loud.out;
  const Outcome quiet = Ida(dir, kOscillator + " a.txt");
  EXPECT_EQ(quiet.out, "");
}

TEST(IdaProgram, RefusedCommandLinesWriteNothing) {
  struct Case {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {" --im-start 0", 2, "--im-start"},
      {" --im-step -0.1", 2, "--im-step"},
      {" --runs 2", 2, "--runs"},
      {" --tolerance 0", 2, "--tolerance"},
      {" --tolerance 1", 2, "--tolerance"},
      {" --mu-cap 1", 2, "--mu-cap"},
      {" --im sa:0", 2, "--im"},
      {" --im pgv", 2, "--im"},
      {" --oscillator linear", 2, "never collapses"},
      {" --linear", 2, "never collapses"},
      // A rising post-peak line never reaches zero force.
      {" --alpha -0.3", 2, "can never collapse"},
      {" --imstart 0.2", 2, "did you mean"},
      {" missing.txt", 1, "missing.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // A new directory for each case, so a file written by one cannot be blamed on another.
    TempDir dir;
    WriteRecords(dir);
    // The missing file must be the only record named, so a.txt is left out of that case.
    const std::string records = std::string(c.args) == " missing.txt" ? "" : " a.txt";
    // The case's arguments come after kOscillator: in the --alpha -0.3 case the option appears
    // twice and the later value has to count.
    const Outcome o = Ida(dir, kOscillator + records + c.args + " --capacities cap.csv");
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "ida.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir / "cap.csv"));
  }
  // The same rising line with a ductility cap collapses by the cap.
  TempDir dir;
  WriteRecords(dir);
  const Outcome o = Ida(dir, kOscillator + " --alpha -0.3 --mu-cap 3 a.txt --capacities cap.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Rows(dir / "cap.csv")[1].back(), "collapsed");
}

}  // namespace
