// The equations of motion, the Runge-Kutta step and the post-peak envelope.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/equations.h"
#include "engine/oscillator.h"
#include "engine/rk4.h"
#include "error_message.h"
#include "model/error.h"
#include "reference_model.h"

namespace {

using osc::State;

// A parameter set whose derivatives are evaluated by hand below.
osc::ParamSet WorkedParams() {
  osc::ParamSet p;
  p.Stiffness = 3.92;
  // Mass is entered in kilograms, while damping and stiffness are in units of MN and m, so the
  // equations divide it by 1e6: 303364 kg counts as 0.303364.
  p.MassKg = 303364;
  p.DampCoeff = 0.1;
  p.PeakDisp = 0.208;
  p.PeakResistance = 0.623;
  p.ResistanceSF = 1;
  // Unequal shape properties and sizeable pinching values let these terms show in the hand-worked
  // rates. DefaultParams makes the two properties equal and the pinching negligible.
  p.ShapeProp1 = 0.6;
  p.ShapeProp2 = 0.4;
  p.Kappa = 1.4;
  p.Pinch1 = 0.5;
  p.Pinch2 = 0.2;
  p.Pinch3 = 0.3;
  p.Pinch4 = 0.1;
  p.Pinch5 = 0.2;
  p.GlobalStiffDeg = 0.01;
  p.InCycleAlpha = 5e-3;
  p.TimeStep = 1e-4;
  return p;
}

// The defaults of the main window with their derived values.
osc::ParamSet DefaultParams() {
  osc::ParamSet p = WorkedParams();
  p.ShapeProp1 = p.ShapeProp2 = 0.5;
  // Tiny rather than zero: with Pinch3 or Pinch5 at exactly 0 the equations divide by zero, as
  // ArithmeticFaultsAreReported shows.
  p.Pinch1 = p.Pinch2 = p.Pinch3 = p.Pinch4 = p.Pinch5 = 1e-12;
  p.GlobalStiffDeg = 1e-12;
  // Kappa depends on the peak resistance, so it has to be computed after PeakResistance is set. A
  // test that changes the resistance must compute it again, as the random-state test does.
  p.Kappa = osc::ComputeKappa(p.PeakResistance);
  osc::ComputeWeightAndDamping(p);
  return p;
}

// Copies field by field, so a parameter added to the equations must be added here too, or the
// reference would run on a different structure.
reftest::RefParams ToRef(const osc::ParamSet& p) {
  reftest::RefParams r;
  r.Stiffness = p.Stiffness;
  r.MassKg = p.MassKg;
  r.DampCoeff = p.DampCoeff;
  r.PeakDisp = p.PeakDisp;
  r.PeakResistance = p.PeakResistance;
  r.ResistanceSF = p.ResistanceSF;
  r.ShapeProp1 = p.ShapeProp1;
  r.ShapeProp2 = p.ShapeProp2;
  r.Kappa = p.Kappa;
  r.Pinch1 = p.Pinch1;
  r.Pinch2 = p.Pinch2;
  r.Pinch3 = p.Pinch3;
  r.Pinch4 = p.Pinch4;
  r.Pinch5 = p.Pinch5;
  r.GlobalStiffDeg = p.GlobalStiffDeg;
  r.InCycleAlpha = p.InCycleAlpha;
  r.YieldDisp = p.YieldDisp;
  r.TimeStep = p.TimeStep;
  return r;
}

// A reference engine on one record interval from (t0, a0) to (t1, a1), the
// accelerations already divided by the peak displacement.
void RefOn(reftest::RefEngine& e, const osc::ParamSet& p, double t0, double a0, double t1,
           double a1) {
  e.P = ToRef(p);
  // The reference counts from 1, so element 0 is padding. The interval runs from point 1 to point
  // 2, and SegIndex names its end point.
  e.RecTime = {0, t0, t1};
  e.RecAcc = {0, a0, a1};
  e.RecSlope = {0, 0, 0};
  e.SegIndex = 2;
  // Resets the cached slope, because one engine object serves thousands of random cases. A caller
  // with its own slope has to set it after this call, as the Rk4 test does.
  e.SlopeReady = 0;
}

// Holds the start time, the start acceleration and the slope; t1 must differ from t0.
// Segment(0.02, 0.5, 0.04, -1.5) has the slope -2 / 0.02 = -100, which gives 0.5 - 100 x 0.01 =
// -0.5 at t = 0.03.
osc::GroundSegment Segment(double t0, double a0, double t1, double a1) {
  return {t0, a0, (a1 - a0) / (t1 - t0)};
}

// The state is displacement, velocity, spring force and dissipated energy, the first in units of
// the peak displacement and the third of the peak resistance. For v = 0.8 the acceleration is
// -(0.8 x 0.1 + 0.7 x 0.623 / 0.208) / 0.303364 - 0.5 = -7.67, and the energy rate is z v = 0.7 x
// 0.8 = 0.56. Reversing v changes the sign of the damping part and of the energy rate, but not of
// the spring part.
TEST(Derivs, HandEvaluationWithBothVelocitySigns) {
  const osc::OscillatorModel m = osc::OscillatorModel::From(WorkedParams());
  const osc::GroundSegment g = Segment(0.0, 0.5, 0.02, 0.9);
  State Y{1.2, 0.8, 0.7, 2.0}, D{};
  ASSERT_TRUE(osc::Derivs(m, g, 1.05, 0.0, Y, D));
  EXPECT_EQ(D[0], 0.8);
  EXPECT_NEAR(D[1], -7.67, 0.005);
  EXPECT_NEAR(D[2], 0.347, 0.0005);
  EXPECT_NEAR(D[3], 0.56, 1e-12);

  State Yn{1.2, -0.8, 0.7, 2.0};
  ASSERT_TRUE(osc::Derivs(m, g, 1.05, 0.0, Yn, D));
  EXPECT_EQ(D[0], -0.8);
  EXPECT_NEAR(D[1], -7.15, 0.005);
  EXPECT_NEAR(D[2], -1.16, 0.005);
  EXPECT_NEAR(D[3], -0.56, 1e-12);
}

// The state is both input and output: a force of zero, of either sign, comes back as +1e-100.
// Callers that need the original state must copy it before the call.
TEST(Derivs, ZeroForceIsReplacedInTheCallersState) {
  const osc::ParamSet p = DefaultParams();
  const osc::OscillatorModel m = osc::OscillatorModel::From(p);
  // Evaluated at the segment's start time, the slope is multiplied by zero and the ground
  // acceleration is exactly 3.0, which allows an exact comparison of D[1].
  const osc::GroundSegment g = Segment(1.0, 3.0, 1.02, 4.0);
  for (const double zero : {0.0, -0.0}) {
    State Y{0, 0, zero, 0}, D{};
    ASSERT_TRUE(osc::Derivs(m, g, 1.0, 1.0, Y, D));
    EXPECT_EQ(Y[2], 1e-100);
    EXPECT_FALSE(std::signbit(Y[2]));
    EXPECT_EQ(D[0], 0.0);
    EXPECT_EQ(D[2], 0.0);
    EXPECT_EQ(D[3], 0.0);
    // At rest only the ground and the guard's tiny force drive the mass.
    const double expected =
        (0 * p.DampCoeff + (1e-100 * p.PeakResistance) / p.PeakDisp) * (-1 / (p.MassKg / 1e6)) -
        3.0;
    EXPECT_EQ(D[1], expected);
  }
}

// Force and energy change only through motion, so their rates must vanish exactly at v = 0, for
// either sign of the force and even with pinching and degradation present.
TEST(Derivs, NoVelocityMeansNoChangeOfForceOrEnergy) {
  const osc::OscillatorModel m = osc::OscillatorModel::From(WorkedParams());
  for (const double z : {-1.3, -0.2, 0.4, 1.1}) {
    State Y{0.5, 0.0, z, 1.5}, D{};
    ASSERT_TRUE(osc::Derivs(m, Segment(0, 0, 1, 0), 1.2, 0.3, Y, D));
    EXPECT_EQ(D[2], 0.0) << z;
    EXPECT_EQ(D[3], 0.0) << z;
  }
}

TEST(Derivs, GroundAccelerationFollowsTheIntervalsLine) {
  const osc::ParamSet p = DefaultParams();
  const osc::OscillatorModel m = osc::OscillatorModel::From(p);
  const osc::GroundSegment g = Segment(0.02, 0.5, 0.04, -1.5);
  // With no motion dv/dt is minus the ground acceleration (plus the guard's
  // force, far below the last bit).
  const auto ground = [&](double X) {
    // A fresh state for each call, since Derivs overwrites the zero force.
    State Y{0, 0, 0, 0}, D{};
    EXPECT_TRUE(osc::Derivs(m, g, 1.0, X, Y, D));
    return -D[1];
  };
  EXPECT_EQ(ground(0.02), 0.5);
  EXPECT_NEAR(ground(0.04), -1.5, 1e-14);
  EXPECT_NEAR(ground(0.03), -0.5, 1e-14);
  EXPECT_NEAR(ground(0.05), -2.5, 1e-14);  // extended beyond the interval
}

TEST(Derivs, UnloadingWithEqualShapePropertiesIsElastic) {
  const osc::ParamSet p = DefaultParams();
  const osc::OscillatorModel m = osc::OscillatorModel::From(p);
  for (const double v : {-0.7, 0.7}) {
    // The force is given the sign opposite to the velocity, which makes this unloading. The
    // expected rate is about 0.7 x 3.92 x 0.208 / 0.623 = 0.916 in size, with the sign of v.
    State Y{0.3, v, v > 0 ? -0.9 : 0.9, 0.4}, D{};
    ASSERT_TRUE(osc::Derivs(m, Segment(0, 0, 1, 0), 1.0, 0.0, Y, D));
    const double s = 1 - 0.4 * p.GlobalStiffDeg;
    EXPECT_NEAR(D[2], v * p.Stiffness * s * p.PeakDisp / p.PeakResistance, 1e-12);
  }
}

TEST(Derivs, LoadingLevelsOffWhereTheSaturationTermIsOne) {
  const osc::ParamSet p = DefaultParams();
  const osc::OscillatorModel m = osc::OscillatorModel::From(p);
  // Solves DegFactor x Kappa x sinh(ResistanceSF x PeakResistance x z) = 1 for z, with a
  // degradation factor of 1. This is the force at which further loading adds nothing.
  const double level = std::asinh(1 / (1.0 * p.Kappa)) / (p.ResistanceSF * p.PeakResistance);
  EXPECT_NEAR(level, 1.05, 0.005);
  EXPECT_NEAR(level * p.PeakResistance, 0.657, 0.0005);
  for (const double sign : {-1.0, 1.0}) {
    State Y{sign * 2, sign * 0.5, sign * level, 3.0}, D{};
    ASSERT_TRUE(osc::Derivs(m, Segment(0, 0, 1, 0), 1.0, 0.0, Y, D));
    EXPECT_NEAR(D[2], 0.0, 1e-12);
    // A larger degradation factor lowers the level: the force now falls.
    ASSERT_TRUE(osc::Derivs(m, Segment(0, 0, 1, 0), 1.2, 0.0, Y, D));
    // Multiplying by the sign measures the rate along the loading direction, so one bound serves
    // both directions.
    EXPECT_LT(sign * D[2], -0.01);
  }
}

// Fixed seeds make a failure repeatable, and k in the message identifies the case. Equality is
// exact, so even a reordering of the arithmetic in Derivs can fail here.
TEST(Derivs, AgreesBitForBitWithTheReferenceOnRandomStates) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> U(0, 1);
  reftest::RefEngine e;
  e.Exp = &osc::OwnExp<double>;  // the engine's exponential, for equal bits
  for (int k = 0; k < 3000; ++k) {
    osc::ParamSet p = WorkedParams();
    p.Stiffness = 0.5 + 5 * U(rng);
    p.MassKg = 1e4 + 5e5 * U(rng);
    p.DampCoeff = 0.3 * U(rng);
    p.PeakDisp = 0.05 + 0.3 * U(rng);
    p.PeakResistance = 0.1 + U(rng);
    p.ResistanceSF = 0.5 + U(rng);
    p.ShapeProp1 = U(rng);
    p.ShapeProp2 = U(rng);
    p.Kappa = osc::ComputeKappa(p.PeakResistance);
    p.Pinch1 = U(rng);
    p.Pinch2 = U(rng);
    // Kept at 0.01 or more, like Pinch5, because a zero would be an arithmetic fault instead of a
    // comparable result.
    p.Pinch3 = 0.01 + U(rng);
    p.Pinch4 = U(rng);
    p.Pinch5 = 0.01 + U(rng);
    p.GlobalStiffDeg = 0.05 * U(rng);
    const double t0 = 10 * U(rng), t1 = t0 + 0.001 + 0.05 * U(rng);
    const double a0 = 20 * U(rng) - 10, a1 = 20 * U(rng) - 10;
    // Reaches up to 20 % past the end of the interval, so the extended ground line is compared as
    // well.
    const double X = t0 + (t1 - t0) * 1.2 * U(rng);
    const double DegFactor = 1 + U(rng);
    State Y{6 * U(rng) - 3, 4 * U(rng) - 2, 3 * U(rng) - 1.5, 5 * U(rng)};
    // Random draws would hardly ever hit exactly zero, so zero velocity and zero force are forced
    // regularly; at k = 0 and k = 170 both occur together.
    if (k % 10 == 0) Y[1] = 0;
    if (k % 17 == 0) Y[2] = 0;

    State D{};
    // Copied before Derivs can replace a zero force, so that the reference starts from the same
    // state and has to apply its own guard. The guarded forces are compared at the end.
    const State Y0 = Y;
    const osc::OscillatorModel m = osc::OscillatorModel::From(p);
    ASSERT_TRUE(osc::Derivs(m, Segment(t0, a0, t1, a1), DegFactor, X, Y, D));
    RefOn(e, p, t0, a0, t1, a1);
    e.DegFactor = DegFactor;
    double RY[5] = {0, Y0[0], Y0[1], Y0[2], Y0[3]}, RD[5] = {};
    e.Derivs(X, RY, RD);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(D[i], RD[i + 1]) << "k=" << k << " component " << i + 1;
    ASSERT_EQ(Y[2], RY[3]);
  }
}

