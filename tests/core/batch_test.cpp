// The command-line runner: its option parser, and the program end to end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/batch_options.h"
#include "data/input_file.h"
#include "engine/analysis.h"
#include "model/params.h"
#include "test_support.h"

namespace {

using osctest::ReadFile;
using osctest::ReadResultFile;
using osctest::TempDir;
using osctest::WriteFile;

std::string ParseError(const std::vector<std::string>& args) {
  return osctest::ErrorMessageOf([&] { osc::ParseBatchOptions(args); });
}

TEST(BatchOptions, DefaultsAreThoseOfAFreshWindow) {
  const osc::BatchOptions o = osc::ParseBatchOptions({});
  EXPECT_EQ(o.alpha, 5e-3);
  EXPECT_EQ(o.type, osc::AnalysisType::Nonlinear);
  EXPECT_EQ(o.sweep, osc::SpectrumSweep::None);
  EXPECT_FALSE(o.record.userSupplied);
  // Later tests rely on this default: they write NRIDGE1-60.DAT into the working folder and run
  // without naming a record.
  EXPECT_EQ(o.record.catalogueName, "NRIDGE1-60");
  EXPECT_FALSE(o.inputFile.has_value());
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.quiet);
}

TEST(BatchOptions, EveryOptionReachesItsField) {
  // Two parses are needed because --record and --record-file exclude each other, and one command
  // line can show only one value of --spectra.
  const osc::BatchOptions a =
      osc::ParseBatchOptions({"--input", "my.dat", "--alpha", "0.01", "--linear", "--spectra", "hi",
                              "--record", "KERN2-18", "--threads", "3", "--quiet"});
  EXPECT_EQ(a.inputFile, "my.dat");
  EXPECT_EQ(a.alpha, 0.01);
  EXPECT_EQ(a.type, osc::AnalysisType::Linear);
  EXPECT_EQ(a.sweep, osc::SpectrumSweep::HiRes);
  EXPECT_EQ(a.record.catalogueName, "KERN2-18");
  EXPECT_FALSE(a.record.userSupplied);
  EXPECT_EQ(a.threads, 3u);
  EXPECT_TRUE(a.quiet);

  const osc::BatchOptions b =
      osc::ParseBatchOptions({"--spectra", "lo", "--record-file", "dir/rec file.txt"});
  EXPECT_EQ(b.sweep, osc::SpectrumSweep::LoRes);
  EXPECT_TRUE(b.record.userSupplied);
  EXPECT_EQ(b.record.userPath, "dir/rec file.txt");
  EXPECT_TRUE(osc::ParseBatchOptions({"--help"}).help);
  // --help wins even after a bad value: an unknown record name is refused in MistakesAreNamed, yet
  // here no error may come out.
  EXPECT_TRUE(osc::ParseBatchOptions({"--record", "NO-SUCH", "--help"}).help);
}

TEST(BatchOptions, MistakesAreNamed) {
  const struct {
    std::vector<std::string> args;
    const char* needle;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--input"}, "--input needs a value"},
      {{"--alpha", "abc"}, "\"abc\" is not a number"},
      {{"--spectra", "mid"}, "\"mid\""},
      {{"--threads", "0"}, "--threads"},
      {{"--threads", "1.5"}, "--threads"},
      {{"--threads", "many"}, "--threads"},
      {{"--record", "NOWHERE"}, "\"NOWHERE\" is not a catalogue record"},
      {{"--record", "KERN1-16", "--record-file", "x"}, "either --record or --record-file"},
      {{"--mu-cap", "1"}, "--mu-cap: 1 must be greater than 1"},
      {{"--mu-cap", "x"}, "--mu-cap"},
  };
  for (const auto& c : cases) {
    const std::string msg = ParseError(c.args);
    EXPECT_NE(msg.find(c.needle), std::string::npos) << c.args[0] << ": " << msg;
  }
}

