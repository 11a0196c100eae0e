// oscilab-spectra end to end: its files, its exit codes and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace osc {
namespace {

using test::Outcome;
using test::Slurp;

// The program path is put in single quotes so that a space in it does not split it, while args
// goes to the command line as it stands. A caller whose path may hold spaces has to quote it
// itself, as the lane-count test does with its record file.
Outcome RunSpectra(const osctest::TempDir& dir, const std::string& args) {
  return test::RunIn(dir, "'" OSCILAB_SPECTRA_EXE "' " + args);
}

// Nine samples 0.02 s apart, time first and acceleration second, with both signs present and zero
// at both ends.
constexpr const char* kRecord =
    "0,0\n0.02,0.5\n0.04,1.2\n0.06,-0.4\n0.08,-1.5\n0.1,0.3\n0.12,1.1\n0.14,-0.2\n0.16,0\n";

TEST(SpectraProgram, WritesTheCommentBlockAndRows) {
  osctest::TempDir dir;
  dir.Write("r.txt", kRecord);
  const Outcome o =
      RunSpectra(dir, "--record-file r.txt --scale 2 --damping 2,5 --periods 0.1:0.5:3");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string csv = Slurp(dir.path() / "spectra.csv");
  // A record file is named by its absolute path, whatever the current folder.
  const std::string rec = (std::filesystem::canonical(dir.path()) / "r.txt").string();
  // The echoed command is not a copy of the one typed: the record's relative path has become
  // absolute and --oscillator elastic, which was not given, is spelled out. The expected path goes
  // through canonical so that a symbolic link in the temporary folder's path is resolved.
  EXPECT_NE(csv.find("# command: oscilab-spectra --record-file " + rec +
                     " --scale 2 --oscillator elastic --damping 2,5 --periods 0.1:0.5:3\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("#   sha256: "), std::string::npos);
  EXPECT_NE(csv.find("record,scale,damping_pct,period_s,sd_mm,sv_mm_s,sa_g,psv_mm_s,psa_g\n"),
            std::string::npos);
  // The start of one row in column order: record, scale 2, damping 5 and period 0.5. Finding it
  // shows that the upper end of 0.1:0.5:3 belongs to the grid.
  EXPECT_NE(csv.find("\n" + rec + ",2,5,0.5,"), std::string::npos) << csv;
  // 6 result rows after the header.
  const auto rows = csv.substr(csv.find("record,scale"));
  // Two dampings times three periods give 6 rows, and the header makes 7 line ends. The count also
  // fails if anything follows the table.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 7);
}

TEST(SpectraProgram, BadInputIsRefusedWithoutAnOutputFile) {
  // Status 2 goes with a command line that is refused, status 1 with a record or suite file that
  // is missing or malformed. The needle must appear in the error stream, so a refusal for an
  // unrelated reason does not pass unless its message happens to contain the same text.
  const struct {
    const char* args;
    int status;
    const char* needle;
  } cases[] = {
      {"--record-file r.txt --frobnicate", 2, "--frobnicate"},
      {"--record-file r.txt --oscillator plastic", 2, "plastic"},
      {"--record-file r.txt --oscillator nonlinear --set stiff=3", 2, "stiff=3"},
      {"--record-file r.txt --oscillator nonlinear --set mass=heavy", 2, "heavy"},
      {"--record-file r.txt --periods 2:1:5", 2, "TMIN"},
      {"--record-file r.txt --periods 0.1:1:1", 2, "N"},
      {"--record-file r.txt --periods 0,0.5", 2, "0"},
      {"--record-file r.txt --damping 120", 2, "120"},
      {"--record-file r.txt --damping -1", 2, "-1"},
      {"--record-file r.txt --oscillator nonlinear --ductility 1", 2, "ductility"},
      {"--record-file r.txt --ductility 2", 2, "nonlinear"},
      {"--record-file r.txt --oscillator nonlinear --ductility 2 --scan-step 0.4", 2,
       "--scan-step 0.4"},
      {"--record-file r.txt --oscillator nonlinear --ductility 2 --scan-step 51", 2,
       "--scan-step 51"},
      {"--record-file r.txt --oscillator nonlinear --ductility 2 --scan-step fine", 2, "fine"},
      {"--record-file r.txt --oscillator nonlinear --scan-step 1", 2, "--scan-step: only with"},
      {"--record-file r.txt --oscillator nonlinear --keep-loop-shape", 2,
       "--keep-loop-shape: only with"},
      {"--record-file r.txt --oscillator nonlinear --accept-nonmonotonic", 2,
       "--accept-nonmonotonic: only with"},
      {"--scale 2 --record-file r.txt", 2, "--scale"},
      {"--record-file missing.txt", 1, "missing.txt"},
      {"--record-file bad.txt", 1, "bad.txt"},
      {"--suite nosuite.csv", 1, "nosuite.csv"},
      {"--suite badsuite.csv", 1, "line 2"},
      {"", 2, "no record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // A new folder for each case, so that an output file found below can only come from this run.
    osctest::TempDir dir;
    dir.Write("r.txt", kRecord);
    dir.Write("bad.txt", "0,0\n0.02,x\n");
    dir.Write("badsuite.csv", "path,scale\nr.txt,abc\n");
    const Outcome o = RunSpectra(dir, c.args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.needle), std::string::npos) << o.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "spectra.csv"));
    // A refusal must not leave a partly written file under a temporary name either.
    EXPECT_TRUE(test::NoStagingFiles(dir));
  }
}

TEST(SpectraProgram, SuiteStatisticsFileAndSetOption) {
  osctest::TempDir dir;
  dir.Write("r.txt", kRecord);
  std::filesystem::create_directories(dir.path() / "suite");
  // The program runs in the folder above suite, so ../r.txt reaches the record only if it is
  // resolved against the suite file's own folder. Listing the record at scales 1 and 3 gives the
  // statistics two different values at each period.
  dir.Write("suite/s.csv", "path,scale\n../r.txt,1\n../r.txt,3\n");
  const Outcome o = RunSpectra(dir,
                               "--suite suite/s.csv --oscillator linear --set time-step=0.005 "
                               "--periods lo --stats stats.csv --out out.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("time-step"), std::string::npos) << o.out;  // the parameters used
  const std::string stats = Slurp(dir.path() / "stats.csv");
  EXPECT_NE(stats.find("damping_pct,period_s,quantity,mean,std,median,sigma_ln,p16,p84,n\n"),
            std::string::npos)
      << stats;
  EXPECT_NE(stats.find("--set time-step=0.005"), std::string::npos) << stats;
  EXPECT_NE(stats.find(",sd_mm,"), std::string::npos);
}

// Every file of a run, by name, but the run's own output streams.
std::string ResultFiles(const osctest::TempDir& dir) {
  std::string all;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    if (name != "prog.out" && name != "prog.err" && name != "r.txt") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  // Directory order is unspecified, hence the sort. Each file's name goes in ahead of its bytes,
  // so a missing, extra or renamed file changes the text as surely as a changed number does.
  for (const auto& f : files) all += "== " + f.filename().string() + "\n" + Slurp(f);
  return all;
}

// The kernel's lane count (forced through OSCILAB_SIMD_WIDTH, capped at what
// the processor runs) changes no byte of any file, in every mode of the
// inelastic spectra, on a record strong enough to drive the oscillator far
// past its peak.
TEST(SpectraProgram, EveryLaneCountWritesTheSameFiles) {
  std::ostringstream rec;
  // Seventeen significant digits carry a double through text without loss.
  rec.precision(17);
  for (int k = 0; k <= 400; ++k) {
    const double t = 0.01 * k;
    // The envelope rises from 0 to 1 over the first second, holds until 3 s and falls back to 0 at
    // 4 s, the last sample; at 3.5 s it is 0.5.
    const double env = t < 1 ? t : (t < 3 ? 1 : 4 - t);
    rec << t << "," << 9 * env * (std::sin(5.3 * t) + 0.6 * std::sin(14.1 * t)) << "\n";
  }
  const char* modes[] = {
      "--oscillator nonlinear --damping 2,5 --periods 0.1:2:11",
      "--oscillator linear --damping 5 --periods 0.1:2:11",
      "--oscillator nonlinear --damping 5 --periods 0.2,0.6,1.2 --ductility 1.5,3,6",
      "--oscillator elastic --damping 0,5,20 --periods 0.02:3:23",
      "--oscillator elastic --damping 5 --periods 0.05:4:17:log --peaks samples",
  };
  // One record file for every run: a record is named by its absolute path.
  osctest::TempDir recDir;
  const std::string recFile = recDir.Write("r.txt", rec.str()).string();
  for (const char* args : modes) {
    std::string first;
    for (const char* w : {"1", "2", "4", "8"}) {
      osctest::TempDir dir;
      // The program inherits the variable from this process. It is removed right after the run,
      // before any assertion can leave the test, so later tests do not run with a forced width.
      setenv("OSCILAB_SIMD_WIDTH", w, 1);
      const Outcome o = RunSpectra(dir, "--record-file '" + recFile + "' " + args);
      unsetenv("OSCILAB_SIMD_WIDTH");
      // Status 3 is let through as well as 0, and the files are compared in either case.
      ASSERT_TRUE(o.status == 0 || o.status == 3) << args << "\n" << o.err;
      const std::string files = ResultFiles(dir);
      // The one-lane run comes first and becomes the reference for the wider ones. Requiring
      // spectra.csv in it keeps the comparison from passing on runs that wrote nothing.
      if (first.empty()) {
        first = files;
        ASSERT_NE(files.find("== spectra.csv\n"), std::string::npos) << files;
      } else {
        EXPECT_EQ(files, first) << args << " with " << w << " lanes";
      }
    }
  }
}

}  // namespace
}  // namespace osc
