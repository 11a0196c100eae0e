// The warning for envelope inputs that contradict each other.
#include "model/envelope_check.h"

#include <gtest/gtest.h>

namespace osc {
namespace {

TEST(EnvelopeCheck, WarnsOnlyWhenStiffnessTimesYieldDisplacementExceedsPeakResistance) {
  const struct {
    double stiffness, yieldDisp, peakResistance;  // MN/m, m, MN
    const char* expected;                         // a part of the warning; "" for none
  } cases[] = {
      // 8 x 0.118 = 0.944 MN > 0.623 MN (worked by hand).
      {8, 0.118, 0.623, "= 0.944 MN exceeds Peak Resistance 0.623 MN"},
      // The defaults: 3.92 x 0.118 = 0.46256 MN < 0.623 MN.
      {3.92, 0.118, 0.623, ""},
      // Equal (5 x 0.1 = 0.5 exactly in binary too): consistent.
      {5, 0.1, 0.5, ""},
      // Just above: 5 x 0.1002 = 0.501 MN > 0.5 MN.
      {5, 0.1002, 0.5, "exceeds Peak Resistance 0.5 MN"},
  };
  for (const auto& c : cases) {
    ParamSet p = DefaultParams();
    p.Stiffness = c.stiffness;
    p.YieldDisp = c.yieldDisp;
    p.PeakResistance = c.peakResistance;
    const std::string w = EnvelopeWarning(p);
    if (*c.expected == '\0') {
      EXPECT_EQ(w, "") << c.stiffness;
    } else {
      EXPECT_NE(w.find(c.expected), std::string::npos) << w;
      EXPECT_NE(w.find("Stiffness x Displacement @ Yield"), std::string::npos) << w;
    }
  }
}

}  // namespace
}  // namespace osc
