// The intensity measure (IM) of a record for incremental dynamic analysis, in
// g: the pseudo-spectral acceleration of the exact linear elastic oscillator
// at the oscillator's own initial period or at a given period, or the peak
// ground acceleration. Every measure here is proportional to the record's
// scale, so a record's IM is computed once and a scale s gives s x IM.
#pragma once

#include <string>

#include "data/record.h"
#include "model/params.h"

namespace osc {

struct IntensityMeasure {
  enum class Kind { SaOwnPeriod, SaPeriod, Pga };
  Kind kind = Kind::SaOwnPeriod;
  double periodS = 0;        // SaPeriod
  double dampingPct = 5;     // Sa kinds, % of critical
  std::string Name() const;  // "sa", "sa:0.5", "pga"
};

// Parses "sa", "sa:T" (T > 0, s) or "pga". Throws osc::Error (Kind::Input)
// naming --im.
IntensityMeasure ParseIntensityMeasure(const std::string& text);

// The initial period of `derived` (DeriveParams done): 2 pi sqrt(W / (g k)),
// with the same 2 pi as the time history's period field.
double InitialPeriod(const ParamSet& derived);

// The period the measure looks at (0 for pga).
double MeasurePeriod(const IntensityMeasure& im, const ParamSet& derived);

// The IM of `raw` as it is (accelerations in m/s^2): psa = w^2 SD / g of
// ElasticResponse (peaks at every step), or max |a| / g. Throws osc::Error.
double RecordIntensity(const IntensityMeasure& im, const ParamSet& derived, const RawRecord& raw);

}  // namespace osc
