// Whole analysis runs of the library compared, number for number, with the
// plain reference implementation in reference_model.cpp; the period fields
// and the peak read-back; reproducibility; parallel sweeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/analysis.h"
#include "reference_model.h"
#include "test_support.h"

namespace {

using osctest::Pairs;
using osctest::Params;
using osctest::ReadResultFile;
using osctest::TempDir;
using reftest::RefAnalysis;
using reftest::RefCoverage;
using reftest::RefLine;
using reftest::RefRun;

// The mode number packs two choices: 1, 3 and 4 are nonlinear and 2, 5 and 6 linear, while 3 and 5
// sweep at low resolution, 4 and 6 at high, and 1 and 2 run a plain time history. Mode 5, for
// example, becomes Linear with LoRes. The reference takes the same number undivided, so both
// readings of it have to agree.
osc::RunOptions OptionsFor(int mode, const osctest::fs::path& dir,
                           const osctest::fs::path& record) {
  osc::RunOptions o;
  o.type = (mode == 1 || mode == 3 || mode == 4) ? osc::AnalysisType::Nonlinear
                                                 : osc::AnalysisType::Linear;
  o.sweep = (mode == 3 || mode == 5)   ? osc::SpectrumSweep::LoRes
            : (mode == 4 || mode == 6) ? osc::SpectrumSweep::HiRes
                                       : osc::SpectrumSweep::None;
  o.workDir = dir;
  o.record.userSupplied = true;
  o.record.userPath = record.string();
  o.threads = 1;
  return o;
}

// Compares a result file with the reference's lines. Every number must agree
// to 1e-12 of its size (or of a thousandth of the column's largest value, for
// numbers that pass through zero); disagreements beyond the last bit are
// counted so that a failure says how far the two sides drifted apart.
void ExpectSameLines(const std::string& what, const Pairs& lib, const std::vector<RefLine>& ref) {
  // The loop below indexes ref with lib's line numbers, so unequal counts have to stop here.
  // ASSERT leaves this helper only; the calling test carries on with its next check.
  ASSERT_EQ(lib.size(), ref.size()) << what << ": line count";
  double colMax[2] = {0, 0};
  for (const RefLine& l : ref) {
    colMax[0] = std::max(colMax[0], std::fabs(l.a));
    colMax[1] = std::max(colMax[1], std::fabs(l.b));
  }
  long inexact = 0;
  double worst = 0;
  size_t worstLine = 0;
  for (size_t k = 0; k < lib.size(); ++k) {
    const double got[2] = {lib[k].first, lib[k].second};
    const double want[2] = {ref[k].a, ref[k].b};
    for (int c = 0; c < 2; ++c) {
      if (got[c] == want[c]) continue;
      ++inexact;
      // In a column whose largest value is 200 the floor is 0.2, so a number close to zero may
      // differ by 2e-13. Without the floor, rounding noise around a zero crossing would count as a
      // large relative error.
      const double scale =
          std::max({std::fabs(got[c]), std::fabs(want[c]), 1e-3 * colMax[c], 1e-300});
      const double rel = std::fabs(got[c] - want[c]) / scale;
      if (rel > worst) {
        worst = rel;
        worstLine = k + 1;
      }
    }
  }
  EXPECT_LE(worst, 1e-12) << what << ": worst relative difference " << worst << " at line "
                          << worstLine << " (" << inexact << " numbers not bit-identical)";
}

// Tracks the lowest and highest second column and returns the larger magnitude: lines of -30 and
// 20 give 30. Values beyond 1000 still come out right, because they win on the side that counts.
// An empty list would return 1000, so the result has a meaning only for at least one line.
double ReadBackPeak(const Pairs& lines) {
  double mn = 1000, mx = -1000;
  for (const auto& l : lines) {
    mn = std::min(mn, l.second);
    mx = std::max(mx, l.second);
  }
  return std::fabs(mn) >= std::fabs(mx) ? std::fabs(mn) : std::fabs(mx);
}

struct EngineCase {
  const char* name;
  int mode;
  osc::ParamSet params;
  Pairs record;
  // What the fixture must drive the model through, checked on the reference.
  std::function<void(const RefCoverage&)> exercises;
};

// Fills the exercises slot of fixtures that make no coverage demand. The test calls that slot
// unconditionally, and calling an empty std::function throws.
void NoCheck(const RefCoverage&) {}

// The coverage bounds guard the fixtures themselves: if a change to a record or parameter kept a
// case from reaching its branch, both sides could still agree and the case would prove little.
// Each case needs a unique name, because it becomes part of the test name.
std::vector<EngineCase> EngineCases() {
  const Pairs moderate = osctest::SineRecord(300, 0.02, 3, 0.8, 2.3);
  const Pairs strong = osctest::SineRecord(300, 0.02, 10, 0.8, 2.3);
  const Pairs cycling = osctest::SineRecord(500, 0.02, 8, 1.5, 3.45);
  const Pairs growing = osctest::SineRecord(500, 0.02, 15, 1.5, 3.45, true);
  const Pairs irregular = osctest::IrregularRecord(300, 25);
  const Pairs shortRec = osctest::SineRecord(120, 0.02, 5, 1.2, 2.9);
  const Pairs tinyRec = osctest::SineRecord(60, 0.02, 5, 1.2, 2.9);
  return {
      {"DefaultsNonlinear", 1, Params(), moderate,
       [](const RefCoverage& c) { EXPECT_GE(c.maxCycleNo, 3); }},
      {"DefaultsLinear", 2, Params(), moderate, NoCheck},
      {"ManyCyclesDegrading", 1, osctest::DegradingParams(0.05, 0.0005), cycling,
       [](const RefCoverage& c) {
         // The counters come from the reference run. Besides reaching cycle 12, the case has to
         // leave both rule3 and rule3Kept above zero, so a change of record or step needs these
         // counts checked again.
         EXPECT_GE(c.maxCycleNo, 12);
         EXPECT_GE(c.rule2Raised, 10);
         EXPECT_GT(c.rule3, 0);
         EXPECT_GT(c.rule3Kept, 0);
         EXPECT_GT(c.maxDegFactor, 1.5);
       }},
      {"ManyCyclesDegradingLinear", 2, osctest::DegradingParams(0.05, 0.0005), cycling,
       [](const RefCoverage& c) { EXPECT_GE(c.maxCycleNo, 12); }},
      {"NoCyclicDegradationGrowingCycles", 1, osctest::DegradingParams(0, 0.0005), growing,
       [](const RefCoverage& c) {
         EXPECT_GT(c.rule3Raised, 5);
         EXPECT_GT(c.rule3Kept, 0);
         EXPECT_GT(c.rule1, 0);
       }},
      {"PostPeakLineSmallAlpha", 1, Params({{&osc::ParamSet::TimeStep, 0.0002}}),
       osctest::SineRecord(300, 0.02, 6, 0.8, 2.3),
       [](const RefCoverage& c) {
         // Positive and negative counters are separate, so both sides of the post-peak line are
         // required here, while the zero-force counters are left free.
         EXPECT_GT(c.limitPosLine, 100);
         EXPECT_GT(c.limitNegLine, 50);
       }},
      {"PostPeakZeroForcePositive", 1,
       Params({{&osc::ParamSet::TimeStep, 0.0005}, {&osc::ParamSet::InCycleAlpha, 0.3}}), strong,
       [](const RefCoverage& c) {
         EXPECT_GT(c.limitPosLine, 0);
         EXPECT_GT(c.limitPosZero, 100);
       }},
      {"PostPeakZeroForceNegative", 1,
       Params({{&osc::ParamSet::TimeStep, 0.0005},
               {&osc::ParamSet::InCycleAlpha, 0.3},
               {&osc::ParamSet::CyclicDeg, 0.02}}),
       osctest::Negated(strong),
       [](const RefCoverage& c) {
         // The negated record swaps the two directions, so the negative counters are required
         // where the case before required the positive ones.
         EXPECT_GT(c.limitNegLine, 0);
         EXPECT_GT(c.limitNegZero, 100);
       }},
      {"PostPeakIgnoredWhenLinear", 2,
       Params({{&osc::ParamSet::TimeStep, 0.0005}, {&osc::ParamSet::InCycleAlpha, 0.3}}), strong,
       NoCheck},
      {"IrregularIntervals", 1, osctest::DegradingParams(0.05, 0.001), irregular,
       [](const RefCoverage& c) { EXPECT_GE(c.maxCycleNo, 3); }},
      {"IrregularIntervalsLinear", 2, osctest::DegradingParams(0.05, 0.001), irregular, NoCheck},
      {"SweepNonlinearLoRes", 3, osctest::DegradingParams(0.05, 0.002), shortRec, NoCheck},
      {"SweepNonlinearHiRes", 4,
       Params({{&osc::ParamSet::TimeStep, 0.004}, {&osc::ParamSet::CyclicDeg, 0.05}}), tinyRec,
       NoCheck},
      {"SweepLinearLoRes", 5, osctest::DegradingParams(0.05, 0.002), shortRec, NoCheck},
      {"SweepLinearHiRes", 6, Params({{&osc::ParamSet::TimeStep, 0.004}}), tinyRec, NoCheck},
      // Short periods under a fast record: more than 50 cycles in each of
      // several periods, so every period must start from a clean tracker.
      {"SweepManyCyclesPerPeriod", 3,
       Params({{&osc::ParamSet::YieldDisp, 0.0001},
               {&osc::ParamSet::CyclicDeg, 0.01},
               {&osc::ParamSet::TimeStep, 0.002}}),
       osctest::SineRecord(500, 0.02, 5, 9, 13),
       [](const RefCoverage& c) { EXPECT_GT(c.maxCycleNo, 60); }},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EngineCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }

class EngineVersusReference : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineVersusReference, EveryNumberOfEveryFileAgrees) {
  const EngineCase& c = GetParam();
  TempDir dir;
  // The library reads the record back from this text file while the reference gets c.record from
  // memory. Agreement to 1e-12 therefore also needs the file to keep the precision of the values.
  const auto recPath = osctest::WriteRecord(dir.path(), "fixture.txt", c.record);

