/*
 * Turns a parameter set into the slope and zero crossing of the falling branch, or throws when
 * either has no finite value.
 */
#include "engine/post_peak_limit.h"

#include <cmath>

#include "model/error.h"

namespace osc {

PostPeakLimit PostPeakLimit::From(const ParamSet& p, bool nonlinear) {
  PostPeakLimit l;
  l.enabled = nonlinear;
  if (!nonlinear) return l;
  const double ak = p.InCycleAlpha * p.Stiffness;
  const double akd = ak * p.PeakDisp;
  if (akd == 0.0) {
    throw Error(Error::Kind::Arithmetic,
                "division by zero in the post-peak envelope: In-Cycle (alpha) x Stiffness x "
                "Displacement @ Peak is 0 (a NONLINEAR analysis needs a nonzero In-Cycle "
                "alpha)");
  }
  l.S = akd / p.PeakResistance;
  // If akd / PeakResistance is 0.25, S is 0.25 and the force reaches zero at 1 + 1 / 0.25 = 5.
  l.ZeroDisp = 1.0 + p.PeakResistance / akd;
  // A nonzero but tiny akd can still overflow a quotient, and a NaN passes the zero test above.
  if (!std::isfinite(l.S) || !std::isfinite(l.ZeroDisp)) {
    throw Error(Error::Kind::Arithmetic,
                "overflow in the post-peak envelope: Peak Resistance / (In-Cycle (alpha) x "
                "Stiffness x Displacement @ Peak) is beyond the range of a double");
  }
  return l;
}

}  // namespace osc
