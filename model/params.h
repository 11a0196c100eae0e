// The parameter set of one analysis: the eighteen inputs and the quantities
// derived from them.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace osc {

// The inputs of an analysis as texts, by short name ("stiffness",
// "time-step", ...). The window fills it from its boxes, the batch runner
// from the defaults or an input data file.
using ParamTexts = std::map<std::string, std::string>;

// The oscillator of a single run or a sweep: the degrading, pinching model,
// or the same equations with the loop-shape scale Kappa fixed at
// kLinearKappa.
enum class AnalysisType { Nonlinear, Linear };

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

struct ParamInfo {
  const char* name;         // short name, as command lines take it ("peak-resistance")
  const char* caption;      // with its unit, for messages ("Peak Resistance (MN)")
  const char* defaultText;  // its text when the program starts
  double ParamSet::*field;  // the input it holds
};

// The eighteen inputs in the order the parameter set is filled: stiffness,
// mass, damping, disp-peak, peak-resistance, time-step, disp-yield, shape1,
// resistance-sf, shape2, pinch1 ... pinch5, global-stiffness, cyclic, alpha.
extern const std::array<ParamInfo, 18> kParams;

// The default texts of every input.
ParamTexts DefaultParamTexts();

// The caption of the input named `name` ("Mass (kg)"), for messages; `name`
// itself when no input has it.
std::string ParamCaption(std::string_view name);

// The parameter whose short name is `name`, or nullptr.
const ParamInfo* FindParamByName(std::string_view name);

constexpr double kBaseDegRate = 1e-12;
constexpr double kGravity = 9.81;     // m/s^2, everywhere in the program
constexpr double kTwoPi = 6.2831852;  // the rounded 2*pi of the period fields
// Kappa of the LINEAR analysis type in place of the one computed from the
// peak resistance.
constexpr double kLinearKappa = 0.001;

// Reads the texts in the fill order and computes Weight, DampCoeff and Kappa
// where the order puts them (after the damping ratio and the yield
// displacement). Throws osc::Error naming the input of a text that is not a
// number (a missing text is an empty one), or the fault of a formula.
ParamSet ReadParamSet(const ParamTexts& texts);

// The parameter set of the default texts, derived quantities included.
ParamSet DefaultParams();

// Sets one input from "NAME=VALUE" (NAME a short name of kParams).
// Throws osc::Error naming the text when the name is unknown or the value is
// not a number.
void SetParamByName(ParamSet& p, std::string_view assignment);

// Computes every derived quantity of an analysis of `type` from the inputs:
// Weight and DampCoeff, Kappa (computed from the peak resistance, so its
// faults are reported for either type, then kLinearKappa for LINEAR),
// BaseDegRate and YieldRatio, in that order. Throws osc::Error on a
// formula's fault.
void DeriveParams(ParamSet& p, AnalysisType type);

// Weight and DampCoeff for a mass; used by the run for every sweep period.
// Throws osc::Error on a negative square-root argument.
void ComputeWeightAndDamping(ParamSet& p);

// Kappa from PeakResistance. Throws osc::Error on a division by zero or a
// negative square-root argument.
double ComputeKappa(double peakResistance);

// YieldDisp / PeakDisp. Throws osc::Error when PeakDisp is zero.
double ComputeYieldRatio(const ParamSet& p);

}  // namespace osc
