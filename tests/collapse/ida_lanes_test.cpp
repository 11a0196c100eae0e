// The traces of a suite in the kernel's lanes and on several threads: every
// run is the scalar run of RunScaled, bit for bit, and the traces are the same
// for every lane and thread count. The records differ in length and spacing
// (one irregular), so the lanes carry runs over different times.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "collapse/ida_suite.h"
#include "engine/sweep_kernel.h"
#include "params.h"
#include "records.h"

namespace {

using osc::IdaRecord;
using osc::IdaRecordResult;
using osc::IdaSetup;
using osc::RunOutcome;

// The defaults with In-Cycle (alpha) 0.3 (zero force at 737.76 mm) and a
// coarse time step: quick to collapse; with a ductility cap of 3 too.
IdaSetup CollapsingSetup(std::optional<double> muCap) {
  IdaSetup s;
  s.derived =
      osctest::Params({{&osc::ParamSet::InCycleAlpha, 0.3}, {&osc::ParamSet::TimeStep, 0.002}});
  osc::DeriveParams(s.derived, osc::AnalysisType::Nonlinear);
  s.rule = osc::MakeCollapseRule(s.derived, muCap);
  return s;
}

std::vector<IdaRecord> Suite() {
  const std::pair<const char*, osctest::Pairs> recs[] = {
      {"sine 8 s at 0.02 s", osctest::SineRecord(400, 0.02, 2, 0.5, 1.3)},
      {"sine 2.5 s at 0.01 s", osctest::SineRecord(250, 0.01, 3, 0.8, 2.1)},
      {"irregular", osctest::IrregularRecord(300, 2.0)},
      {"pulse", osctest::PulseRecord(0.6, 3, 0.005, 3)},
      {"sine 4 s at 0.02 s, scaled", osctest::SineRecord(200, 0.02, 2, 0.35, 1.7)},
  };
  std::vector<IdaRecord> out;
  for (const auto& [name, points] : recs) {
    IdaRecord r;
    r.name = name;
    r.raw = osctest::RawRecordOf(points);
    out.push_back(r);
  }
  out.back().suiteScale = 1.5;
  return out;
}

// Exact equality of two outcomes: every number to the last bit.
void ExpectSameRun(const RunOutcome& a, const RunOutcome& b, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(a.failed, b.failed);
  EXPECT_EQ(a.message, b.message);
  EXPECT_EQ(a.collapsed, b.collapsed);
  EXPECT_EQ(a.collapseTimeS, b.collapseTimeS);
  EXPECT_EQ(a.mu, b.mu);
  EXPECT_EQ(a.umMm, b.umMm);
  EXPECT_EQ(a.residualMm, b.residualMm);
}

void ExpectSameResults(const std::vector<IdaRecordResult>& a,
                       const std::vector<IdaRecordResult>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(a[i].imFile, b[i].imFile);
    EXPECT_EQ(a[i].trace.end, b[i].trace.end);
    EXPECT_EQ(a[i].trace.imCollapse, b[i].trace.imCollapse);
    EXPECT_EQ(a[i].trace.imNonCollapse, b[i].trace.imNonCollapse);
    EXPECT_EQ(a[i].trace.imHighest, b[i].trace.imHighest);
    EXPECT_EQ(a[i].trace.resurrection, b[i].trace.resurrection);
    EXPECT_EQ(a[i].trace.failure, b[i].trace.failure);
    ASSERT_EQ(a[i].trace.runs.size(), b[i].trace.runs.size());
    for (size_t k = 0; k < a[i].trace.runs.size(); ++k) {
      EXPECT_EQ(a[i].trace.runs[k].im, b[i].trace.runs[k].im);
      ExpectSameRun(a[i].trace.runs[k].outcome, b[i].trace.runs[k].outcome,
                    "run " + std::to_string(k + 1));
    }
  }
}

TEST(IdaLanes, EveryLaneRunIsTheScalarRun) {
  const std::vector<IdaRecord> suite = Suite();
  for (const std::optional<double> cap : {std::optional<double>{}, std::optional<double>{3.0}}) {
    SCOPED_TRACE(cap ? "ductility cap 3" : "zero-force point");
    IdaSetup setup = CollapsingSetup(cap);
    setup.lanes = 4;
    const std::vector<IdaRecordResult> res = osc::RunIda(setup, suite);
    int collapsed = 0, held = 0;
    for (size_t i = 0; i < suite.size(); ++i) {
      for (const auto& run : res[i].trace.runs) {
        const std::string where = suite[i].name + " at IM " + std::to_string(run.im);
        const double scale = res[i].ScaleOf(run.im);
        ExpectSameRun(run.outcome, osc::RunScaled(setup, suite[i], scale, {}), where);
        const RunOutcome& o = run.outcome;
        ASSERT_FALSE(o.failed) << where << ": " << o.message;
        if (!o.collapsed) {
          ++held;
          EXPECT_TRUE(o.residualMm.has_value()) << where;
          continue;
        }
        ++collapsed;
        EXPECT_FALSE(o.residualMm.has_value()) << where;
        // The run stopped where a run to the record's end first passes the
        // limit: same verdict, same time.
        osc::RawRecord raw = suite[i].raw;
        for (double& x : raw.acc) x *= scale;
        const osc::CollapseRun whole = osc::RunForCollapse(
            setup.derived, osc::NormaliseRecord(raw, setup.derived.PeakDisp, suite[i].name),
            setup.rule, false);
        EXPECT_TRUE(whole.collapsed) << where;
        EXPECT_EQ(whole.collapseTimeS, o.collapseTimeS) << where;
        EXPECT_LE(o.umMm, whole.peakDispMm) << where;
      }
    }
    // The suite exercises both kinds of run.
    EXPECT_GT(collapsed, 0);
    EXPECT_GT(held, 0);
  }
}

TEST(IdaLanes, TracesAreTheSameForEveryLaneAndThreadCount) {
  const std::vector<IdaRecord> suite = Suite();
  IdaSetup setup = CollapsingSetup(3.0);
  setup.lanes = 1;
  const std::vector<IdaRecordResult> alone = osc::RunIda(setup, suite);
  for (int lanes : {1, 2, 4, 8}) {
    for (unsigned threads : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::to_string(lanes) + " lanes, " + std::to_string(threads) + " threads");
      setup.lanes = lanes;
      setup.threads = threads;
      std::vector<size_t> told;
      const auto res = osc::RunIda(setup, suite, {}, [&](size_t n) { told.push_back(n); });
      ExpectSameResults(res, alone);
      // Progress counts every record once, in order.
      ASSERT_EQ(told.size(), suite.size());
      for (size_t k = 0; k < told.size(); ++k) EXPECT_EQ(told[k], k + 1);
    }
  }
}

TEST(IdaLanes, LaneCountIsCappedByTheProcessor) {
  IdaSetup setup = CollapsingSetup(3.0);
  for (int lanes : {1, 2, 4, 8}) {
    setup.lanes = lanes;
    EXPECT_EQ(osc::IdaLaneWidth(setup), std::min(lanes, osc::SupportedKernelWidth()));
  }
}

}  // namespace
