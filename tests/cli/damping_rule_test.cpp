// oscilab-spectra's damping rule: the rows' dampings are --damping's list when
// it is given and the parameter set's damping otherwise; both at once are
// refused.
#include <gtest/gtest.h>

#include <string>

#include "data/input_file.h"
#include "program_run.h"

namespace osc {
namespace {

using test::Outcome;
using test::Slurp;

constexpr const char* kRecord =
    "0,0\n0.02,0.5\n0.04,1.2\n0.06,-0.4\n0.08,-1.5\n0.1,0.3\n0.12,1.1\n0.14,-0.2\n0.16,0\n";

Outcome RunSpectra(const osctest::TempDir& dir, const std::string& args) {
  return test::RunIn(dir,
                     "'" OSCILAB_SPECTRA_EXE "' -q --record-file r.txt --periods 0.3,0.6 " + args);
}

// The rows of a spectra file (its column header and what follows).
std::string Rows(const std::string& csv) { return csv.substr(csv.find("\nrecord,") + 1); }

TEST(DampingRule, TheRowsTakeTheDampingFromWhereItWasGiven) {
  const struct {
    const char* args;
    const char* dampings;  // the header's list, as the rows must use it
  } cases[] = {
      {"--oscillator linear", "5"},  // the parameter set's default damping
      {"--oscillator linear --set damping=2", "2"},
      {"--oscillator nonlinear --set damping=2", "2"},
      {"--oscillator linear --input in.dat", "3"},  // the input file's damping
      {"--oscillator linear --damping 2,10", "2,10"},
      {"--oscillator linear --input in.dat --damping 7", "7"},  // the list over the file
      {"--oscillator elastic", "5"},                            // no parameter set
  };
  for (const auto& c : cases) {
    osctest::TempDir dir;
    dir.Write("r.txt", kRecord);
    ParamTexts texts = DefaultParamTexts();
    texts["damping"] = "3";
    SaveInputFile(dir.path() / "in.dat", texts);
    const Outcome o = RunSpectra(dir, c.args);
    ASSERT_EQ(o.status, 0) << c.args << "\n" << o.err;
    const std::string csv = Slurp(dir.path() / "spectra.csv");
    EXPECT_NE(csv.find(std::string("\n# dampings (%): ") + c.dampings + "\n"), std::string::npos)
        << c.args << "\n"
        << csv;
    // Every row carries one of the listed dampings.
    const std::string rows = Rows(csv);
    const std::string first = std::string(c.dampings).substr(0, std::string(c.dampings).find(','));
    EXPECT_NE(rows.find("/r.txt,1," + first + ",0.3,"), std::string::npos) << c.args << rows;
  }
}

TEST(DampingRule, TheSameDampingGivenEitherWayGivesTheSameRows) {
  // One folder, so that the record is named alike in both files.
  osctest::TempDir dir;
  dir.Write("r.txt", kRecord);
  ASSERT_EQ(RunSpectra(dir, "--oscillator nonlinear --set damping=2").status, 0);
  const std::string one = Rows(Slurp(dir.path() / "spectra.csv"));
  ASSERT_EQ(RunSpectra(dir, "--oscillator nonlinear --damping 2").status, 0);
  EXPECT_EQ(one, Rows(Slurp(dir.path() / "spectra.csv")));
}

TEST(DampingRule, TheFilesCommandLineRunsAgainToTheSameRows) {
  // The "# command:" line must reproduce the rows however the damping was
  // given, so it names the dampings once, with --damping.
  for (const char* args :
       {"--oscillator linear --set damping=2", "--oscillator linear --input in.dat --damping 7",
        "--oscillator nonlinear --input in.dat"}) {
    osctest::TempDir dir;
    dir.Write("r.txt", kRecord);
    ParamTexts texts = DefaultParamTexts();
    texts["damping"] = "3";
    SaveInputFile(dir.path() / "in.dat", texts);
    ASSERT_EQ(RunSpectra(dir, args).status, 0) << args;
    const std::string csv = Slurp(dir.path() / "spectra.csv");
    const auto at = csv.find("# command: oscilab-spectra ");
    ASSERT_NE(at, std::string::npos) << csv;
    const auto from = at + std::string("# command: oscilab-spectra ").size();
    const std::string command = csv.substr(from, csv.find('\n', from) - from);
    EXPECT_EQ(command.find("damping="), std::string::npos) << command;
    const Outcome again =
        test::RunIn(dir, "'" OSCILAB_SPECTRA_EXE "' -q " + command + " --out again.csv");
    ASSERT_EQ(again.status, 0) << command << "\n" << again.err;
    EXPECT_EQ(Rows(Slurp(dir.path() / "again.csv")), Rows(csv)) << command;
  }
}

TEST(DampingRule, BothWaysAtOnceAreRefusedWithoutAFile) {
  for (const char* args : {"--oscillator linear --set damping=2 --damping 5",
                           "--oscillator nonlinear --damping 5 --set damping=5"}) {
    osctest::TempDir dir;
    dir.Write("r.txt", kRecord);
    const Outcome o = RunSpectra(dir, args);
    EXPECT_EQ(o.status, 2) << args;
    EXPECT_NE(o.err.find("oscilab-spectra: --damping and --set damping= both give the damping "
                         "ratio: give the dampings with --damping LIST alone"),
              std::string::npos)
        << o.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "spectra.csv")) << args;
  }
}

}  // namespace
}  // namespace osc
