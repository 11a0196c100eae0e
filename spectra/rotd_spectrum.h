// RotD spectra of a two-component record. The exact elastic histories u1(t),
// u2(t) of one oscillator under each horizontal component are combined as
//   u(theta, t) = u1(t) cos theta + u2(t) sin theta,
// theta = 0, step, 2 step, ... below 180 deg (theta and theta + 180 deg give
// the same |u|), the peak |u| over time is taken for each angle, and the
// percentiles of those peaks over the angles are the RotD values.
#pragma once

#include <cstddef>
#include <vector>

#include "data/record.h"
#include "spectra/elastic_spectrum.h"

namespace osc {

// The angles in degrees: k step for k = 0, 1, ... while below 180 (a step
// that divides 180 up to one part in 10^9 gives exactly 180 / step angles).
// Throws osc::Error (Kind::Input) for a step outside (0, 90].
std::vector<double> RotdAngles(double stepDeg);

// The peak |u(theta)| (m) at each of RotdAngles(stepDeg), over the record
// pair: `first` and `second` share their times (the second's times are not
// read). Each interval is cut into ElasticStepCount steps as ElasticResponse
// cuts it, and the histories are ElasticResponse's, bit for bit; peaks are
// looked for after every step or at the record's points (`mode`). Throws as
// ElasticResponse does, and for components of different lengths.
std::vector<double> RotdAnglePeaks(const RawRecord& first, const RawRecord& second, double periodS,
                                   double dampingRatio, PeakMode mode, double stepDeg);

// The percentile pct (0 to 100) of `values` (not empty), linear between the
// order statistics: with the values sorted x_0 <= ... <= x_{n-1} and
// i = pct / 100 (n - 1), x_floor(i) + (i - floor(i)) (x_floor(i)+1 - x_floor(i)).
// The arithmetic is the same as numpy's default percentile (the fraction
// applied from the upper value when it is 1/2 or more), so both give the same
// double.
double LinearPercentile(std::vector<double> values, double pct);

}  // namespace osc
