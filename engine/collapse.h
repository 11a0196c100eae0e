// Collapse of the degrading oscillator: the displacement passes the zero-force
// point of the post-peak line (the oscillator then carries no force), or the
// ductility demand exceeds a cap the user gives.
#pragma once

#include <functional>
#include <optional>

#include "data/record.h"
#include "model/params.h"

namespace osc {

// Whether a run collapsed is judged on the result lines (the displacement at
// the end of every record interval, in mm): the first line whose
// |displacement| exceeds limitMm.
struct CollapseRule {
  double limitMm = 0;      // smallest |displacement| that counts as collapse, exclusive
  bool byMuCap = false;    // the ductility cap, not the zero-force point, sets limitMm
  double zeroForceMm = 0;  // the zero-force point in mm (0: not reachable)
};

// True when the post-peak line of `derived` (DeriveParams done) falls to zero
// force at a finite displacement beyond the peak point.
bool ZeroForceReachable(const ParamSet& derived);

// The rule of a NONLINEAR run of `derived`: the zero-force point
// (1 + PeakResistance / (alpha k PeakDisp)) x PeakDisp, or muCap x
// Displacement @ Yield when that is nearer. Throws osc::Error (Kind::Input)
// when neither can be reached: no zero-force point and no cap.
CollapseRule MakeCollapseRule(const ParamSet& derived, std::optional<double> muCap);

// One run of the NONLINEAR oscillator for collapse analysis.
struct CollapseRun {
  double peakDispMm = 0;  // peak |displacement| over the part integrated
  double mu = 0;          // peakDispMm / Displacement @ Yield
  // Displacement at the record's last point; absent when the run stopped at
  // collapse.
  std::optional<double> residualMm;
  bool collapsed = false;
  double collapseTimeS = 0;  // end of the first interval beyond the limit
};

// Runs `derived` over `rec` (already scaled and normalised by PeakDisp),
// stopping at the end of the first interval beyond the limit when
// stopAtCollapse. `stop` is asked every few hundred substeps ("cancelled").
// Throws osc::Error when the integration fails: a failed run is never a
// collapse.
CollapseRun RunForCollapse(const ParamSet& derived, const GroundRecord& rec,
                           const CollapseRule& rule, bool stopAtCollapse,
                           const std::function<bool()>& stop = {});

}  // namespace osc
