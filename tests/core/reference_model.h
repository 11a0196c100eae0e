// A second, deliberately plain implementation of the oscillator analysis, used
// only to check the library. It spells out every step of the model plainly:
// state arrays indexed 1 to 4, the record stored from index 1, the
// interpolation cache keyed by SlopeReady, the cycle tracker with its arrays
// of 10001 entries, and every formula checked for a division by zero, an
// overflow or an invalid operation. It shares no code with the library.
#pragma once

#include "model/params.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace reftest {

// The eighteen inputs and the derived quantities.
struct RefParams {
  double Stiffness = 0, MassKg = 0, DampingRatio = 0, PeakResistance = 0, PeakDisp = 0;
  double YieldDisp = 0, ResistanceSF = 0, ShapeProp1 = 0, ShapeProp2 = 0, CyclicDeg = 0;
  double GlobalStiffDeg = 0, TimeStep = 0;
  double Pinch1 = 0, Pinch2 = 0, Pinch3 = 0, Pinch4 = 0, Pinch5 = 0;
  double InCycleAlpha = 0;
  double Weight = 0, DampCoeff = 0, Kappa = 0, BaseDegRate = 0, YieldRatio = 0;
};

// Input texts by short name ("stiffness", ...), converted with strtod in the
// C locale.
RefParams RefParamsFromTexts(const std::map<std::string, std::string>& texts);
// The eighteen inputs of a parameter set (its derived quantities are not used).
RefParams RefParamsFrom(const osc::ParamSet& inputs);

// Weight, DampCoeff, Kappa and BaseDegRate from the inputs.
void RefComputeDerived(RefParams& p);

// An arithmetic fault, an impossible input or a limit of the analysis.
struct RefFault : std::runtime_error {
  explicit RefFault(const std::string& what) : std::runtime_error(what) {}
};

// How often the degradation paths were taken during a run, so a fixture can
// show that it exercises them.
struct RefCoverage {
  long substeps = 0;
  long beyondYield = 0;
  long maxCycleNo = 0;
  long halfCycles = 0;
  long rule1 = 0, rule2 = 0, rule2Raised = 0, rule3 = 0, rule3Kept = 0, rule3Raised = 0;
  long limitPosLine = 0, limitPosZero = 0, limitNegLine = 0, limitNegZero = 0;
  double maxDegFactor = 0;
};

struct RefLine {
  double a = 0, b = 0;
};

struct RefRun {
  int ModeCode = 0;
  std::vector<RefLine> dyndisp, dynacc, dynloops;  // of the last period
  std::vector<RefLine> dispspec, accspec;          // sweeps only
  double RespDisp = 0;
  bool hasDuctility = false;
  double Ductility = 0;
  double NatPeriod = 0, Frequency = 0, CircFrequency = 0;
  RefParams params;  // as the run left them
  RefCoverage coverage;
};

// One whole analysis in mode 1 to 6 on the record's (time, m/s^2) points.
// Throws RefFault.
RefRun RefAnalysis(const RefParams& entered, int ModeCode,
                   const std::vector<std::pair<double, double>>& record);

// The engine's state, exposed for tests of single evaluations.
class RefEngine {
 public:
  RefEngine();

  RefParams P;
  bool Option1 = true;  // NONLINEAR selected
  // The exponential of the equations of motion: the C library's for whole
  // runs (agreement to 1e-12 then bounds what the program's own exponential
  // changes), the program's own for bit-for-bit tests of single evaluations.
  double (*Exp)(double) = &LibExp;
  static double LibExp(double x);

  std::vector<double> RecTime, RecAcc, RecSlope;  // index 0 unused
  double SegIndex = 0, SlopeReady = 0, SegTime0 = 0, SegAcc0 = 0, GroundAcc = 0;

  double YieldRatio = 0, CurDisp = 0, ZNew = 0, ZOld = 0, Reversing = 0;
  double HalfCycles = 1, CycleNo = 1;
  std::vector<double> CycleMax, CycleMin;  // indices 0 to 10000
  double RunMax = 0, RunMin = 0, DegFactor = 1, DegFactorNext = 1;

  double Ytrial[5] = {}, Dytrial[5] = {}, Dymid[5] = {};
  RefCoverage cov;

  void LoadRecord(const std::vector<std::pair<double, double>>& record);
  void ResetTracker();
  void Derivs(double X, double* Y, double* Dydx);
  void Rk4(double* Yst, double* Dy, int N, double X, double H, double* You, double nstep);
  void TrackerUpdate();
  // Returns the three result lines of the interval (disp, acc, loops).
  void RkInterval(double* Yst, int N, double t0, double t1, double TimeStep, double* You,
                  RefLine out[3]);

 private:
  double x_ = 0;  // time of the substep being integrated, for messages
};

}  // namespace reftest