// status stays -1 unless the shell exited normally. No exit code can be mistaken for it, as those
// run from 0 to 255.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs oscilab-batch in `dir` with the given arguments (already quoted).
Outcome RunBatch(const TempDir& dir, const std::string& args) {
  // The cd makes relative names such as rec.txt, and the result files, fall into dir, and && keeps
  // the program from running elsewhere if the cd fails. Normal output and errors go to separate
  // files because the tests look for a message in one particular stream.
  const std::string cmd = "cd '" + dir.path().string() + "' && '" OSCILAB_BATCH_EXE "' " + args +
                          " >batch.out 2>batch.err";
  const int raw = std::system(cmd.c_str());
  Outcome o;
  // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512,
  // and WEXITSTATUS turns it back into 2.
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = ReadFile(dir / "batch.out");
  o.err = ReadFile(dir / "batch.err");
  return o;
}

TEST(BatchProgram, ScaleMultipliesTheRecordAsAScaledFileWould) {
  // Doubling a double is exact, and the record writer prints every value so
  // that it reads back to the same double: a record file holding twice each
  // acceleration is exactly what --scale 2 makes of the original, so every
  // result file must be the same byte for byte.
  const auto record = osctest::SineRecord(40, 0.02, 3, 1, 2.5);
  auto doubled = record;
  // Only the accelerations double; the times in first must stay as they are, or the interval
  // lengths would differ too.
  for (auto& point : doubled) point.second *= 2;
  for (const char* sweep : {"", " --periods lo"}) {
    SCOPED_TRACE(sweep);
    // Two folders, because both runs write result files of the same names. The record is called
    // rec.txt in both, so that the command lines differ only in --scale.
    TempDir scaled, prescaled;
    osctest::WriteRecord(scaled.path(), "rec.txt", record);
    osctest::WriteRecord(prescaled.path(), "rec.txt", doubled);
    const Outcome a = RunBatch(scaled, std::string("--record-file rec.txt --scale 2") + sweep);
    const Outcome b = RunBatch(prescaled, std::string("--record-file rec.txt") + sweep);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(a.out.find("Record scale factor: 2\n"), std::string::npos) << a.out;
    const std::vector<const char*> files =
        *sweep ? std::vector<const char*>{"dispspec.dat", "accspec.dat", "dyndisp.dat"}
               : std::vector<const char*>{"dyndisp.dat", "dynacc.dat", "dynloops.dat",
                                          "dynenergy.dat"};
    for (const char* f : files) EXPECT_EQ(ReadFile(scaled / f), ReadFile(prescaled / f)) << f;
  }
  TempDir dir;
  osctest::WriteRecord(dir.path(), "rec.txt", record);
  for (const char* bad : {"0", "-1", "abc"}) {
    const Outcome o = RunBatch(dir, std::string("--quiet --record-file rec.txt --scale ") + bad);
    EXPECT_EQ(o.status, 2) << bad;
    EXPECT_NE(o.err.find("--scale"), std::string::npos) << o.err;
  }
  // A factor that leaves no finite acceleration is refused before any file.
  const Outcome o = RunBatch(dir, "--quiet --record-file rec.txt --scale 1e308");
  // 1e308 is itself a finite double and passes the option parser, so the refusal comes later, with
  // status 1 instead of 2. Products beyond about 1.8e308 no longer fit a double and become
  // infinite.
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "dyndisp.dat"));
}

TEST(BatchProgram, HelpExplainsTheOptions) {
  TempDir dir;
  const Outcome o = RunBatch(dir, "--help");
  EXPECT_EQ(o.status, 0);
  for (const char* opt : {"--input", "--alpha", "--linear", "--spectra", "--record",
                          "--record-file", "--threads", "--quiet", "Exit status"}) {
    EXPECT_NE(o.out.find(opt), std::string::npos) << opt;
  }
}

TEST(BatchProgram, WrongCommandLineExitsTwo) {
  TempDir dir;
  const Outcome o = RunBatch(dir, "--spectra sideways");
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("sideways"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "dyndisp.dat"));
}

