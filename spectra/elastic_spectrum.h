// The exact response of a linear elastic single-degree-of-freedom oscillator
// to a ground acceleration taken linear between the record's points:
//   u'' + 2 zeta w u' + w^2 u = -a_g(t),   w = 2 pi / T,
// u the displacement relative to the ground. Over a step h with a_g going
// linearly from a0 to a1 the state maps exactly as
//   (u1, v1) = A (u0, v0) + B (a0, a1).
#pragma once

#include "data/record.h"
#include "engine/peaks.h"  // PeakMode
#include "model/params.h"  // kGravity

namespace osc {

// The coefficients of one step of length h.
struct ElasticStepCoefficients {
  double a11, a12, a21, a22;  // state to state
  double b11, b12, b21, b22;  // (a0, a1) to state
};

// Coefficients for circular frequency w > 0, damping ratio 0 <= zeta < 1 and
// step h > 0. A comes from the closed-form free vibration; B is summed as a
// power series in h (accurate to round-off for w h up to about 1).
ElasticStepCoefficients ComputeElasticStep(double omega, double zeta, double h);

struct ElasticState {
  double u = 0.0;  // m, relative to the ground
  double v = 0.0;  // m/s
};

// One step length, applied to a state.
class ElasticStepper {
 public:
  ElasticStepper(double periodS, double dampingRatio, double stepS);
  // Advances by one step while the ground acceleration goes linearly from a0
  // to a1 (m/s^2).
  ElasticState Step(ElasticState s, double a0, double a1) const {
    return {c_.a11 * s.u + (c_.a12 * s.v + (c_.b11 * a0 + c_.b12 * a1)),
            c_.a22 * s.v + (c_.a21 * s.u + (c_.b21 * a0 + c_.b22 * a1))};
  }
  const ElasticStepCoefficients& coefficients() const { return c_; }

 private:
  ElasticStepCoefficients c_;
};

// Peaks of one oscillator's response over a whole record.
struct ElasticPeaks {
  double sdMm;    // max |u|
  double svMmS;   // max |v|
  double saG;     // max |total acceleration| = max |-2 zeta w v - w^2 u|
  double psvMmS;  // w * SD
  double psaG;    // w^2 * SD
};

// The peaks from the maxima of |u| (m), |v| (m/s) and |total acceleration|
// (m/s^2) of the oscillator of period periodS.
ElasticPeaks ElasticPeaksOf(double periodS, double maxU, double maxV, double maxA);

// The oscillator starts at rest at the record's first point and runs to its
// last. Each interval between points is cut into ElasticStepCount equal
// steps. `scale` multiplies the record's accelerations. Throws
// osc::Error (Kind::Input) for a period that is not finite and > 0, a damping
// ratio outside [0, 1), a scale that is not finite, or a record of fewer than
// two points; osc::Error (Kind::Limit) when an interval would take more than
// 10^7 steps (a period far shorter than the record's spacing).
// The equal steps an interval of `length` s is cut into for the oscillator
// of period periodS: the fewest of at most T / 20 each, n = ceil(dt / (T / 20)),
// where a step up to one part in 10^9 longer than T / 20 still counts (an
// interval of 0.02 s read from decimal times takes one step at T = 0.4 s).
// At least 1; 0 when the count would exceed 10^7.
long ElasticStepCount(double length, double periodS);

ElasticPeaks ElasticResponse(const RawRecord& rec, double scale, double periodS,
                             double dampingRatio, PeakMode mode = PeakMode::Steps);

}  // namespace osc
