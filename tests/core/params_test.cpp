// The parameter set: reading the eighteen texts and the derived quantities.
#include <gtest/gtest.h>

#include <string>

#include "model/error.h"
#include "model/params.h"
#include "reference_model.h"
#include "test_support.h"

namespace {

using osctest::Texts;

std::string ErrorOf(const osc::ParamTexts& texts) {
  return osctest::ErrorMessageOf([&] { osc::ReadParamSet(texts); });
}

TEST(ParamSet, DefaultsGiveTheWorkedDerivedValues) {
  const osc::ParamSet p = osc::ReadParamSet(osc::DefaultParamTexts());
  EXPECT_NEAR(p.Weight, 2.98, 0.005);
  EXPECT_NEAR(p.DampCoeff, 0.109, 0.0005);
  EXPECT_NEAR(p.Kappa, 1.42, 0.005);
  EXPECT_EQ(p.BaseDegRate, 1e-12);
  EXPECT_NEAR(osc::ComputeYieldRatio(p), 0.567, 0.0005);

  // And exactly what the formulas give when evaluated in their written order.
  reftest::RefParams ref = reftest::RefParamsFromTexts(osc::DefaultParamTexts());
  // The comparisons below are exact, so regrouping a formula in the model can fail them through a
  // change in the last bit, even where the rounded values above still agree.
  reftest::RefComputeDerived(ref);
  EXPECT_EQ(p.Weight, ref.Weight);
  EXPECT_EQ(p.DampCoeff, ref.DampCoeff);
  EXPECT_EQ(p.Kappa, ref.Kappa);
  EXPECT_EQ(osc::ComputeYieldRatio(p), 0.118 / 0.208);
}

TEST(ParamSet, KappaFallsAsThePeakResistanceGrows) {
  EXPECT_NEAR(osc::ComputeKappa(0.1), 9.31, 0.005);
  EXPECT_NEAR(osc::ComputeKappa(0.623), 1.42, 0.005);
  EXPECT_NEAR(osc::ComputeKappa(1.0), 0.773, 0.0005);
  // The start value lies below the loop's first 0.1, so the first pass already has a larger Kappa
  // to compare with. Each pass then hands its own value on, which makes the check strictly
  // decreasing.
  double last = osc::ComputeKappa(0.05);
  for (double fp = 0.1; fp < 3; fp += 0.1) {
    const double k = osc::ComputeKappa(fp);
    EXPECT_LT(k, last) << fp;
    last = k;
  }
}

TEST(ParamSet, ZeroDampingRatioGivesNoDamping) {
  EXPECT_EQ(osc::ReadParamSet(Texts({{"damping", "0"}})).DampCoeff, 0.0);
}

TEST(ParamSet, EveryInputFillsItsOwnField) {
  osc::ParamTexts texts;
  // The order of these names must match the order of the field checks below: entry k gets the text
  // of k + 1 followed by ".25", so "mass" at k = 1 reads as 2.25. Two inputs swapped in the reader
  // would show up as two wrong fields.
  const char* names[] = {
      "stiffness",  "mass",   "damping",       "disp-peak",        "peak-resistance", "time-step",
      "disp-yield", "shape1", "resistance-sf", "shape2",           "pinch1",          "pinch2",
      "pinch3",     "pinch4", "pinch5",        "global-stiffness", "cyclic",          "alpha"};
  // Distinct values, all valid for the derived formulas.
  for (int k = 0; k < 18; ++k) texts[names[k]] = std::to_string(k + 1) + ".25";
  const osc::ParamSet p = osc::ReadParamSet(texts);
  // Quarters are exact in binary, so plain equality is enough here.
  EXPECT_EQ(p.Stiffness, 1.25);
  EXPECT_EQ(p.MassKg, 2.25);
  EXPECT_EQ(p.DampingRatio, 3.25);
  EXPECT_EQ(p.PeakDisp, 4.25);
  EXPECT_EQ(p.PeakResistance, 5.25);
  EXPECT_EQ(p.TimeStep, 6.25);
  EXPECT_EQ(p.YieldDisp, 7.25);
  EXPECT_EQ(p.ShapeProp1, 8.25);
  EXPECT_EQ(p.ResistanceSF, 9.25);
  EXPECT_EQ(p.ShapeProp2, 10.25);
  EXPECT_EQ(p.Pinch1, 11.25);
  EXPECT_EQ(p.Pinch2, 12.25);
  EXPECT_EQ(p.Pinch3, 13.25);
  EXPECT_EQ(p.Pinch4, 14.25);
  EXPECT_EQ(p.Pinch5, 15.25);
  EXPECT_EQ(p.GlobalStiffDeg, 16.25);
  EXPECT_EQ(p.CyclicDeg, 17.25);
  EXPECT_EQ(p.InCycleAlpha, 18.25);
}

TEST(ParamSet, BlanksAroundNumbersAndAnyLocaleReadTheSame) {
  const osc::ParamSet plain = osc::ReadParamSet(osc::DefaultParamTexts());
  const osc::ParamSet blanks = osc::ReadParamSet(
      Texts({{"stiffness", " 3.92 "}, {"mass", "\t303364"}, {"alpha", "5e-3  "}}));
  EXPECT_EQ(blanks.Stiffness, plain.Stiffness);
  EXPECT_EQ(blanks.MassKg, plain.MassKg);
  EXPECT_EQ(blanks.InCycleAlpha, plain.InCycleAlpha);
  EXPECT_EQ(blanks.DampCoeff, plain.DampCoeff);

  // The plain set was read before this object existed, so the checks below compare a reading under
  // the comma locale with one made before it. If no such locale is available, only this second
  // half is skipped; the blanks have been checked by then.
  osctest::CommaDecimalLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no comma-decimal locale could be built";
  const osc::ParamSet comma = osc::ReadParamSet(osc::DefaultParamTexts());
  EXPECT_EQ(comma.Stiffness, 3.92);
  EXPECT_EQ(comma.DampCoeff, plain.DampCoeff);
  EXPECT_EQ(comma.Kappa, plain.Kappa);
  // A comma is refused even where the locale uses it as the decimal separator.
  EXPECT_NE(ErrorOf(Texts({{"stiffness", "3,92"}})), "no error");
}

TEST(ParamSet, TextThatIsNotANumberIsNamedByItsLabel) {
  EXPECT_EQ(ErrorOf(Texts({{"mass", "abc"}})), "Mass (kg): \"abc\" is not a number");
  // One input at a time is replaced by a bad text, so the label in the message must belong to that
  // input. "1e999" is a well-formed number too large for a double, and it is reported in the same
  // words as garbage.
  for (const osc::ParamInfo& b : osc::kParams) {
    for (const char* bad : {"abc", "", "  ", "1,5", "1e999"}) {
      const std::string msg = ErrorOf(Texts({{b.name, bad}}));
      const std::string label = osc::ParamCaption(b.name);
      // rfind with position 0 can match only at the start, so this tests that the message begins
      // with the label and the quoted text.
      EXPECT_EQ(msg.rfind(label + ": \"" + bad + "\"", 0), 0u) << b.name << ": " << msg;
      EXPECT_NE(msg.find("is not a number"), std::string::npos) << msg;
    }
  }
  EXPECT_EQ(osc::ParamCaption("alpha"), "In-Cycle (alpha)");
  EXPECT_EQ(osc::ParamCaption("stiffness"), "Stiffness (MN/m)");
}

// Each case plants two faults, and the message shows which one was met first. Reordering the reads
// or moving a derived formula to the end of the reading would change the message.
TEST(ParamSet, ReadingStopsAtTheFirstFailureInFillOrder) {
  // The mass comes before shape1.
  EXPECT_NE(ErrorOf(Texts({{"shape1", "x"}, {"mass", "y"}})).find("Mass (kg)"), std::string::npos);
  // Kappa is computed right after disp-yield, before shape1 is read.
  EXPECT_NE(ErrorOf(Texts({{"peak-resistance", "0"}, {"shape1", "x"}})).find("division by zero"),
            std::string::npos);
  // The damping coefficient right after damping, before disp-peak.
  EXPECT_NE(ErrorOf(Texts({{"stiffness", "-3.92"}, {"disp-peak", "x"}})).find("negative"),
            std::string::npos);
}

// Kappa's divisor is sqrt(3 exp(2 Fp) - 2) - 1, with Fp the peak resistance. Fp = 0 gives sqrt(1)
// - 1 = 0; Fp = -0.21 gives about 1.971 - 2, a negative root argument; Fp = 400 needs exp(800),
// beyond the largest double. A negative stiffness or mass alone makes the product under the
// damping root negative.
TEST(ParamSet, FormulaFaultsAreNamed) {
  const struct {
    const char* name;
    const char* text;
    const char* fault;
    const char* names;
  } cases[] = {
      {"peak-resistance", "0", "division by zero", "Peak Resistance"},
      {"peak-resistance", "-0.21", "invalid operation", "Peak Resistance"},
      {"peak-resistance", "400", "overflow", "Peak Resistance"},
      {"stiffness", "-3.92", "invalid operation", "negative"},
      {"mass", "-1", "invalid operation", "negative"},
  };
  for (const auto& c : cases) {
    const std::string msg = ErrorOf(Texts({{c.name, c.text}}));
    EXPECT_NE(msg.find(c.fault), std::string::npos) << c.name << "=" << c.text << ": " << msg;
    EXPECT_NE(msg.find(c.names), std::string::npos) << c.name << "=" << c.text << ": " << msg;
  }
  // Just above ln(2/3)/2 the square root is still defined.
  EXPECT_NO_THROW(osc::ReadParamSet(Texts({{"peak-resistance", "-0.2"}})));
  // A negative stiffness and mass make a positive product.
  EXPECT_NO_THROW(osc::ReadParamSet(Texts({{"stiffness", "-3.92"}, {"mass", "-303364"}})));
}

TEST(ParamSet, DeriveParamsGivesEachAnalysisTypeItsValues) {
  // Hand-worked from the default inputs: Weight = 303364 kg x 9.81 / 1e6 MN;
  // DampCoeff = 2 x 5 % x sqrt(3.92 x Weight / 9.81) = 0.10905 MN s/m; Kappa
  // = 2.7 / (sqrt(3 exp(1.246) - 2) - 1) = 1.42 for the degrading model and
  // 0.001 for LINEAR; YieldRatio = 0.118 / 0.208.
  const struct {
    osc::AnalysisType type;
    double kappa, kappaTolerance;
  } cases[] = {
      {osc::AnalysisType::Nonlinear, 1.42, 0.005},
      {osc::AnalysisType::Linear, 0.001, 0.0},
  };
  for (const auto& c : cases) {
    osc::ParamSet p = osc::DefaultParams();
    // The derived fields start at -1, a value none of the checks accepts, so a field that
    // DeriveParams leaves unset is caught.
    p.Weight = p.DampCoeff = p.Kappa = p.BaseDegRate = p.YieldRatio = -1;
    osc::DeriveParams(p, c.type);
    const int type = static_cast<int>(c.type);
    EXPECT_NEAR(p.Weight, 2.97600084, 1e-12) << type;
    EXPECT_NEAR(p.DampCoeff, 0.10905, 0.00001) << type;
    // The tolerance of 0 for LINEAR demands exactly 0.001.
    EXPECT_NEAR(p.Kappa, c.kappa, c.kappaTolerance) << type;
    EXPECT_EQ(p.BaseDegRate, 1e-12) << type;
    EXPECT_EQ(p.YieldRatio, 0.118 / 0.208) << type;
  }
  // Kappa's faults are reported for LINEAR too, though its Kappa is fixed.
  for (const osc::AnalysisType type : {osc::AnalysisType::Nonlinear, osc::AnalysisType::Linear}) {
    osc::ParamSet zeroResistance = osc::DefaultParams();
    zeroResistance.PeakResistance = 0;
    osctest::ExpectErrorNaming([&] { osc::DeriveParams(zeroResistance, type); },
                               {"division by zero", "Peak Resistance"});
    // A fresh default set keeps the zero resistance out of this case, so the error can come only
    // from the yield ratio, which divides by the peak displacement.
    osc::ParamSet zeroPeakDisp = osc::DefaultParams();
    zeroPeakDisp.PeakDisp = 0;
    osctest::ExpectErrorNaming([&] { osc::DeriveParams(zeroPeakDisp, type); },
                               {"division by zero", "Displacement @ Peak"});
  }
}

TEST(ParamSet, CaptionsNameTheInputs) {
  const struct {
    const char* name;
    const char* caption;
  } cases[] = {
      {"stiffness", "Stiffness (MN/m)"},
      {"time-step", "Time Step (sec)"},
      {"alpha", "In-Cycle (alpha)"},
      {"pinch5", "Pinching # 5"},
      {"weight", "weight"},  // derived, no input: the name itself
  };
  // The error messages for unreadable texts begin with these captions, so changing one changes
  // those messages too.
  for (const auto& c : cases) EXPECT_EQ(osc::ParamCaption(c.name), c.caption) << c.name;
}

TEST(ParamSet, YieldRatioDividesByThePeakDisplacement) {
  // Reading accepts a zero peak displacement, because ReadParamSet does not work out the yield
  // ratio; the fault appears only when ComputeYieldRatio is called. DeriveParams, in contrast,
  // reports it itself.
  osc::ParamSet p = osc::ReadParamSet(Texts({{"disp-peak", "0"}}));
  osctest::ExpectErrorNaming([&] { osc::ComputeYieldRatio(p); },
                             {"division by zero", "Displacement @ Peak"});
}

}  // namespace
