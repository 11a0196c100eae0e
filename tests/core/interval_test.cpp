// The interval stepper (equal substeps) and the cycle-degradation tracker.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/oscillator.h"
#include "model/error.h"
#include "model/own_exp.h"
#include "reference_model.h"
#include "test_support.h"

namespace {

TEST(SubstepCount, FewestEqualSubstepsNoLongerThanTheTimeStep) {
  const struct {
    double t0, t1, step;
    long n;
  } cases[] = {
      {0.02, 0.04, 0.0001, 200},  // the quotient comes out just above 200
      {0.04, 0.06, 0.0001, 200},  // ... and just below
      {0.0, 0.02, 0.0001, 200},
      {1.0, 1.02, 0.0001, 200},
      {0.0, 0.00035, 0.0001, 4},
      {0.0, 0.00005, 0.0001, 1},  // shorter than one step: one substep
      {0.0, 1e-9, 0.0001, 1},
      {0.0, 0.0001, 0.0001, 1},
      {0.0, 0.0001000001, 0.0001, 1},  // within the tolerance of 1e-6 steps
      {0.0, 0.000100001, 0.0001, 2},
      {0.0, 0.02, 0.001, 20},
      {0.5, 0.5137, 0.001, 14},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(osc::SubstepCount(c.t1 - c.t0, c.step), c.n) << c.t0 << ".." << c.t1;
  }
  // A step so small that the count would not fit is refused, not looped over.
  osctest::ExpectErrorNaming([] { osc::SubstepCount(0.02, 1e-300); }, {"Time Step (sec)"});
  // Every interval of a record at 0.02 s gets 200 substeps.
  for (int k = 0; k < 3000; ++k) {
    const double t0 = k * 0.02, t1 = (k + 1) * 0.02;
    ASSERT_EQ(osc::SubstepCount(t1 - t0, 0.0001), 200) << t0;
  }
}

osc::ParamSet Defaults(osc::ParamSet p = osc::DefaultParams()) {
  osc::DeriveParams(p, osc::AnalysisType::Nonlinear);
  return p;
}

TEST(RkInterval, EqualSubstepsAndLinesAtTheIntervalsEnd) {
  osc::Oscillator o(Defaults(), true);
  o.Start();
  long polls = 0;
  auto poll = [&] { ++polls; };
  const osc::IntervalLine a = o.RkInterval(0.02, 0.04, 1.0, 2.0, poll);
  EXPECT_EQ(polls, 200);
  EXPECT_EQ(a.time, 0.04);
  const osc::IntervalLine b = o.RkInterval(0.04, 0.06, 2.0, -1.0, poll);
  EXPECT_EQ(polls, 400);
  EXPECT_EQ(b.time, 0.06);
  // A short interval still gets one substep, and its line its own end time.
  const osc::IntervalLine c = o.RkInterval(0.06, 0.06003, -1.0, -1.5, poll);
  EXPECT_EQ(polls, 401);
  EXPECT_EQ(c.time, 0.06003);
  EXPECT_NE(c.dispMm, b.dispMm);
  // The line holds the end state in mm, g and kN.
  const osc::State& y = o.state();
  EXPECT_EQ(c.dispMm, 1000.0 * 0.208 * y[0]);
  EXPECT_EQ(c.forceKn, 1000.0 * 0.623 * y[2]);
  const osc::ParamSet p = Defaults();
  EXPECT_EQ(c.accG,
            ((y[1] * p.DampCoeff + y[2] * 0.623 / 0.208) * (-1 / (p.MassKg / 1e6))) * 0.208 / 9.81);
}

TEST(RkInterval, AgreesBitForBitWithTheReferenceIntervalByInterval) {
  // Degrading properties on an irregular record: substep counts that are not
  // whole numbers of steps, many turns of the force beyond yield.
  const osc::ParamSet inputs = osctest::DegradingParams(0.05, 0.0007);
  const auto record = osctest::IrregularRecord(400, 25);
  const osc::ParamSet p = Defaults(inputs);
  osc::Oscillator o(p, true);
  o.Start();

  reftest::RefEngine e;
  e.Exp = &osc::OwnExp<double>;  // the engine's exponential, for equal bits
  e.P = reftest::RefParamsFrom(inputs);
  reftest::RefComputeDerived(e.P);
  e.ResetTracker();
  e.LoadRecord(record);
  double Yst[5] = {}, You[5] = {};
  auto poll = [] {};
  for (size_t i = 2; i <= record.size(); ++i) {
    const osc::IntervalLine line =
        o.RkInterval(record[i - 2].first, record[i - 1].first, e.RecAcc[i - 1], e.RecAcc[i], poll);
    e.SegIndex = static_cast<double>(i);
    e.SlopeReady = 0;
    reftest::RefLine out[3];
    e.RkInterval(Yst, 4, e.RecTime[i - 1], e.RecTime[i], e.P.TimeStep, You, out);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(o.state()[k], You[k + 1]) << "interval " << i;
    ASSERT_EQ(line.time, out[0].a);
    ASSERT_EQ(line.dispMm, out[0].b);
    ASSERT_EQ(line.accG, out[1].b);
    ASSERT_EQ(line.forceKn, out[2].b);
    const osc::CycleTracker& t = o.tracker();
    ASSERT_EQ(t.CycleNo, e.CycleNo);
    ASSERT_EQ(t.HalfCycles, e.HalfCycles);
    ASSERT_EQ(t.DegFactor, e.DegFactor);
    ASSERT_EQ(t.RunMax, e.RunMax);
    ASSERT_EQ(t.RunMin, e.RunMin);
  }
  EXPECT_GE(e.cov.maxCycleNo, 5);
  EXPECT_GT(e.cov.rule2Raised, 3);
}

// The tracker driven by hand, beyond yield unless stated.
class Tracker : public ::testing::Test {
 protected:
  void SetUp() override { t.Reset(0.5, 1e-12, 0.05); }
  // One update after a substep that ended at u with z going from zOld to zNew.
  void Step(double u, double zOld, double zNew) {
    t.CurDisp = u;
    t.ZOld = zOld;
    t.ZNew = zNew;
    ASSERT_TRUE(t.Update());
  }
  void Down(double u) { Step(u, 0.8, 0.7); }
  void Up(double u) { Step(u, -0.8, -0.7); }
  osc::CycleTracker t;
};

TEST_F(Tracker, HalfCyclesCountTurnsBeyondYieldOnly) {
  Step(0.5, 0.8, 0.7);  // at the yield ratio exactly: within yield
  EXPECT_EQ(t.HalfCycles, 1);
  EXPECT_EQ(t.CycleMax[1], 0.0);
  Step(-0.4, -0.8, -0.7);
  EXPECT_EQ(t.HalfCycles, 1);

  Step(0.6, 0.7, 0.7);  // equal values are no turn
  EXPECT_EQ(t.HalfCycles, 1);
  EXPECT_FALSE(t.Reversing);
  Down(0.7);
  EXPECT_EQ(t.HalfCycles, 2);
  EXPECT_TRUE(t.Reversing);
  Down(0.6);  // a further fall counts nothing
  EXPECT_EQ(t.HalfCycles, 2);
  Up(-0.7);
  EXPECT_EQ(t.HalfCycles, 3);
  EXPECT_EQ(t.CycleNo, 1);  // the first upward substep closes nothing
  Up(-0.6);
  EXPECT_EQ(t.HalfCycles, 4);
  EXPECT_EQ(t.CycleNo, 2);
  EXPECT_FALSE(t.Reversing);
  // From cycle 2 on one downward and one upward turn close a cycle.
  Down(0.7);
  EXPECT_EQ(t.HalfCycles, 5);
  Up(-0.7);
  EXPECT_EQ(t.HalfCycles, 6);
  EXPECT_EQ(t.CycleNo, 3);
}

TEST_F(Tracker, ExtremesAreKeptPerCycle) {
  Step(0.7, 0.1, 0.2);
  Step(0.9, 0.2, 0.3);
  Step(0.8, 0.3, 0.4);
  Step(-0.6, -0.4, -0.3);
  Step(0.3, 0.1, 0.2);  // within yield: not recorded
  EXPECT_EQ(t.CycleMax[1], 0.9);
  EXPECT_EQ(t.CycleMin[1], -0.6);
  EXPECT_EQ(t.RunMax, 0.9);
  EXPECT_EQ(t.RunMin, -0.6);
  EXPECT_EQ(t.CycleMax[0], 0.0);
}

TEST_F(Tracker, WithinYieldTheFactorIsTakenFromTheLatch) {
  t.DegFactorNext = 1.3;
  t.DegFactor = 1.0;
  Step(0.5, 0.8, 0.7);
  EXPECT_EQ(t.DegFactor, 1.3);
  EXPECT_EQ(t.HalfCycles, 1);
  Step(-0.5, -0.8, -0.7);
  EXPECT_EQ(t.DegFactor, 1.3);
}

TEST_F(Tracker, FirstCycleRunsAtTheBaseIncrementWhateverTheCyclicRate) {
  t.Reset(0.5, 1e-12, 0.3);
  Step(0.9, 0.1, 0.2);
  EXPECT_EQ(t.DegFactor, 1 + 1e-12);
  EXPECT_EQ(t.DegFactorNext, 1 + 1e-12);
  Step(-0.9, 0.1, 0.2);
  EXPECT_EQ(t.DegFactor, 1 + 1e-12);
}

TEST_F(Tracker, CyclicDegradationWorkedExample) {
  // Cycle 1: a positive maximum and a negative minimum.
  Step(0.9, 0.1, 0.2);
  Down(0.8);
  Up(-0.9);
  Up(-0.95);
  ASSERT_EQ(t.CycleNo, 2);
  // Cycle 2 at its new minimum: rule 2, 1 + 2 x 0.05.
  EXPECT_DOUBLE_EQ(t.DegFactor, 1.1);
  Step(0.7, 0.1, 0.2);  // new positive maximum of cycle 2
  EXPECT_EQ(t.CycleMax[2], 0.7);
  EXPECT_DOUBLE_EQ(t.DegFactor, 1.1);
  Down(0.6);  // strictly inside the latest extremes
  EXPECT_DOUBLE_EQ(t.DegFactor, 1.1);
  Up(-0.7);
  ASSERT_EQ(t.CycleNo, 3);
  // The first substep of cycle 3 at the latest extremes raises the factor.
  EXPECT_EQ(t.DegFactor, 1 + 3 * 0.05);
  EXPECT_EQ(t.DegFactorNext, t.DegFactor);
  // Inside the extremes 1 + 3 x 1e-12 is smaller: the factor stays.
  Step(-0.6, -0.5, -0.4);
  EXPECT_EQ(t.DegFactor, 1 + 3 * 0.05);
}

TEST_F(Tracker, InsideTheExtremesTheBaseIncrementRaisesALowerFactor) {
  t.Reset(0.5, 1e-12, 0.0);  // no cyclic degradation
  Step(0.9, 0.1, 0.2);
  Down(0.8);
  Up(-0.9);
  Up(-0.95);
  ASSERT_EQ(t.CycleNo, 2);
  // Rule 2 offers 1 + 2 x 0, below the latch of 1 + 1e-12: no change.
  EXPECT_EQ(t.DegFactor, 1 + 1e-12);
  // Strictly inside, cycle 2 has not outgrown cycle 1: 1 + 2e-12.
  Step(-0.8, -0.3, -0.2);
  EXPECT_EQ(t.DegFactor, 1 + 2 * 1e-12);
  // Once cycle 2 has outgrown cycle 1 on both sides nothing changes inside.
  Step(1.2, 0.1, 0.2);
  t.DegFactorNext = t.DegFactor = 1.0;
  Step(0.9, 0.2, 0.3);
  EXPECT_EQ(t.DegFactor, 1.0);
}

TEST_F(Tracker, ACycleWithoutAPositiveMaximumResetsTheNextCycle) {
  // Cycle 1 stays negative beyond yield.
  Step(-0.9, -0.2, -0.1);
  Down(-0.8);
  Up(-0.9);
  Up(-0.95);
  ASSERT_EQ(t.CycleNo, 2);
  EXPECT_EQ(t.CycleMax[1], 0.0);
  t.DegFactor = t.DegFactorNext = 1.4;
  Step(1.3, 0.1, 0.2);
  EXPECT_EQ(t.DegFactor, 1 + 1e-12);  // rule 1 lowers it
  EXPECT_EQ(t.DegFactorNext, 1 + 1e-12);
}

TEST_F(Tracker, MoreThanTenThousandCyclesIsALimit) {
  Step(0.9, 0.1, 0.2);
  Down(0.8);
  Up(-0.9);
  for (long c = 1; c < 10000; ++c) {
    Up(-0.9);
    Down(0.9);
  }
  EXPECT_EQ(t.CycleNo, 10000);
  t.CurDisp = -0.9;
  t.ZOld = -0.8;
  t.ZNew = -0.7;
  EXPECT_FALSE(t.Update());
}

TEST_F(Tracker, ResetClearsEverything) {
  Step(0.9, 0.1, 0.2);
  Down(0.8);
  Up(-0.9);
  Up(-0.95);
  t.CycleMax[700] = 3;
  t.CycleMin[9000] = -3;
  t.Reset(0.4, 1e-12, 0.05);
  EXPECT_EQ(t.HalfCycles, 1);
  EXPECT_EQ(t.CycleNo, 1);
  EXPECT_FALSE(t.Reversing);
  EXPECT_EQ(t.RunMax, 0.0);
  EXPECT_EQ(t.RunMin, 0.0);
  EXPECT_EQ(t.DegFactor, 1.0);
  EXPECT_EQ(t.DegFactorNext, 1.0);
  EXPECT_EQ(t.CurDisp, 0.0);
  EXPECT_EQ(t.ZNew, 0.0);
  EXPECT_EQ(t.ZOld, 0.0);
  for (long c = 0; c <= osc::CycleTracker::kMaxCycles; ++c) {
    ASSERT_EQ(t.CycleMax[c], 0.0) << c;
    ASSERT_EQ(t.CycleMin[c], 0.0) << c;
  }
}

TEST(Oscillator, NonPositiveTimeStepIsRefused) {
  for (const double step : {0.0, -0.0001}) {
    SCOPED_TRACE(step);
    osctest::ExpectErrorNaming(
        [&] {
          osc::Oscillator o(Defaults(osctest::Params({{&osc::ParamSet::TimeStep, step}})), true);
        },
        {"Time Step (sec)"});
  }
}

}  // namespace
