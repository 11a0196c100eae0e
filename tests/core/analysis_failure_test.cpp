// Every way an analysis run can fail to start or stop part way, with the
// message it gives and the files it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// One way to make a run refuse to start. The parameters are kept as typed texts, not numbers, so
// that a row can hold "abc" or an empty field. Each of the needles must occur somewhere in the
// message.
struct StartFailure {
  const char* name;
  osc::ParamTexts texts;
  osc::AnalysisType type;
  std::vector<const char*> needles;
};

// Each row runs twice, as a time history and then as a LO RES sweep. Both go through
// FailsFromTexts, so a fault in reading the texts and a fault in the run's own checks arrive as
// the same kind of message.
TEST_F(Run, RunsThatCannotStartNameTheProblemAndLeaveTheFilesAlone) {
  // The two peak resistance rows come from Kappa = 2.7 / (sqrt(3 e^(2R) - 2) - 1). At R = 0 the
  // root is 1 and the divisor 0. At R = -0.21, 3 x 0.657 - 2 is about -0.029, which has no real
  // root; the sign changes at ln(2/3) / 2, about -0.203.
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
    // Marked afresh for each row, because the sweep of the "mass 0" row succeeds and writes real
    // results over the markers.
    MarkFiles();
    const std::string msg = FailsFromTexts(c.texts, Options(c.type));
    // A run that succeeds gives "no error", which contains none of the needles, so it fails here
    // too.
    for (const char* n : c.needles)
      EXPECT_NE(msg.find(n), std::string::npos) << c.name << ": " << msg;
    ExpectMarked(c.name);
    // A sweep refuses to start the same way, except for a zero mass, which
    // it replaces by the masses of its periods.
    if (std::string(c.name) == "mass 0") {
      // The sweep takes m = k T^2 / (4 pi^2) for each period, about 993 kg at 0.1 s on 3.92 MN/m,
      // so the entered 0 is never divided by. The files now hold results, hence no ExpectMarked
      // before moving on.
      EXPECT_EQ(FailsFromTexts(c.texts, Options(c.type, osc::SpectrumSweep::LoRes)), "no error");
      continue;
    }
    const std::string sweepMsg =
        FailsFromTexts(c.texts, Options(c.type, osc::SpectrumSweep::LoRes));
    // Only the refusal is required of a sweep. Its wording is not compared with the needles.
    EXPECT_NE(sweepMsg, "no error") << c.name;
    // No second MarkFiles is needed: the markers checked after the time history must still be
    // there after the sweep.
    ExpectMarked(std::string(c.name) + " (sweep)");
  }
}

// The faults are found while the record is read, before a result file is opened, so the results of
// an earlier run survive a bad record.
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
    // A plain file name is looked up in the run's working folder, which Options() sets to the
    // fixture's private one.
    o.record.userPath = c.contents ? "bad.txt" : "missing.txt";
    // This tests the pointer, not the text: the "empty" row has "" and so does create a file, of
    // no bytes, while nullptr creates none.
    if (c.contents) WriteFile(dir_ / "bad.txt", c.contents);
    const std::string msg = Fails(osc::DefaultParams(), o);
    for (const char* n : c.needles)
      EXPECT_NE(msg.find(n), std::string::npos) << c.name << ": " << msg;
    ExpectMarked(c.name);
  }
  // A catalogue record that is nowhere to be found, and an empty user name.
  osc::RunOptions cat = Options();
  // Options() has set userPath to rec.txt, which exists. With userSupplied off that path must be
  // ignored, or the run would succeed.
  cat.record.userSupplied = false;
  cat.record.catalogueName = "KERN1-16";
  EXPECT_NE(Fails(osc::DefaultParams(), cat).find("KERN1-16.DAT"), std::string::npos);
  osc::RunOptions blank = Options();
  // userSupplied is still true here, so the empty name is refused as such and does not fall back
  // to a catalogue record.
  blank.record.userPath = "";
  EXPECT_NE(Fails(osc::DefaultParams(), blank).find("no record file name"), std::string::npos);
  // Covers both runs above, as the markers date from the last row of the loop.
  ExpectMarked("catalogue");
}

TEST_F(Run, ResultFilesThatCannotBeCreatedAreNamed) {
  osc::RunOptions o = Options();
  o.workDir = dir_ / "no-such-folder";
  // An absolute path, because a relative one would be sought in the missing folder and the run
  // would fail on the record before it came to the result files.
  o.record.userPath = (dir_ / "rec.txt").string();
  const std::string msg = Fails(osc::DefaultParams(), o);
  EXPECT_NE(msg.find("dyndisp.dat"), std::string::npos) << msg;
  EXPECT_NE(msg.find("no-such-folder"), std::string::npos) << msg;
}

TEST_F(Run, CatalogueRecordsAreReadFromTheWorkingFolder) {
  osctest::WriteRecord(dir_.path(), "NRIDGE1-60.DAT", record_);
  osc::RunOptions o = Options();
  // A default RecordChoice replaces the fixture's user file. It selects the catalogue record
  // NRIDGE1-60, whose file name is that name with .DAT added.
  o.record = osc::RecordChoice();
  const osc::RunResult r = osc::RunAnalysis(osc::DefaultParams(), o);
  EXPECT_EQ(r.recordFile, dir_ / "NRIDGE1-60.DAT");
  EXPECT_EQ(ReadResultFile(dir_ / "dyndisp.dat").size(), record_.size() - 1);
}

