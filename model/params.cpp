#include "model/params.h"

#include <cmath>

#include "model/error.h"
#include "model/number_text.h"
#include "model/own_exp.h"
#include "model/shown_text.h"

namespace osc {

const std::array<BoxInfo, 18> kParamBoxes = {{
    {"Text1", "Stiffness (MN/m) =", "3.92", "stiffness", &ParamSet::Stiffness},
    {"Text2", "Mass (kg) = ", "303364", "mass", &ParamSet::MassKg},
    {"Text3", "Damping Ratio (%) = ", "5", "damping", &ParamSet::DampingRatio},
    {"Text5", "Displacement @ Peak (m) = ", "0.208", "disp-peak", &ParamSet::PeakDisp},
    {"Text4", "Peak Resistance (MN) = ", "0.623", "peak-resistance", &ParamSet::PeakResistance},
    {"Text14", "Time Step (sec) = ", "0.0001", "time-step", &ParamSet::TimeStep},
    {"Text6", "Displacement @ Yield (m) = ", "0.118", "disp-yield", &ParamSet::YieldDisp},
    {"Text8", "Shape Property # 1 = ", "0.5", "shape1", &ParamSet::ShapeProp1},
    {"Text7", "Resistance SF = ", "1.0", "resistance-sf", &ParamSet::ResistanceSF},
    {"Text9", "Shape Property # 2 = ", "0.5", "shape2", &ParamSet::ShapeProp2},
    {"Text15", "Pinching # 1 = ", "1e-12", "pinch1", &ParamSet::Pinch1},
    {"Text16", "Pinching # 2 = ", "1e-12", "pinch2", &ParamSet::Pinch2},
    {"Text17", "Pinching # 3 = ", "1e-12", "pinch3", &ParamSet::Pinch3},
    {"Text18", "Pinching # 4 = ", "1e-12", "pinch4", &ParamSet::Pinch4},
    {"Text19", "Pinching # 5 = ", "1e-12", "pinch5", &ParamSet::Pinch5},
    {"Text13", "Global Stiffness = ", "1e-12", "global-stiffness", &ParamSet::GlobalStiffDeg},
    {"Text12", "Cyclic = ", "1e-12", "cyclic", &ParamSet::CyclicDeg},
    {"Text23", "In-Cycle (alpha) = ", "5e-3", "alpha", &ParamSet::InCycleAlpha},
}};

BoxTexts DefaultBoxTexts() {
  BoxTexts boxes;
  for (const auto& b : kParamBoxes) boxes[b.box] = b.defaultText;
  return boxes;
}

std::string BoxCaption(const std::string& box) {
  for (const auto& b : kParamBoxes) {
    if (box == b.box) {
      std::string s = b.label;
      while (!s.empty() && (s.back() == ' ' || s.back() == '=')) s.pop_back();
      return s;
    }
  }
  return box;
}

const BoxInfo* FindParamByName(std::string_view name) {
  for (const auto& b : kParamBoxes) {
    if (name == b.name) return &b;
  }
  return nullptr;
}

namespace {

double BoxNumber(const BoxTexts& boxes, const char* box) {
  const auto it = boxes.find(box);
  const std::string text = it == boxes.end() ? std::string() : it->second;
  const auto value = ParseNumber(text);
  if (!value) {
    throw Error(Error::Kind::Input,
                BoxCaption(box) + ": \"" + ShownText(text, 60) + "\" is not a number");
  }
  return *value;
}

}  // namespace

void ComputeWeightAndDamping(ParamSet& p) {
  p.Weight = p.MassKg * kGravity / 1e6;
  const double prod = p.Stiffness * p.Weight;
  const double quot = prod / kGravity;
  if (quot < 0) {
    throw Error(Error::Kind::Arithmetic,
                "invalid operation: the damping coefficient takes the square root of "
                "Stiffness x Weight / 9.81 = " +
                    FormatNumber(quot) + ", which is negative (check the stiffness and the mass)");
  }
  const double q = std::sqrt(quot);
  p.DampCoeff = (p.DampingRatio + p.DampingRatio) * 0.01 * q;
  if (!std::isfinite(p.Weight) || !std::isfinite(p.DampCoeff)) {
    throw Error(Error::Kind::Arithmetic,
                "overflow in the weight or the damping coefficient (check the mass, the "
                "stiffness and the damping ratio)");
  }
}

double ComputeKappa(double peakResistance) {
  const double e = OwnExp(peakResistance + peakResistance);
  const double arg = e * 3.0 - 2.0;
  if (!std::isfinite(e)) {
    throw Error(Error::Kind::Arithmetic,
                "overflow: Kappa takes exp(2 x Peak Resistance), which is too large for "
                "Peak Resistance = " +
                    FormatNumber(peakResistance) + " MN");
  }
  if (arg < 0) {
    throw Error(Error::Kind::Arithmetic,
                "invalid operation: Kappa takes the square root of a negative number; "
                "Peak Resistance must be at least -0.2027 MN (it is " +
                    FormatNumber(peakResistance) + ")");
  }
  const double r = std::sqrt(arg);
  if (r - 1.0 == 0.0) {
    throw Error(Error::Kind::Arithmetic,
                "division by zero: Kappa divides by zero when Peak Resistance is 0 MN");
  }
  return 2.7 / (r - 1.0);
}

double ComputeYieldRatio(const ParamSet& p) {
  if (p.PeakDisp == 0.0) {
    throw Error(Error::Kind::Arithmetic,
                "division by zero: the yield ratio divides by Displacement @ Peak, which is 0");
  }
  const double ratio = p.YieldDisp / p.PeakDisp;
  if (!std::isfinite(ratio)) {
    throw Error(Error::Kind::Arithmetic,
                "overflow: the yield ratio Displacement @ Yield / Displacement @ Peak is beyond "
                "the range of a double");
  }
  return ratio;
}

ParamSet ReadParamSet(const BoxTexts& boxes) {
  ParamSet p;
  p.Stiffness = BoxNumber(boxes, "Text1");
  p.MassKg = BoxNumber(boxes, "Text2");
  p.DampingRatio = BoxNumber(boxes, "Text3");
  ComputeWeightAndDamping(p);
  p.PeakDisp = BoxNumber(boxes, "Text5");
  p.PeakResistance = BoxNumber(boxes, "Text4");
  p.TimeStep = BoxNumber(boxes, "Text14");
  p.YieldDisp = BoxNumber(boxes, "Text6");
  p.Kappa = ComputeKappa(p.PeakResistance);
  p.BaseDegRate = kBaseDegRate;
  p.ShapeProp1 = BoxNumber(boxes, "Text8");
  p.ResistanceSF = BoxNumber(boxes, "Text7");
  p.ShapeProp2 = BoxNumber(boxes, "Text9");
  p.Pinch1 = BoxNumber(boxes, "Text15");
  p.Pinch2 = BoxNumber(boxes, "Text16");
  p.Pinch3 = BoxNumber(boxes, "Text17");
  p.Pinch4 = BoxNumber(boxes, "Text18");
  p.Pinch5 = BoxNumber(boxes, "Text19");
  p.GlobalStiffDeg = BoxNumber(boxes, "Text13");
  p.CyclicDeg = BoxNumber(boxes, "Text12");
  p.InCycleAlpha = BoxNumber(boxes, "Text23");
  return p;
}

ParamSet DefaultParams() { return ReadParamSet(DefaultBoxTexts()); }

void SetParamByName(ParamSet& p, std::string_view assignment) {
  const size_t eq = assignment.find('=');
  const std::string name(assignment.substr(0, eq));
  const BoxInfo* info = eq == std::string_view::npos ? nullptr : FindParamByName(name);
  if (info == nullptr) {
    throw Error(Error::Kind::Input,
                "\"" + ShownText(assignment, 60) +
                    "\" is not NAME=VALUE with a parameter name (see --help for the names)");
  }
  const std::string text(assignment.substr(eq + 1));
  const auto value = ParseNumber(text);
  if (!value) {
    throw Error(Error::Kind::Input, name + " (" + BoxCaption(info->box) + "): \"" +
                                        ShownText(text, 60) + "\" is not a number");
  }
  p.*(info->field) = *value;
}

void DeriveParams(ParamSet& p) {
  ComputeWeightAndDamping(p);
  p.Kappa = ComputeKappa(p.PeakResistance);
  p.BaseDegRate = kBaseDegRate;
}

}  // namespace osc
