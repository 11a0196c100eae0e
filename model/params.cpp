/*
 * Turns parameter texts into the numbers of a ParamSet and computes the quantities that follow
 * from them. One table ties name, caption, default text and field together, and reading, lookup
 * and assignment all go through it. ReadParamSet fills a whole set from texts; SetParamByName
 * changes a single field and leaves the derived values as they were, so DeriveParams must run
 * after it. Unusable input or a failed formula throws Error.
 */
#include "model/params.h"

#include <cmath>
#include <string>
#include <vector>

#include "model/error.h"
#include "model/near_name.h"
#include "model/number_text.h"
#include "model/own_exp.h"
#include "model/shown_text.h"

namespace osc {

// The order matters: ReadParamSet fills fields in this sequence, so stiffness and mass must
// precede damping, and peak-resistance must precede disp-yield.
const std::array<ParamInfo, 18> kParams = {{
    {"stiffness", "Stiffness (MN/m)", "3.92", &ParamSet::Stiffness},
    {"mass", "Mass (kg)", "303364", &ParamSet::MassKg},
    {"damping", "Damping Ratio (%)", "5", &ParamSet::DampingRatio},
    {"disp-peak", "Displacement @ Peak (m)", "0.208", &ParamSet::PeakDisp},
    {"peak-resistance", "Peak Resistance (MN)", "0.623", &ParamSet::PeakResistance},
    {"time-step", "Time Step (sec)", "0.0001", &ParamSet::TimeStep},
    {"disp-yield", "Displacement @ Yield (m)", "0.118", &ParamSet::YieldDisp},
    {"shape1", "Shape Property # 1", "0.5", &ParamSet::ShapeProp1},
    {"resistance-sf", "Resistance SF", "1.0", &ParamSet::ResistanceSF},
    {"shape2", "Shape Property # 2", "0.5", &ParamSet::ShapeProp2},
    {"pinch1", "Pinching # 1", "1e-12", &ParamSet::Pinch1},
    {"pinch2", "Pinching # 2", "1e-12", &ParamSet::Pinch2},
    {"pinch3", "Pinching # 3", "1e-12", &ParamSet::Pinch3},
    {"pinch4", "Pinching # 4", "1e-12", &ParamSet::Pinch4},
    {"pinch5", "Pinching # 5", "1e-12", &ParamSet::Pinch5},
    {"global-stiffness", "Global Stiffness", "1e-12", &ParamSet::GlobalStiffDeg},
    {"cyclic", "Cyclic", "1e-12", &ParamSet::CyclicDeg},
    {"alpha", "In-Cycle (alpha)", "5e-3", &ParamSet::InCycleAlpha},
}};

ParamTexts DefaultParamTexts() {
  ParamTexts texts;
  for (const auto& info : kParams) texts[info.name] = info.defaultText;
  return texts;
}

std::string ParamCaption(std::string_view name) {
  const ParamInfo* info = FindParamByName(name);
  return info ? std::string(info->caption) : std::string(name);
}

// Exact, case-sensitive match; null when the name is unknown. The pointer refers to the static
// table, so callers need not copy the entry.
const ParamInfo* FindParamByName(std::string_view name) {
  for (const auto& info : kParams) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

namespace {

// A missing entry counts as empty text, which ParseNumber refuses, so it gives the same error as a
// blank one.
double TextNumber(const ParamTexts& texts, const ParamInfo& info) {
  const auto it = texts.find(info.name);
  const std::string text = it == texts.end() ? std::string() : it->second;
  const auto value = ParseNumber(text);
  if (!value) {
    throw Error(Error::Kind::Input,
                std::string(info.caption) + ": \"" + ShownText(text, 60) + "\" is not a number");
  }
  return *value;
}

}  // namespace

// The defaults give quot = 3.92 x 303364 / 1e6 = 1.18919, root 1.0905, and DampCoeff = 10 x 0.01 x
// 1.0905 = 0.10905.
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
  // An overflowed product passes the sign test above as infinity and is caught here.
  if (!std::isfinite(p.Weight) || !std::isfinite(p.DampCoeff)) {
    throw Error(Error::Kind::Arithmetic,
                "overflow in the weight or the damping coefficient (check the mass, the "
                "stiffness and the damping ratio)");
  }
}

// 2.7 / (sqrt(3 exp(2R) - 2) - 1) for peak resistance R: 0.623 gives exp 3.476, root 2.903 and
// Kappa 1.419.
double ComputeKappa(double peakResistance) {
  const double e = OwnExp(peakResistance + peakResistance);
  const double arg = e * 3.0 - 2.0;
  // Without this test an infinite exponential would pass the checks below and return a Kappa of 0.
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
  // Tests the divisor itself, so a resistance like 1e-17, whose exponential rounds to 1, is caught
  // as well as 0.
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
  // A tiny nonzero PeakDisp passes the zero test but can still overflow the quotient.
  if (!std::isfinite(ratio)) {
    throw Error(Error::Kind::Arithmetic,
                "overflow: the yield ratio Displacement @ Yield / Displacement @ Peak is beyond "
                "the range of a double");
  }
  return ratio;
}

ParamSet ReadParamSet(const ParamTexts& texts) {
  ParamSet p;
  for (const ParamInfo& info : kParams) {
    p.*(info.field) = TextNumber(texts, info);
    // The derived quantities where the fill order has their inputs, so that
    // a formula's fault is reported before a later text's.
    if (info.field == &ParamSet::DampingRatio) ComputeWeightAndDamping(p);
    // PeakResistance is already filled here. A bad time-step text is therefore reported before a
    // Kappa fault, and a Kappa fault before a bad shape1 text.
    if (info.field == &ParamSet::YieldDisp) {
      p.Kappa = ComputeKappa(p.PeakResistance);
      p.BaseDegRate = kBaseDegRate;
    }
  }
  // YieldRatio is not computed here; DeriveParams does that and refuses a zero PeakDisp.
  return p;
}

ParamSet DefaultParams() { return ReadParamSet(DefaultParamTexts()); }

void SetParamByName(ParamSet& p, std::string_view assignment) {
  // Splits at the first equals sign, so "mass=4=5" has the value text "4=5", which is refused as a
  // number.
  const size_t eq = assignment.find('=');
  const std::string name(assignment.substr(0, eq));
  const ParamInfo* info = eq == std::string_view::npos ? nullptr : FindParamByName(name);
  if (info == nullptr) {
    std::string hint;
    if (eq != std::string_view::npos) {
      std::vector<std::string> names;
      for (const auto& known : kParams) names.emplace_back(known.name);
      // "stifness=4" is one edit from "stiffness" and gets the hint; text without an equals sign
      // gets the --help pointer instead.
      if (const auto near = NearestName(name, names)) hint = " (did you mean " + *near + "?)";
    }
    throw Error(Error::Kind::Input,
                "\"" + ShownText(assignment, 60) + "\" is not NAME=VALUE with a parameter name" +
                    (hint.empty() ? std::string(" (see --help for the names)") : hint));
  }
  const std::string text(assignment.substr(eq + 1));
  const auto value = ParseNumber(text);
  if (!value) {
    throw Error(Error::Kind::Input,
                name + " (" + info->caption + "): \"" + ShownText(text, 60) + "\" is not a number");
  }
  // Reached only after every check, so a throw leaves p unchanged.
  p.*(info->field) = *value;
}

void DeriveParams(ParamSet& p, AnalysisType type) {
  ComputeWeightAndDamping(p);
  p.Kappa = ComputeKappa(p.PeakResistance);
  // Replaces Kappa only after ComputeKappa has run, so a linear analysis still rejects a peak
  // resistance of 0.
  if (type == AnalysisType::Linear) p.Kappa = kLinearKappa;
  p.BaseDegRate = kBaseDegRate;
  p.YieldRatio = ComputeYieldRatio(p);
}

}  // namespace osc