// Derivs reports a fault by returning false, not by throwing. The contents of D after a failure
// are not checked.
TEST(Derivs, ArithmeticFaultsAreReported) {
  const osc::GroundSegment g = Segment(0, 0, 1, 0);
  State D{};
  {
    // No pinching width: a division by zero at the very first evaluation.
    for (const char which : {'3', '5'}) {
      osc::ParamSet p = WorkedParams();
      (which == '3' ? p.Pinch3 : p.Pinch5) = 0;
      State Y{0, 0, 0, 0};
      EXPECT_FALSE(osc::Derivs(osc::OscillatorModel::From(p), g, 1.0, 0.0, Y, D)) << which;
    }
  }
  {
    // exp(a) beyond the range of a double.
    osc::ParamSet p = WorkedParams();
    // The exponent is the force times the peak resistance, with ResistanceSF = 1. A double
    // overflows just above exp(709.78), so 711 fails and 700 still fits. The second state shows
    // that a negative force at zero velocity must fail too.
    State Y{0, 0.1, 711 / p.PeakResistance, 0};
    EXPECT_FALSE(osc::Derivs(osc::OscillatorModel::From(p), g, 1.0, 0.0, Y, D));
    State Y2{0, 0.0, -711 / p.PeakResistance, 0};
    EXPECT_FALSE(osc::Derivs(osc::OscillatorModel::From(p), g, 1.0, 0.0, Y2, D));
    State ok{0, 0.1, 700 / p.PeakResistance, 0};
    EXPECT_TRUE(osc::Derivs(osc::OscillatorModel::From(p), g, 1.0, 0.0, ok, D));
  }
  {
    // z^2 / (2 zeta2^2) beyond the range of a double, with zeta2 itself
    // still representable: an overflow, even though exp() of its negative
    // would quietly give 0.
    osc::ParamSet p = WorkedParams();
    p.Pinch3 = 1e-160;
    p.Pinch4 = 0;
    p.Pinch5 = 0.1;
    State Y{0.1, 0.2, 0.5, 0.0};
    EXPECT_FALSE(osc::Derivs(osc::OscillatorModel::From(p), g, 1.0, 0.0, Y, D));
  }
  {
    // The pinching width overflows.
    osc::ParamSet p = WorkedParams();
    p.Pinch4 = 1e308;
    // 1e308 is itself finite, but ten times that exceeds the largest double, about 1.8e308.
    State Y{0.1, 0.2, 0.5, 10.0};
    EXPECT_FALSE(osc::Derivs(osc::OscillatorModel::From(p), g, 1.0, 0.0, Y, D));
  }
}