TEST(BatchProgram, FailedAnalysisExitsOneWithTheMessage) {
  TempDir dir;
  // The parser takes the path without requiring the file, so a missing record surfaces in the
  // analysis and gives status 1, not 2.
  Outcome o = RunBatch(dir, "--quiet --record-file missing.txt");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("missing.txt"), std::string::npos) << o.err;

  osctest::WriteRecord(dir.path(), "rec.txt", osctest::SineRecord(50, 0.02, 3, 1, 2.5));
  // 0 is a valid number to the option parser; it is refused later as a parameter value, hence
  // status 1 and a message with the parameter's label.
  o = RunBatch(dir, "--quiet --alpha 0 --record-file rec.txt");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("In-Cycle (alpha)"), std::string::npos) << o.err;
  EXPECT_EQ(o.out.find("Analysis completed"), std::string::npos);
}

// zeta = c / (2 sqrt(k m)) must lie in [0, 1): below 0 the damper feeds the
// oscillator energy, at 1 and above it no longer oscillates. The same check
// and message for --set, an input data file, the spectra sweep and the
// library run the window starts.
TEST(BatchProgram, DampingOutsideZeroToHundredPercentIsRefusedBeforeAnyFile) {
  // The refused values lie on both sides of the range and on its open upper end, 100; the accepted
  // 0 and 99.9 pin the two ends from inside.
  const struct {
    const char* args;
    const char* inputDamping;  // Text3 of in.dat, or null for no input file
    int status;
    const char* says;
  } cases[] = {
      {"--set damping=-5", nullptr, 1,
       "Damping Ratio (%): -5 must be at least 0 and less than 100"},
      {"--set damping=-50", nullptr, 1, "Damping Ratio (%): -50 must be at least 0"},
      {"--set damping=150", nullptr, 1, "Damping Ratio (%): 150 must be at least 0"},
      {"--set damping=100", nullptr, 1, "Damping Ratio (%): 100 must be at least 0"},
      {"--spectra lo --set damping=100", nullptr, 1, "Damping Ratio (%): 100 must be"},
      {"--input in.dat", "150", 1, "Damping Ratio (%): 150 must be at least 0"},
      {"--set damping=0", nullptr, 0, ""},
      {"--set damping=99.9", nullptr, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir dir;
    osctest::WriteRecord(dir.path(), "rec.txt", osctest::SineRecord(20, 0.02, 3, 1, 2.5));
    if (c.inputDamping)
      osc::SaveInputFile(dir / "in.dat", osctest::Texts({{"damping", c.inputDamping}}));
    const Outcome o = RunBatch(dir, std::string("--quiet --record-file rec.txt ") + c.args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    // Ties the file to the status in both directions: a refused run leaves no dyndisp.dat, an
    // accepted one has written it.
    EXPECT_EQ(std::filesystem::exists(dir / "dyndisp.dat"), c.status == 0);
  }
  osc::ParamSet p = osc::DefaultParams();
  // Setting the field directly bypasses the reading of parameter texts, so this shows that
  // RunAnalysis itself makes the check.
  p.DampingRatio = -5;
  TempDir lib;
  // The default record has to be present, otherwise a missing file could be what stops the run
  // instead of the damping.
  osctest::WriteRecord(lib.path(), "NRIDGE1-60.DAT", osctest::SineRecord(20, 0.02, 3, 1, 2.5));
  osc::RunOptions opts;
  opts.workDir = lib.path();
  try {
    osc::RunAnalysis(p, opts);
    // Reached only when RunAnalysis returns without throwing; without this line such a run would
    // pass unnoticed.
    ADD_FAILURE() << "a damping of -5 % ran";
  } catch (const osc::Error& e) {
    EXPECT_NE(std::string(e.what()).find("Damping Ratio (%): -5 must be at least 0"),
              std::string::npos)
        << e.what();
  }
}

TEST(BatchProgram, TimeHistoryPrintsThePeaksAndPeriodAndWritesTheFiles) {
  TempDir dir;
  const auto record = osctest::SineRecord(60, 0.02, 3, 1, 2.5);
  // The default catalogue record, found in the working folder.
  osctest::WriteRecord(dir.path(), "NRIDGE1-60.DAT", record);
  const Outcome o = RunBatch(dir, "--quiet");
  ASSERT_EQ(o.status, 0) << o.err;
  // The three lines express one quantity: T = 1.75 s gives f = 1 / 1.75 = 0.57 Hz and 2 pi / 1.75
  // = 3.59 rad/s. They follow from mass and stiffness, not from the record.
  EXPECT_NE(o.out.find("T (s) = 1.75\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("f (Hz) = 0.57\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Cir. f (rad/s) = 3.59\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("Analysis completed"), std::string::npos) << o.out;
  EXPECT_EQ(ReadResultFile(dir / "dyndisp.dat").size(), record.size() - 1);
  EXPECT_EQ(ReadResultFile(dir / "dynloops.dat").size(), record.size() - 1);

  // The same numbers as the library gives.
  TempDir lib;
  osctest::WriteRecord(lib.path(), "NRIDGE1-60.DAT", record);
  osc::RunOptions opts;
  opts.workDir = lib.path();
  const osc::RunResult r = osc::RunAnalysis(osc::DefaultParams(), opts);
  char line[128];
  // The line break inside the format also fixes the order of the two results and lets nothing come
  // between them. Dereferencing Ductility needs a nonlinear run, since a linear one leaves it
  // empty.
  std::snprintf(line, sizeof line, "Displacement (mm) = %.2f\nDuctility demand = %.2f\n",
                r.RespDisp, *r.Ductility);
  EXPECT_NE(o.out.find(line), std::string::npos) << o.out;
  // Two printed decimals could hide a small difference, so the displacement histories are compared
  // byte for byte as well.
  EXPECT_EQ(ReadFile(dir / "dyndisp.dat"), ReadFile(lib / "dyndisp.dat"));
}

TEST(BatchProgram, InputFileAlphaLinearAndSpectra) {
  TempDir dir;
  osctest::WriteRecord(dir.path(), "rec.txt", osctest::SineRecord(20, 0.02, 3, 1, 2.5));
  osc::SaveInputFile(dir / "in.dat", osctest::Texts({{"mass", "75841"}, {"time-step", "0.005"}}));

  // A quarter of the mass: half the period.
  Outcome o = RunBatch(dir, "--quiet --input in.dat --linear --record-file rec.txt");
  ASSERT_EQ(o.status, 0) << o.err;
  // The period grows with the square root of the mass: 1.75 s x sqrt(1/4) is about 0.87 s.
  EXPECT_NE(o.out.find("T (s) = 0.87\n"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("Ductility"), std::string::npos) << o.out;

  o = RunBatch(dir,
               "--quiet --input in.dat --alpha 0.02 --spectra lo --threads 2 "
               "--record-file rec.txt");
  ASSERT_EQ(o.status, 0) << o.err;
  const auto spectrum = ReadResultFile(dir / "dispspec.dat");
  ASSERT_EQ(spectrum.size(), 20u);
  EXPECT_NE(o.out.find("      2.00"), std::string::npos) << o.out;

  // The same sweep through the library, with the In-Cycle value as given.
  TempDir lib;
  osctest::WriteRecord(lib.path(), "rec.txt", osctest::SineRecord(20, 0.02, 3, 1, 2.5));
  // The layers go on in the order the program must follow: default texts, then the values in
  // in.dat, then the alpha of the command line. Names missing from the file keep their default.
  osc::ParamTexts texts = osc::DefaultParamTexts();
  for (const auto& [name, text] : osc::LoadInputFile(dir / "in.dat")) texts[name] = text;
  osc::ParamSet params = osc::ReadParamSet(texts);
  // Set after ReadParamSet so that it replaces whatever the texts gave, as --alpha does.
  params.InCycleAlpha = 0.02;
  osc::RunOptions opts;
  opts.workDir = lib.path();
  opts.sweep = osc::SpectrumSweep::LoRes;
  opts.record.userSupplied = true;
  // A relative path that has to be resolved against workDir, the folder this run's copy was
  // written to.
  opts.record.userPath = "rec.txt";
  osc::RunAnalysis(params, opts);
  // The program was told to use two threads and this run leaves the setting at its default; the
  // files have to be identical all the same.
  EXPECT_EQ(ReadFile(dir / "dispspec.dat"), ReadFile(lib / "dispspec.dat"));
  EXPECT_EQ(ReadFile(dir / "accspec.dat"), ReadFile(lib / "accspec.dat"));
}

}  // namespace