  const osc::RunOptions options = OptionsFor(c.mode, dir.path(), recPath);
  const osc::RunResult lib = osc::RunAnalysis(c.params, options);
  const RefRun ref = RefAnalysis(reftest::RefParamsFrom(c.params), c.mode, c.record);
  c.exercises(ref.coverage);

  // The result names what was run.
  EXPECT_EQ(lib.type, options.type);
  EXPECT_EQ(lib.sweep, options.sweep);
  EXPECT_EQ(lib.IsTimeHistory(), c.mode <= 2);
  const Pairs disp = ReadResultFile(dir / "dyndisp.dat");
  const Pairs acc = ReadResultFile(dir / "dynacc.dat");
  const Pairs loops = ReadResultFile(dir / "dynloops.dat");
  ExpectSameLines("dyndisp.dat", disp, ref.dyndisp);
  ExpectSameLines("dynacc.dat", acc, ref.dynacc);
  ExpectSameLines("dynloops.dat", loops, ref.dynloops);
  // A record of n points has n - 1 intervals and gives one line for each: 300 points make 299
  // lines. The check is fatal because the loop reads c.record[k + 1] for each line.
  ASSERT_EQ(disp.size(), c.record.size() - 1);
  for (size_t k = 0; k < disp.size(); ++k) {
    // Lines carry the end time of their interval, and the loops file pairs
    // with the displacement file line by line.
    EXPECT_EQ(disp[k].first, c.record[k + 1].first);
    EXPECT_EQ(acc[k].first, c.record[k + 1].first);
    EXPECT_EQ(loops[k].first, disp[k].second);
  }