// Divisors that stay constant during a run are checked once, when the model is built, and the
// error names the input to correct. For the shape properties it is the sum that must not be zero:
// 0.3 and -0.3 are each valid numbers but cancel.
TEST(OscillatorModel, ConstantDivisionsByZeroAreNamed) {
  const struct {
    void (*set)(osc::ParamSet&);
    const char* names;
  } cases[] = {
      {[](osc::ParamSet& p) { p.MassKg = 0; }, "Mass (kg)"},
      {[](osc::ParamSet& p) { p.PeakDisp = 0; }, "Displacement @ Peak"},
      {[](osc::ParamSet& p) { p.PeakResistance = 0; }, "Peak Resistance"},
      {[](osc::ParamSet& p) { p.ShapeProp1 = 0.3, p.ShapeProp2 = -0.3; }, "Shape Property"},
  };
  for (const auto& c : cases) {
    osc::ParamSet p = WorkedParams();
    c.set(p);
    osctest::ExpectErrorNaming([&] { osc::OscillatorModel::From(p); },
                               {"division by zero", c.names});
  }
}

TEST(Rk4, AgreesBitForBitWithTheReferenceIncludingTheEnvelopeLimit) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> U(0, 1);
  reftest::RefEngine e;
  e.Exp = &osc::OwnExp<double>;  // the engine's exponential, for equal bits
  for (int k = 0; k < 3000; ++k) {
    osc::ParamSet p = WorkedParams();
    p.Kappa = osc::ComputeKappa(p.PeakResistance);
    // The steep slope brings the end of the envelope within reach: S = 0.3 x 3.92 x 0.208 / 0.623
    // = 0.393, so the force limit reaches zero at 1 + 1 / 0.393 = 3.55. With 5e-3 that point lies
    // near 154, beyond the random displacements of up to 20.
    p.InCycleAlpha = k % 2 ? 5e-3 : 0.3;
    p.DampCoeff = 0.2 * U(rng);
    const bool nonlinear = k % 3 != 0;
    const double X = 5 * U(rng), H = 1e-4 + 0.01 * U(rng);
    const double DegFactor = 1 + 0.5 * U(rng);
    State Yst{40 * U(rng) - 20, 4 * U(rng) - 2, 3 * U(rng) - 1.5, 5 * U(rng)};
    // Places every fifth start just past the peak, between 1 and 1.5 on either side, where the
    // envelope begins to act.
    if (k % 5 == 0) Yst[0] = (k % 2 ? 1 : -1) * (1 + 0.5 * U(rng));
    const double CurDisp = Yst[0];

    const osc::OscillatorModel m = osc::OscillatorModel::From(p);
    const osc::GroundSegment g = Segment(X, 3 * U(rng), X + 0.02, 3 * U(rng));
    const osc::PostPeakLimit limit = osc::PostPeakLimit::From(p, nonlinear);
    State Dy{}, You{}, fault{};
    State Y0 = Yst;
    ASSERT_TRUE(osc::Derivs(m, g, DegFactor, X, Yst, Dy));
    const State before = Yst;
    ASSERT_TRUE(osc::Rk4(m, g, DegFactor, Yst, Dy, X, H, You, fault));
    EXPECT_EQ(Yst, before);
    // Rk4 itself does not limit the force; the caller does so afterwards, using the displacement
    // at the start of the step. The reference's result already includes the limit.
    limit.Apply(CurDisp, You[2]);

    RefOn(e, p, g.SegTime0, g.SegAcc0, X + 0.02, g.SegAcc0 + g.Slope * 0.02);
    // Hands over the engine's own slope. Recomputing it from the two end accelerations could
    // differ in the last bit and break the exact comparison. These lines must follow RefOn, which
    // clears the slope fields.
    e.RecSlope[2] = g.Slope;
    e.SegTime0 = g.SegTime0;
    e.SegAcc0 = g.SegAcc0;
    e.SlopeReady = 1;
    e.DegFactor = DegFactor;
    e.Option1 = nonlinear;
    e.CurDisp = CurDisp;
    double RY[5] = {0, Y0[0], Y0[1], Y0[2], Y0[3]}, RD[5], RO[5];
    e.Derivs(X, RY, RD);
    e.Rk4(RY, RD, 4, X, H, RO, 1);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(You[i], RO[i + 1]) << "k=" << k << " component " << i + 1;
  }
}

