// The parameter set: reading the eighteen boxes and the derived quantities.
#include <gtest/gtest.h>

#include <string>

#include "model/error.h"
#include "model/params.h"
#include "reference_model.h"
#include "test_support.h"

namespace {

using osctest::Boxes;

std::string ErrorOf(const osc::BoxTexts& boxes) {
  return osctest::ErrorMessageOf([&] { osc::ReadParamSet(boxes); });
}

TEST(ParamSet, DefaultsGiveTheWorkedDerivedValues) {
  const osc::ParamSet p = osc::ReadParamSet(osc::DefaultBoxTexts());
  EXPECT_NEAR(p.Weight, 2.98, 0.005);
  EXPECT_NEAR(p.DampCoeff, 0.109, 0.0005);
  EXPECT_NEAR(p.Kappa, 1.42, 0.005);
  EXPECT_EQ(p.BaseDegRate, 1e-12);
  EXPECT_NEAR(osc::ComputeYieldRatio(p), 0.567, 0.0005);

  // And exactly what the formulas give when evaluated in their written order.
  reftest::RefParams ref = reftest::RefParamsFromBoxes(osc::DefaultBoxTexts());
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
  double last = osc::ComputeKappa(0.05);
  for (double fp = 0.1; fp < 3; fp += 0.1) {
    const double k = osc::ComputeKappa(fp);
    EXPECT_LT(k, last) << fp;
    last = k;
  }
}

TEST(ParamSet, ZeroDampingRatioGivesNoDamping) {
  EXPECT_EQ(osc::ReadParamSet(Boxes({{"Text3", "0"}})).DampCoeff, 0.0);
}

TEST(ParamSet, EveryBoxFillsItsOwnField) {
  osc::BoxTexts boxes;
  const char* names[] = {"Text1",  "Text2",  "Text3",  "Text5",  "Text4",  "Text14",
                         "Text6",  "Text8",  "Text7",  "Text9",  "Text15", "Text16",
                         "Text17", "Text18", "Text19", "Text13", "Text12", "Text23"};
  // Distinct values, all valid for the derived formulas.
  for (int k = 0; k < 18; ++k) boxes[names[k]] = std::to_string(k + 1) + ".25";
  const osc::ParamSet p = osc::ReadParamSet(boxes);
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
  const osc::ParamSet plain = osc::ReadParamSet(osc::DefaultBoxTexts());
  const osc::ParamSet blanks =
      osc::ReadParamSet(Boxes({{"Text1", " 3.92 "}, {"Text2", "\t303364"}, {"Text23", "5e-3  "}}));
  EXPECT_EQ(blanks.Stiffness, plain.Stiffness);
  EXPECT_EQ(blanks.MassKg, plain.MassKg);
  EXPECT_EQ(blanks.InCycleAlpha, plain.InCycleAlpha);
  EXPECT_EQ(blanks.DampCoeff, plain.DampCoeff);

  osctest::CommaDecimalLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no comma-decimal locale could be built";
  const osc::ParamSet comma = osc::ReadParamSet(osc::DefaultBoxTexts());
  EXPECT_EQ(comma.Stiffness, 3.92);
  EXPECT_EQ(comma.DampCoeff, plain.DampCoeff);
  EXPECT_EQ(comma.Kappa, plain.Kappa);
  EXPECT_NE(ErrorOf(Boxes({{"Text1", "3,92"}})), "no error");
}

TEST(ParamSet, TextThatIsNotANumberIsNamedByItsLabel) {
  EXPECT_EQ(ErrorOf(Boxes({{"Text2", "abc"}})), "Mass (kg): \"abc\" is not a number");
  for (const osc::BoxInfo& b : osc::kParamBoxes) {
    for (const char* bad : {"abc", "", "  ", "1,5", "1e999"}) {
      const std::string msg = ErrorOf(Boxes({{b.box, bad}}));
      const std::string label = osc::BoxCaption(b.box);
      EXPECT_EQ(msg.rfind(label + ": \"" + bad + "\"", 0), 0u) << b.box << ": " << msg;
      EXPECT_NE(msg.find("is not a number"), std::string::npos) << msg;
    }
  }
  EXPECT_EQ(osc::BoxCaption("Text23"), "In-Cycle (alpha)");
  EXPECT_EQ(osc::BoxCaption("Text1"), "Stiffness (MN/m)");
}

TEST(ParamSet, ReadingStopsAtTheFirstFailureInFillOrder) {
  // Text2 comes before Text8.
  EXPECT_NE(ErrorOf(Boxes({{"Text8", "x"}, {"Text2", "y"}})).find("Mass (kg)"), std::string::npos);
  // Kappa is computed right after Text6, before Text8 is read.
  EXPECT_NE(ErrorOf(Boxes({{"Text4", "0"}, {"Text8", "x"}})).find("division by zero"),
            std::string::npos);
  // The damping coefficient right after Text3, before Text5.
  EXPECT_NE(ErrorOf(Boxes({{"Text1", "-3.92"}, {"Text5", "x"}})).find("negative"),
            std::string::npos);
}

TEST(ParamSet, FormulaFaultsAreNamed) {
  const struct {
    const char* box;
    const char* text;
    const char* fault;
    const char* names;
  } cases[] = {
      {"Text4", "0", "division by zero", "Peak Resistance"},
      {"Text4", "-0.21", "invalid operation", "Peak Resistance"},
      {"Text4", "400", "overflow", "Peak Resistance"},
      {"Text1", "-3.92", "invalid operation", "negative"},
      {"Text2", "-1", "invalid operation", "negative"},
  };
  for (const auto& c : cases) {
    const std::string msg = ErrorOf(Boxes({{c.box, c.text}}));
    EXPECT_NE(msg.find(c.fault), std::string::npos) << c.box << "=" << c.text << ": " << msg;
    EXPECT_NE(msg.find(c.names), std::string::npos) << c.box << "=" << c.text << ": " << msg;
  }
  // Just above ln(2/3)/2 the square root is still defined.
  EXPECT_NO_THROW(osc::ReadParamSet(Boxes({{"Text4", "-0.2"}})));
  // A negative stiffness and mass make a positive product.
  EXPECT_NO_THROW(osc::ReadParamSet(Boxes({{"Text1", "-3.92"}, {"Text2", "-303364"}})));
}

TEST(ParamSet, YieldRatioDividesByThePeakDisplacement) {
  osc::ParamSet p = osc::ReadParamSet(Boxes({{"Text5", "0"}}));
  osctest::ExpectErrorNaming([&] { osc::ComputeYieldRatio(p); },
                             {"division by zero", "Displacement @ Peak"});
}

}  // namespace
