// Collapse of a NONLINEAR run: the displacement beyond the zero-force point of
// the post-peak line (worked by hand) or a ductility cap, judged against the
// displacement history of the independent reference model.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/analysis.h"
#include "engine/collapse.h"
#include "reference_model.h"
#include "test_support.h"

namespace {

using osctest::Pairs;
using osctest::TempDir;

// The defaults with In-Cycle (alpha) 0.3: the post-peak line falls from the
// peak (208 mm, 0.623 MN) with stiffness 0.3 x 3.92 MN/m and reaches zero
// force at 208 (1 + 0.623 / (0.3 x 3.92 x 0.208)) = 737.7619047619 mm.
osc::ParamSet Falling() {
  return osctest::Params({{&osc::ParamSet::InCycleAlpha, 0.3}, {&osc::ParamSet::TimeStep, 0.001}});
}
constexpr double kZeroForceMm = 737.7619047619048;
constexpr double kYieldMm = 118;  // Displacement @ Yield

// A one-second half-sine pulse of `amplitude` m/s^2 and five seconds of rest.
Pairs Pulse(double amplitude) { return osctest::PulseRecord(1.0, 6.0, 0.01, amplitude); }

// The end time of the first line of the reference model's displacement
// history beyond `limitMm`, if any.
std::optional<double> ReferenceCollapse(const Pairs& record, double limitMm) {
  const reftest::RefRun ref = reftest::RefAnalysis(reftest::RefParamsFrom(Falling()), 1, record);
  for (const auto& line : ref.dyndisp)
    if (std::fabs(line.b) > limitMm) return line.a;
  return std::nullopt;
}

osc::RunResult Batch(const TempDir& dir, const Pairs& record, std::optional<double> muCap) {
  osc::RunOptions o;
  o.workDir = dir.path();
  o.record.userSupplied = true;
  o.record.userPath = osctest::WriteRecord(dir.path(), "pulse.txt", record).string();
  o.muCap = muCap;
  return osc::RunAnalysis(Falling(), o);
}

TEST(Collapse, ZeroForcePointByHand) {
  osc::ParamSet p = Falling();
  osc::DeriveParams(p, osc::AnalysisType::Nonlinear);
  const osc::CollapseRule rule = osc::MakeCollapseRule(p, std::nullopt);
  EXPECT_NEAR(rule.zeroForceMm, kZeroForceMm, 1e-9);
  EXPECT_EQ(rule.limitMm, rule.zeroForceMm);
  EXPECT_FALSE(rule.byMuCap);
  // A cap nearer than the zero-force point sets the limit; a farther one not.
  const osc::CollapseRule cap = osc::MakeCollapseRule(p, 3.0);
  EXPECT_TRUE(cap.byMuCap);
  EXPECT_NEAR(cap.limitMm, 3 * kYieldMm, 1e-9);
  EXPECT_FALSE(osc::MakeCollapseRule(p, 10.0).byMuCap);
}

TEST(Collapse, KnownPulseCollapsesAndHalfOfItDoesNot) {
  // 4 m/s^2 for one second drives the oscillator (T = 1.75 s, yield at
  // 0.27 g) through its zero-force point; 2 m/s^2 stops it near 350 mm.
  struct Case {
    double amplitude;
    std::optional<double> muCap;
    bool collapses;
  } cases[] = {{4.0, std::nullopt, true}, {2.0, std::nullopt, false}, {2.0, 2.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "amplitude " << c.amplitude << " cap " << c.muCap.value_or(0));
    const Pairs record = Pulse(c.amplitude);
    const double limit = c.muCap ? *c.muCap * kYieldMm : kZeroForceMm;
    const std::optional<double> refTime = ReferenceCollapse(record, limit);
    ASSERT_EQ(refTime.has_value(), c.collapses);

    // The time history runs to the record's end and reports the time.
    TempDir dir;
    const osc::RunResult full = Batch(dir, record, c.muCap);
    EXPECT_EQ(full.collapsed, c.collapses);
    if (c.collapses) {
      EXPECT_EQ(full.CollapseTimeS, *refTime);
    }

    // The run of incremental dynamic analysis stops at the collapse.
    osc::ParamSet p = Falling();
    osc::DeriveParams(p, osc::AnalysisType::Nonlinear);
    const osc::GroundRecord g = osc::NormaliseRecord(osctest::RawRecordOf(record), p.PeakDisp);
    const osc::CollapseRule rule = osc::MakeCollapseRule(p, c.muCap);
    const osc::CollapseRun stopped = osc::RunForCollapse(p, g, rule, true);
    const osc::CollapseRun whole = osc::RunForCollapse(p, g, rule, false);
    EXPECT_EQ(stopped.collapsed, c.collapses);
    EXPECT_EQ(whole.collapsed, c.collapses);
    EXPECT_EQ(whole.peakDispMm, full.RespDisp);
    EXPECT_TRUE(whole.residualMm.has_value());
    if (c.collapses) {
      EXPECT_EQ(stopped.collapseTimeS, *refTime);
      EXPECT_EQ(whole.collapseTimeS, *refTime);
      EXPECT_FALSE(stopped.residualMm.has_value());
      EXPECT_GT(stopped.peakDispMm, limit);
      EXPECT_LE(stopped.peakDispMm, whole.peakDispMm);
    } else {
      EXPECT_EQ(stopped.peakDispMm, whole.peakDispMm);
      EXPECT_EQ(*stopped.residualMm, *whole.residualMm);
    }
  }
}

TEST(Collapse, RisingPostPeakLineNeverCollapsesWithoutACap) {
  osc::ParamSet p = Falling();
  p.InCycleAlpha = -0.3;  // the line rises: no zero-force point
  osc::DeriveParams(p, osc::AnalysisType::Nonlinear);
  EXPECT_FALSE(osc::ZeroForceReachable(p));
  try {
    osc::MakeCollapseRule(p, std::nullopt);
    ADD_FAILURE() << "no error";
  } catch (const osc::Error& e) {
    EXPECT_EQ(e.kind(), osc::Error::Kind::Input);
    EXPECT_NE(std::string(e.what()).find("never collapse"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("--mu-cap"), std::string::npos) << e.what();
  }
  const osc::CollapseRule cap = osc::MakeCollapseRule(p, 4.0);
  EXPECT_TRUE(cap.byMuCap);
  EXPECT_EQ(cap.zeroForceMm, 0.0);
}

}  // namespace
