/*
 * Converts between the text form of an intensity measure and its kind and period, and computes
 * that measure for a record. The spectral kinds first settle a period, either the oscillator's own
 * or the given one, and read the elastic response there; the peak kind needs only the
 * accelerations.
 */
#include "collapse/intensity.h"

#include <cmath>

#include "model/error.h"
#include "model/number_text.h"
#include "spectra/elastic_spectrum.h"

namespace osc {

std::string IntensityMeasure::Name() const {
  switch (kind) {
    case Kind::SaOwnPeriod: return "sa";
    case Kind::SaPeriod: return "sa:" + FormatNumber(periodS);
    case Kind::Pga: return "pga";
  }
  return "?";
}

IntensityMeasure ParseIntensityMeasure(const std::string& text) {
  IntensityMeasure im;
  if (text == "sa") return im;
  if (text == "pga") {
    im.kind = IntensityMeasure::Kind::Pga;
    return im;
  }
  if (text.rfind("sa:", 0) == 0) {
    const auto t = ParseNumber(text.substr(3));
    // The finite test is needed as well as the sign test, because infinity is greater than 0.
    if (!t || !std::isfinite(*t) || !(*t > 0.0)) {
      throw Error(Error::Kind::Input,
                  "--im: \"" + text.substr(3) + "\" is not a period in seconds greater than 0");
    }
    im.kind = IntensityMeasure::Kind::SaPeriod;
    im.periodS = *t;
    return im;
  }
  throw Error(Error::Kind::Input, "--im: \"" + text + "\" is not sa, sa:T or pga");
}

double InitialPeriod(const ParamSet& derived) {
  // Weight / kGravity is the mass, so this is 2 pi sqrt(m / k). Zero stiffness gives infinity or
  // NaN and zero weight gives 0, all refused below.
  const double T = kTwoPi * std::sqrt(derived.Weight / (kGravity * derived.Stiffness));
  if (!std::isfinite(T) || !(T > 0.0)) {
    throw Error(Error::Kind::Input,
                "the oscillator's initial period is not a positive number (check Stiffness "
                "and Mass)");
  }
  return T;
}

double MeasurePeriod(const IntensityMeasure& im, const ParamSet& derived) {
  switch (im.kind) {
    case IntensityMeasure::Kind::SaOwnPeriod: return InitialPeriod(derived);
    case IntensityMeasure::Kind::SaPeriod: return im.periodS;
    // Zero means that no period applies; RecordIntensity handles this kind before asking for one.
    case IntensityMeasure::Kind::Pga: return 0;
  }
  return 0;
}

double RecordIntensity(const IntensityMeasure& im, const ParamSet& derived, const RawRecord& raw) {
  if (im.kind == IntensityMeasure::Kind::Pga) {
    // A record without samples keeps a peak of 0, which BeginTrace then reports as impossible to
    // scale.
    double peak = 0;
    for (double a : raw.acc) peak = std::fmax(peak, std::fabs(a));
    return peak / kGravity;
  }
  return ElasticResponse(raw, 1.0, MeasurePeriod(im, derived), im.dampingPct / 100.0).psaG;
}

}  // namespace osc
