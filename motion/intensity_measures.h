// Intensity measures of a ground record: peaks, energy, durations and the
// spectrum- and frequency-based measures, one row per record.
#pragma once

#include <string>
#include <vector>

#include "data/record.h"

namespace osc {

inline constexpr double kDefaultThresholdG = 0.05;  // bracketed and uniform durations

struct IntensityMeasures {
  double pgaG = 0;        // max |a| / g
  double pgvMS = 0;       // max |v|, m/s
  double pgdM = 0;        // max |d|, m
  double ariasMS = 0;     // pi / (2 g) * trapezoid of a^2, m/s
  double d575S = 0;       // Husid curve 5 % to 75 %, s
  double d595S = 0;       // 5 % to 95 %, s
  double bracketedS = 0;  // first to last sample with |a| >= threshold, s
  double uniformS = 0;    // total time with |a(t)| >= threshold, s
  double cavMS = 0;       // trapezoid of |a|, m/s
  double aRmsG = 0;       // root mean square of a over the 5-95 % window, g
  double housnerSiM = 0;  // integral of PSV(T, 5 %) over 0.1-2.5 s, m
  double asiGS = 0;       // integral of PSA(T, 5 %) over 0.1-0.5 s, g s
  double epgaG = 0;       // mean PSA(T, 5 %) over 0.1-0.5 s / 2.5, g
  double tpS = 0;         // period of the largest PSA(T, 5 %) on 0.02-4 s by 0.01 s
  double tmS = 0;         // mean period from the Fourier amplitudes, 0.25-20 Hz
  double pgvPgaS = 0;     // PGV / PGA, s
};

// The names of the measures' columns, in the order of IntensityMeasures.
const std::vector<std::string>& MeasureColumns();
// The values in the order of MeasureColumns.
std::vector<double> MeasureValues(const IntensityMeasures& m);

// Measures from the samples alone: peaks, Arias, durations, CAV, a_rms.
// Throws osc::Error (Kind::Arithmetic) for an all-zero record (durations
// undefined).
IntensityMeasures TimeDomainMeasures(const RawRecord& rec, double thresholdG);

// The total time the piecewise-linear |a(t)| spends at or above `level` > 0.
double TimeAtOrAbove(const RawRecord& rec, double level);

// Housner SI, ASI, EPGA and Tp from the exact elastic spectrum at 5 %
// damping, on periods k * 0.005 s, by the trapezoid rule where integrated.
void AddSpectrumMeasures(const RawRecord& rec, IntensityMeasures& m);

// Mean period sum(C_i^2 / f_i) / sum(C_i^2) over 0.25 <= f_i <= 20 Hz, C_i
// the Fourier amplitudes; NaN when the spacing varies or no frequency of the
// spectrum is in the band.
double MeanPeriod(const RawRecord& rec);

// Every measure. Throws osc::Error as TimeDomainMeasures.
IntensityMeasures ComputeMeasures(const RawRecord& rec, double thresholdG = kDefaultThresholdG);

}  // namespace osc