TEST(Rk4, ZeroStepReturnsTheStartState) {
  const osc::ParamSet p = DefaultParams();
  const osc::OscillatorModel m = osc::OscillatorModel::From(p);
  const osc::GroundSegment g = Segment(0, 1, 1, 2);
  State Yst{0.3, -0.2, 0.4, 0.1}, Dy{}, You{}, fault{};
  ASSERT_TRUE(osc::Derivs(m, g, 1.0, 0.5, Yst, Dy));
  ASSERT_TRUE(osc::Rk4(m, g, 1.0, Yst, Dy, 0.5, 0.0, You, fault));
  EXPECT_EQ(You, Yst);
}

TEST(Rk4, AStepWhoseTrialForcesAreZeroSucceeds) {
  const osc::ParamSet p = DefaultParams();
  const osc::OscillatorModel m = osc::OscillatorModel::From(p);
  const osc::GroundSegment g = Segment(0, 0, 1, 0);
  // Dy with a zero force rate keeps every trial z at exactly zero.
  const State Yst{0.1, 0.0, 0.0, 0.0};
  // Set by hand, because a call to Derivs would have replaced the zero force in the start state by
  // 1e-100.
  const State Dy{0.0, 0.0, 0.0, 0.0};
  State You{}, fault{};
  ASSERT_TRUE(osc::Rk4(m, g, 1.0, Yst, Dy, 0.0, 1e-3, You, fault));
}

