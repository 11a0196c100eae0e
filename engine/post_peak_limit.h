// The post-peak envelope limit of nonlinear analyses.
#pragma once

#include "model/params.h"

namespace osc {

// The falling branch of the force envelope beyond the peak point, in
// normalised units: from (1, 1) down with slope -S to zero force at ZeroDisp.
struct PostPeakLimit {
  bool enabled = false;  // nonlinear analyses only
  double S = 0;          // ((InCycleAlpha * Stiffness) * PeakDisp) / PeakResistance
  double ZeroDisp = 0;   // 1 + PeakResistance / ((InCycleAlpha * Stiffness) * PeakDisp)

  // Throws osc::Error when the limit would divide by zero.
  static PostPeakLimit From(const ParamSet& p, bool nonlinear);

  // Limits z of the new state by the envelope, judged at CurDisp, the
  // displacement at the start of the step. A force of the sign opposite to
  // the displacement is never limited.
  void Apply(double CurDisp, double& z) const {
    if (!enabled) return;
    if (1.0 <= CurDisp && CurDisp <= ZeroDisp) {
      const double zmax = 1.0 - S * (CurDisp - 1.0);
      if (z > zmax) z = zmax;
    }
    if (CurDisp >= 1.0 && CurDisp >= ZeroDisp && z >= 0.0) z = 0.0;
    if (-ZeroDisp <= CurDisp && CurDisp <= -1.0) {
      const double zmin = -1.0 - S * (CurDisp + 1.0);
      if (z < zmin) z = zmin;
    }
    if (CurDisp <= -1.0 && CurDisp <= -ZeroDisp && z <= 0.0) z = 0.0;
  }
};

}  // namespace osc