TEST_F(Run, LinearRunsNeedNoInCycleAlpha) {
  EXPECT_EQ(Fails(Params({{&osc::ParamSet::InCycleAlpha, 0}}), Options(osc::AnalysisType::Linear)),
            "no error");
  // The coarser time step only keeps the twenty periods of the sweep quick.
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
  // A full set of lines, one per record interval, proves that the integration had finished before
  // the period was worked out.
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
  // A linear run reports no ductility, so nothing divides by the yield displacement.
  EXPECT_EQ(Fails(Params({{&osc::ParamSet::YieldDisp, 0}}), Options(osc::AnalysisType::Linear)),
            "no error");
}

TEST_F(Run, OverflowsStopTheRunAtATimeOfTheRecord) {
  // Calm for 0.08 s, then an acceleration beyond all reason.
  Pairs spike;
  // Points are 0.02 s apart and the spike is at k = 5, t = 0.10 s. The acceleration starts to
  // climb towards it at 0.08 s, so the fault must fall within that interval.
  for (int k = 0; k <= 10; ++k) spike.emplace_back(k * 0.02, k == 5 ? 1e300 : 0.0);
  osctest::WriteRecord(dir_.path(), "spike.txt", spike);
  osc::RunOptions o = Options();
  o.record.userPath = "spike.txt";
  std::string msg = Fails(osc::DefaultParams(), o);
  EXPECT_NE(msg.find("overflow"), std::string::npos) << msg;
  // TimeIn gives NAN when the message names no time, and comparisons with NAN are false, so the
  // bounds below also require that a time is named.
  double t = TimeIn(msg);
  EXPECT_GE(t, 0.08) << msg;
  EXPECT_LT(t, 0.1) << msg;
  // The lines before the fault are whole; nothing infinite was written.
  EXPECT_EQ(ReadResultFile(dir_ / "dyndisp.dat").size(), 4u);
  // Intervals ending at 0.02, 0.04, 0.06 and 0.08 s were completed, which makes four lines in each
  // file.
  EXPECT_EQ(ReadResultFile(dir_ / "dynloops.dat").size(), 4u);

  // A huge resistance scale factor: exp() of the saturation argument overflows.
  msg = Fails(Params({{&osc::ParamSet::ResistanceSF, 1e5}}));
  EXPECT_NE(msg.find("overflow"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Resistance SF"), std::string::npos) << msg;
  t = TimeIn(msg);
  EXPECT_GT(t, 0.0) << msg;
  EXPECT_LT(t, 2.0) << msg;
  // No line count is expected, since the test does not fix how far this run gets.
  for (const char* f : {"dyndisp.dat", "dynacc.dat", "dynloops.dat"}) ReadResultFile(dir_ / f);

  // A pinching width so small that the pinching term overflows.
  msg = Fails(Params({{&osc::ParamSet::Pinch3, 1e-160},
                      {&osc::ParamSet::Pinch4, 0},
                      {&osc::ParamSet::Pinch5, 0.1}}));
  EXPECT_NE(msg.find("overflow"), std::string::npos) << msg;
  EXPECT_NE(msg.find("pinching"), std::string::npos) << msg;
  EXPECT_FALSE(std::isnan(TimeIn(msg))) << msg;
}

// These values are not zero, so they pass as divisors, but the quotient exceeds the largest
// double, about 1.8e308. For the yield ratio, 1e300 / 1e-10 = 1e310. The message must then say
// overflow, not division by zero.
TEST_F(Run, OverflowsOfTheRunsConstantsAndResultsAreFaults) {
  const struct {
    const char* name;
    osc::ParamSet params;
    osc::AnalysisType type;
    const char* names;
    // Constants are worked out before the files are opened, ductility and period from the finished
    // run. This flag tells which of the two states the files must be in.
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
  // The record ends at 24.999 s. At one cycle per two points, 10000 cycles take 10000 x 0.002 = 20
  // s, so the limit is reached before the record runs out.
  for (int k = 0; k < 25000; ++k) flutter.emplace_back(k * 0.001, k % 2 ? 5.0 : -5.0);
  osctest::WriteRecord(dir_.path(), "flutter.txt", flutter);
  osc::RunOptions o = Options();
  o.record.userPath = "flutter.txt";
  const std::string msg =
      Fails(Params({{&osc::ParamSet::YieldDisp, 1e-9}, {&osc::ParamSet::TimeStep, 0.001}}), o);
  EXPECT_NE(msg.find("more than 10000"), std::string::npos) << msg;
  const double t = TimeIn(msg);
  // The lower bound is the time 10000 cycles would take at one per point, so a count that runs
  // twice as fast is caught.
  EXPECT_GT(t, 10.0) << msg;
  EXPECT_LT(t, 25.0) << msg;
}

}  // namespace