TEST(Rk4, OverflowIsReportedWithTheFailingState) {
  osc::ParamSet p = DefaultParams();
  const osc::OscillatorModel m = osc::OscillatorModel::From(p);
  const osc::GroundSegment g = Segment(0, 1e306, 1, 1e306);
  State Yst{0, 0, 0.1, 0}, Dy{}, You{}, fault{};
  // The start state itself is valid, since 1e306 is still finite. The fault arises only inside the
  // step.
  ASSERT_TRUE(osc::Derivs(m, g, 1.0, 0.0, Yst, Dy));
  EXPECT_FALSE(osc::Rk4(m, g, 1.0, Yst, Dy, 0.0, 1e4, You, fault));
  // The first trial state Yst + H/2 Dy already fails: at rest, the ground
  // acceleration of about 1e306 m/s^2 times H/2 = 5000 s overflows the
  // velocity, while u, z and eps keep their start values (their rates are 0).
  EXPECT_EQ(fault[0], 0.0);
  EXPECT_TRUE(std::isinf(fault[1])) << fault[1];
  EXPECT_EQ(fault[2], 0.1);
  EXPECT_EQ(fault[3], 0.0);
  // And it is a state at which the equations report the fault.
  State atFault = fault, D{};
  EXPECT_FALSE(osc::Derivs(m, g, 1.0, 5e3, atFault, D));
}

