// The parameter set of one analysis: the eighteen inputs of the main window's
// boxes and the quantities derived from them.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace osc {

// Box texts by box name ("Text1", "Text2", ...). The GUI fills it from its
// boxes, the batch runner from defaults or an input data file.
using BoxTexts = std::map<std::string, std::string>;

struct ParamSet {
  // Inputs, in SI units with forces in MN.
  double Stiffness = 0;       // MN/m
  double MassKg = 0;          // kg
  double DampingRatio = 0;    // % of critical
  double PeakResistance = 0;  // MN
  double PeakDisp = 0;        // m
  double YieldDisp = 0;       // m
  double ResistanceSF = 0;
  double ShapeProp1 = 0;
  double ShapeProp2 = 0;
  double CyclicDeg = 0;
  double GlobalStiffDeg = 0;
  double TimeStep = 0;  // s
  double Pinch1 = 0, Pinch2 = 0, Pinch3 = 0, Pinch4 = 0, Pinch5 = 0;
  double InCycleAlpha = 0;

  // Derived.
  double Weight = 0;       // MN
  double DampCoeff = 0;    // MN*s/m
  double Kappa = 0;        // scale of the loop-shape term
  double BaseDegRate = 0;  // fixed degradation increment, always 1e-12
  double YieldRatio = 0;   // YieldDisp / PeakDisp
};

struct BoxInfo {
  const char* box;          // the box's name in the main window
  const char* label;        // the caption of the label beside it
  const char* defaultText;  // the box's text when the window opens
  const char* name;         // short name for command lines ("peak-resistance")
  double ParamSet::*field;  // the input it holds
};

// The eighteen parameter boxes in the order the parameter set is filled:
// Text1, Text2, Text3, Text5, Text4, Text14, Text6, Text8, Text7, Text9,
// Text15 ... Text19, Text13, Text12, Text23.
extern const std::array<BoxInfo, 18> kParamBoxes;

// The box texts of a freshly opened main window.
BoxTexts DefaultBoxTexts();

// The label of a box without its trailing " = " ("Mass (kg)"), for messages.
std::string BoxCaption(const std::string& box);

// The parameter whose short name is `name`, or nullptr.
const BoxInfo* FindParamByName(std::string_view name);

constexpr double kBaseDegRate = 1e-12;
constexpr double kGravity = 9.81;     // m/s^2, everywhere in the program
constexpr double kTwoPi = 6.2831852;  // the rounded 2*pi of the period fields

// Reads the boxes in the fill order and computes Weight, DampCoeff and Kappa
// where the order puts them (after Text3 and Text6). Throws osc::Error naming
// the box of a text that is not a number, or the fault of a formula.
ParamSet ReadParamSet(const BoxTexts& boxes);

// The parameter set of the default box texts, derived quantities included.
ParamSet DefaultParams();

// Sets one input from "NAME=VALUE" (NAME a short name of kParamBoxes).
// Throws osc::Error naming the text when the name is unknown or the value is
// not a number.
void SetParamByName(ParamSet& p, std::string_view assignment);

// Computes Weight, DampCoeff, Kappa and BaseDegRate from the inputs, in the
// order ReadParamSet computes them. Throws osc::Error on a formula's fault.
void DeriveParams(ParamSet& p);

// Weight and DampCoeff for a mass; used by the run for every sweep period.
// Throws osc::Error on a negative square-root argument.
void ComputeWeightAndDamping(ParamSet& p);

// Kappa from PeakResistance. Throws osc::Error on a division by zero or a
// negative square-root argument.
double ComputeKappa(double peakResistance);

// YieldDisp / PeakDisp. Throws osc::Error when PeakDisp is zero.
double ComputeYieldRatio(const ParamSet& p);

}  // namespace osc
