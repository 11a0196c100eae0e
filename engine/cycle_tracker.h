// Counts loading cycles beyond yield from the turns of the hysteretic force
// and sets the degradation factor that scales the loop-shape term.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace osc {

class CycleTracker {
 public:
  static constexpr long kMaxCycles = 10000;

  CycleTracker() : CycleMax(kMaxCycles + 1, 0.0), CycleMin(kMaxCycles + 1, 0.0) {}

  // Everything back to the state of a fresh period, so that every period,
  // and every run, starts alike.
  void Reset(double yieldRatio, double baseDegRate, double cyclicDeg) {
    std::fill(CycleMax.begin(), CycleMax.end(), 0.0);
    std::fill(CycleMin.begin(), CycleMin.end(), 0.0);
    YieldRatio = yieldRatio;
    BaseDegRate = baseDegRate;
    CyclicDeg = cyclicDeg;
    CurDisp = ZNew = ZOld = 0.0;
    Reversing = false;
    HalfCycles = 1;
    CycleNo = 1;
    RunMax = RunMin = 0.0;
    DegFactor = DegFactorNext = 1.0;
  }

  // Runs before every substep. Returns false when the run would count more
  // than kMaxCycles cycles.
  bool Update() {
    if (std::fabs(CurDisp) <= YieldRatio) {
      DegFactor = DegFactorNext;
      return true;
    }
    // Downward turn of z, then upward turns until the half-cycle count is even.
    if (!Reversing && ZNew < ZOld) {
      ++HalfCycles;
      Reversing = true;
    }
    if (Reversing && ZNew > ZOld) {
      ++HalfCycles;
      if (HalfCycles % 2 == 0) {
        if (CycleNo == kMaxCycles) return false;
        ++CycleNo;
        Reversing = false;
      }
    }
    const long c = CycleNo;
    if (CurDisp > CycleMax[c]) {
      CycleMax[c] = CurDisp;
      RunMax = CurDisp;
    }
    if (CurDisp < CycleMin[c]) {
      CycleMin[c] = CurDisp;
      RunMin = CurDisp;
    }
    const double cd = static_cast<double>(c);
    if (CycleMax[c - 1] == 0.0) {
      DegFactor = DegFactorNext = 1.0 + BaseDegRate;
    } else if (CurDisp >= RunMax || CurDisp <= RunMin) {
      const double w = 1.0 + cd * CyclicDeg;
      if (w >= DegFactorNext) DegFactor = DegFactorNext = w;
    } else if (!(std::fabs(CycleMax[c - 1]) < std::fabs(CycleMax[c]) &&
                 std::fabs(CycleMin[c - 1]) < std::fabs(CycleMin[c]))) {
      const double w = 1.0 + cd * BaseDegRate;
      if (w > DegFactorNext) DegFactor = DegFactorNext = w;
    }
    return true;
  }

  // Inputs of the turn detection, set by the stepper after every substep.
  double CurDisp = 0;  // u at the end of the previous substep
  double ZNew = 0;     // z at the end of the previous substep
  double ZOld = 0;     // z at the start of the previous substep

  double DegFactor = 1;
  double DegFactorNext = 1;
  bool Reversing = false;
  long HalfCycles = 1;
  long CycleNo = 1;
  double RunMax = 0, RunMin = 0;
  std::vector<double> CycleMax, CycleMin;  // indices 0 ... kMaxCycles

 private:
  double YieldRatio = 0;
  double BaseDegRate = 0;
  double CyclicDeg = 0;
};

}  // namespace osc
