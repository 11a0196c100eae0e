/*
 * Gathers a record's intensity measures into one structure and lists them as named columns.
 * ComputeMeasures fills the time-domain values first, passes the structure on for the spectrum
 * values, and adds the mean period last.
 */
#include "motion/intensity_measures.h"

#include <cmath>
#include <limits>

#include "motion/fourier.h"
#include "motion/uniform_step.h"

namespace osc {

const std::vector<std::string>& MeasureColumns() {
  static const std::vector<std::string> names = {"pga_g",   "pgv_m_s", "pgd_m",        "arias_m_s",
                                                 "d5_75_s", "d5_95_s", "bracketed_s",  "uniform_s",
                                                 "cav_m_s", "a_rms_g", "housner_si_m", "asi_g_s",
                                                 "epga_g",  "tp_s",    "tm_s",         "pgv_pga_s"};
  return names;
}

// The order must match MeasureColumns entry by entry, because names and values are paired only by
// position.
std::vector<double> MeasureValues(const IntensityMeasures& m) {
  return {m.pgaG,  m.pgvMS, m.pgdM,       m.ariasMS, m.d575S, m.d595S, m.bracketedS, m.uniformS,
          m.cavMS, m.aRmsG, m.housnerSiM, m.asiGS,   m.epgaG, m.tpS,   m.tmS,        m.pgvPgaS};
}

double MeanPeriod(const RawRecord& rec) {
  // An uneven record gets NaN here, as FourierAmplitude would throw and lose the other measures.
  if (!UniformStep(rec)) return std::numeric_limits<double>::quiet_NaN();
  const FourierSpectrum s = FourierAmplitude(rec);
  double num = 0, den = 0;
  for (size_t k = 0; k < s.frequencyHz.size(); ++k) {
    const double f = s.frequencyHz[k];
    // Dropping the low bins also keeps the zero frequency out of the division below.
    if (f < 0.25 || f > 20.0) continue;
    const double c2 = s.amplitude[k] * s.amplitude[k];
    num += c2 / f;
    den += c2;
  }
  return den > 0 ? num / den : std::numeric_limits<double>::quiet_NaN();
}

IntensityMeasures ComputeMeasures(const RawRecord& rec, double thresholdG) {
  IntensityMeasures m = TimeDomainMeasures(rec, thresholdG);
  AddSpectrumMeasures(rec, m);
  m.tmS = MeanPeriod(rec);
  return m;
}

}  // namespace osc
