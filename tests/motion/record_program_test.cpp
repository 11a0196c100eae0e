// oscilab-record end to end: its files and its refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"
#include "records.h"

namespace osc {
namespace {

using test::Outcome;
using test::Slurp;

// The program's path is quoted so that a space in it does not split it, while args goes in
// unquoted and is split into words by the shell. File names in args are relative to dir, where the
// tests also look for the output.
Outcome RunRecord(const osctest::TempDir& dir, const std::string& args) {
  return test::RunIn(dir, "'" OSCILAB_RECORD_EXE "' " + args);
}

TEST(RecordProgram, MeasuresFileHasTheProvenanceAndColumns) {
  osctest::TempDir dir;
  // The triangle pulse of the measures' test, scaled by 2 on the command line.
  dir.Write("tri.txt", "0,0\n1,2.4525\n2,0\n");
  const Outcome o = RunRecord(dir, "measures tri.txt --scale 2 --threshold 0.1");
  ASSERT_EQ(o.status, 0) << o.err;
  // No --out was given, so the result is under the default name of the measures subcommand, in the
  // directory of the run.
  const std::string csv = Slurp(dir.path() / "measures.csv");
  // The file names the record by its absolute path with symbolic links resolved. The temporary
  // directory may itself lie behind a link, so the expected text needs canonical() too.
  const std::string rec = (std::filesystem::canonical(dir.path()) / "tri.txt").string();
  // The record given as a bare argument comes back as --record-file with its full path.
  EXPECT_NE(csv.find("# command: oscilab-record measures --record-file " + rec +
                     " --scale 2 --threshold 0.1\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("#   sha256: "), std::string::npos);
  EXPECT_NE(csv.find("#   processing: none"), std::string::npos);
  // The row by hand: the peak is 2 * 2.4525 = 4.905 m/s2, 0.5 g. The triangle's area 4.905 * 2 / 2
  // gives the velocity 4.905 m/s, and its centroid 1 s before the end gives the same number in
  // metres. The match stops before the Arias intensity, which has no short decimal form.
  EXPECT_NE(csv.find("\nrecord,scale,points,dt_s,duration_s,pga_g,pgv_m_s,pgd_m,arias_m_s,"
                     "d5_75_s,d5_95_s,bracketed_s,uniform_s,cav_m_s,a_rms_g,housner_si_m,"
                     "asi_g_s,epga_g,tp_s,tm_s,pgv_pga_s\n" +
                     rec + ",2,3,1,2,0.5,4.905,4.905,"),
            std::string::npos)
      << csv;
}

TEST(RecordProgram, FourierAndHistoriesFiles) {
  osctest::TempDir dir;
  osctest::WriteRecord(dir.path(), "r.txt", osctest::SineRecord(63, 0.01, 1.0, 2.0, 7.0));
  ASSERT_EQ(RunRecord(dir, "fourier r.txt --smooth konno-ohmachi:20 -q").status, 0);
  const std::string fas = Slurp(dir.path() / "fas.csv");
  EXPECT_NE(fas.find("\nrecord,frequency_hz,fas_m_s,fas_smoothed_m_s\n"), std::string::npos);
  ASSERT_EQ(RunRecord(dir, "histories r.txt --out h.csv -q").status, 0);
  const std::string h = Slurp(dir.path() / "h.csv");
  EXPECT_NE(h.find("\nrecord,time_s,acc_m_s2,vel_m_s,disp_m\n"), std::string::npos);
}

TEST(RecordProgram, HelpVersionAndNearMisses) {
  osctest::TempDir dir;
  // No r.txt is written in this test, so the third case passes only if --help is answered without
  // needing the record.
  for (const char* help : {"--help", "-h", "measures r.txt --help"}) {
    const Outcome o = RunRecord(dir, help);
    EXPECT_EQ(o.status, 0) << help;
    EXPECT_EQ(o.out.find("Usage: oscilab-record measures"), 0u) << o.out;
  }
  const Outcome v = RunRecord(dir, "--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out.rfind("oscilab-record (OSCILAB) ", 0), 0u) << v.out;
  // Here too r.txt does not exist: the misspelt option has to be reported rather than the absent
  // file.
  const Outcome miss = RunRecord(dir, "measures r.txt --highpas 1");
  EXPECT_EQ(miss.status, 2);
  EXPECT_NE(miss.err.find("did you mean --highpass?"), std::string::npos) << miss.err;
}

// In the cases below, status 2 goes with a refused option, argument or subcommand, and status 1
// with a record whose contents cannot be used.
struct BadInput {
  const char* args;
  int status;
  const char* needle;
};

TEST(RecordProgram, RefusesBadInputWithoutWritingAFile) {
  osctest::TempDir dir;
  // The 0.01 s step puts the Nyquist frequency at 1 / (2 * 0.01) = 50 Hz, so --lowpass 50 tests
  // the limit itself, and --resample 0.02 is a coarser step with no low-pass.
  osctest::WriteRecord(dir.path(), "r.txt", osctest::SineRecord(500, 0.01, 1.0, 2.0, 7.0));
  dir.Write("zero.txt", "0 0\n0.01 0\n0.02 0\n");
  dir.Write("one.txt", "0 1\n");
  const BadInput cases[] = {
      {"measures r.txt --lowpass 50", 2, "at or above the record's Nyquist frequency 50 Hz"},
      {"measures r.txt --highpass 0", 2, "--highpass: the corner 0 Hz must be above 0"},
      {"measures r.txt --bandpass 5,1", 2, "the corners are reversed"},
      {"measures r.txt --highpass 1 --order 0", 2, "--order: \"0\" is not an order from 1 to 8"},
      {"measures r.txt --highpass 1 --order 9", 2, "--order: \"9\" is not an order from 1 to 8"},
      {"measures r.txt --cut 2:9", 2, "--cut 2:9 s reaches outside the record"},
      {"measures r.txt --resample 0", 2, "--resample: the step 0 s must be above 0"},
      {"measures r.txt --resample -0.01", 2, "must be above 0"},
      {"measures r.txt --resample 0.02", 2, "would alias"},
      {"measures one.txt", 1, "holds 1 point; a record needs at least two"},
      {"measures zero.txt", 1, "every acceleration of the record is zero"},
      {"fourier zero.txt --cut-arias 5:95", 1, "every acceleration of the record is zero"},
      {"measures r.txt --order 4", 2, "--order: only with a filter"},
      {"process r.txt r.txt --highpass 1", 2, "process writes one record"},
      {"measures r.txt --smooth konno-ohmachi", 2, "an option of oscilab-record fourier"},
      {"spectra r.txt", 2, "is not a subcommand"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = RunRecord(dir, std::string(c.args) + " --out out.csv");
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.needle), std::string::npos) << o.err;
    // The directory is shared by all cases, so a file left by one would also fail those after it.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.csv"));
    EXPECT_TRUE(test::NoStagingFiles(dir));
  }
}

}  // namespace
}  // namespace osc