// NAN marks an unchanged force because 0 is itself an expected result. It has to be tested with
// isnan, as NAN never compares equal.
struct LimitCase {
  double CurDisp;  // in units of ZeroDisp when `atZero`, else as given
  bool atZero;
  double zIn;
  double zOut;  // NAN: unchanged
};

TEST(PostPeakLimit, EnvelopeCasesWithTheDefaults) {
  const osc::ParamSet p = DefaultParams();
  const osc::PostPeakLimit l = osc::PostPeakLimit::From(p, true);
  // Written in the engine's order of operations so that the bits agree. S is the fall of the force
  // limit per unit of displacement past the peak, and ZeroDisp = 1 + 1 / S is where the limit
  // reaches zero.
  EXPECT_EQ(l.S, ((5e-3 * 3.92) * 0.208) / 0.623);
  EXPECT_EQ(l.ZeroDisp, 1 + 0.623 / ((5e-3 * 3.92) * 0.208));
  EXPECT_NEAR(l.S, 0.00654, 0.000005);
  EXPECT_NEAR(l.ZeroDisp, 154, 0.5);

  // Up to a displacement of 1 there is no limit; from there it is 1 - S (|u| - 1), and past
  // ZeroDisp it is 0. At u = 10 a force of 1 is cut to 1 - 0.00654 x 9 = 0.941. A force of
  // opposite sign to the displacement is left alone.
  const LimitCase cases[] = {
      {0.99, false, 5.0, NAN},
      {-0.99, false, -5.0, NAN},  // within the peak
      {1.0, false, 1.2, 1.0},
      {1.0, false, 0.9, NAN},           // at the peak point
      {1.0, false, -3.0, NAN},          // opposite sign
      {10.0, false, 1.0, 1 - l.S * 9},  // on the falling line
      {1.0, true, 0.3, 0.0},
      {1.0, true, -0.3, NAN},  // at ZeroDisp
      {1.5, true, 0.3, 0.0},
      {1.5, true, 0.0, 0.0},
      {1.5, true, -0.3, NAN},
      {-1.0, false, -1.2, -1.0},
      {-1.0, false, -0.9, NAN},
      {-1.0, false, 2.0, NAN},
      {-10.0, false, -1.0, -1 + l.S * 9},
      {-1.0, true, -0.3, 0.0},
      {-1.0, true, 0.3, NAN},
      {-1.5, true, -0.3, 0.0},
      {-1.5, true, 0.3, NAN},
  };
  const osc::PostPeakLimit linear = osc::PostPeakLimit::From(p, false);
  for (const auto& c : cases) {
    const double cur = c.atZero ? c.CurDisp * l.ZeroDisp : c.CurDisp;
    double z = c.zIn;
    l.Apply(cur, z);
    if (std::isnan(c.zOut)) {
      EXPECT_EQ(z, c.zIn) << "CurDisp " << cur << " z " << c.zIn;
    } else {
      EXPECT_NEAR(z, c.zOut, 1e-12) << "CurDisp " << cur << " z " << c.zIn;
      if (c.zOut == 0.0 && !c.atZero) {
        EXPECT_EQ(z, 0.0);
      }
    }
    // A linear analysis never limits the force.
    double zl = c.zIn;
    linear.Apply(cur, zl);
    EXPECT_EQ(zl, c.zIn);
  }
}

// ZeroDisp divides by alpha times stiffness, so either being zero is an error, and both cases name
// the alpha input. A linear analysis has no envelope and must accept the same values.
TEST(PostPeakLimit, NonlinearNeedsANonzeroSlope) {
  for (const char* which : {"alpha", "stiffness"}) {
    osc::ParamSet p = DefaultParams();
    (std::string(which) == "alpha" ? p.InCycleAlpha : p.Stiffness) = 0;
    SCOPED_TRACE(which);
    osctest::ExpectErrorNaming([&] { osc::PostPeakLimit::From(p, true); },
                               {"division by zero", "In-Cycle (alpha)"});
    EXPECT_NO_THROW(osc::PostPeakLimit::From(p, false));
  }
}

}  // namespace