  if (c.mode <= 2) {
    EXPECT_FALSE(std::filesystem::exists(dir / "dispspec.dat"));
    EXPECT_NEAR(lib.RespDisp, ref.RespDisp, 1e-12 * ref.RespDisp);
    // Equality without tolerance: the peak has to match the doubles that were written, and the
    // file's text has to read back to them exactly.
    EXPECT_EQ(lib.RespDisp, ReadBackPeak(disp)) << "peak differs from a read-back of the file";
    // Fatal, since the lines below dereference the optional. Mode 2 must leave it empty.
    ASSERT_EQ(lib.Ductility.has_value(), c.mode == 1);
    if (c.mode == 1) {
      EXPECT_NEAR(*lib.Ductility, ref.Ductility, 1e-12 * ref.Ductility);
    }
    EXPECT_DOUBLE_EQ(lib.NatPeriod, ref.NatPeriod);
    EXPECT_DOUBLE_EQ(lib.Frequency, ref.Frequency);
    EXPECT_DOUBLE_EQ(lib.CircFrequency, ref.CircFrequency);
  } else {
    const Pairs dspec = ReadResultFile(dir / "dispspec.dat");
    const Pairs aspec = ReadResultFile(dir / "accspec.dat");
    ExpectSameLines("dispspec.dat", dspec, ref.dispspec);
    ExpectSameLines("accspec.dat", aspec, ref.accspec);
    ASSERT_EQ(lib.spectrum.size(), dspec.size());
    // The last period's peaks are those of the time-history files it left.
    EXPECT_EQ(dspec.back().second, ReadBackPeak(disp));
    EXPECT_EQ(aspec.back().second, ReadBackPeak(acc));
    for (size_t k = 0; k < dspec.size(); ++k) {
      // The spectrum held in memory must equal the files exactly, and both files must list the
      // same periods in the same order.
      EXPECT_EQ(lib.spectrum[k].period, dspec[k].first);
      EXPECT_EQ(lib.spectrum[k].dispMm, dspec[k].second);
      EXPECT_EQ(lib.spectrum[k].accG, aspec[k].second);
      EXPECT_EQ(dspec[k].first, aspec[k].first);
    }
  }
}

// The lambda puts the case name into the test name, where GoogleTest would otherwise use the
// index. Such names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Fixtures, EngineVersusReference, ::testing::ValuesIn(EngineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
