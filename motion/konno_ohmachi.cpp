#include "motion/konno_ohmachi.h"

#include <cmath>

#include "model/error.h"
#include "model/number_text.h"

namespace osc {

double KonnoOhmachiWeight(double f, double fc, double b) {
  const double x = b * std::log10(f / fc);
  if (std::fabs(x) < 1e-6) return 1.0;  // sin x / x = 1 - x^2/6: 1 to round-off
  const double r = std::sin(x) / x;
  const double r2 = r * r;
  return r2 * r2;
}

std::vector<double> KonnoOhmachiSmooth(const std::vector<double>& frequencyHz,
                                       const std::vector<double>& amplitude, double b) {
  if (!(b > 0) || !std::isfinite(b))
    throw Error(Error::Kind::Input,
                "--smooth: the bandwidth b " + FormatNumber(b) + " must be above 0");
  std::vector<double> out(amplitude.size());
  for (size_t j = 0; j < frequencyHz.size(); ++j) {
    const double fc = frequencyHz[j];
    if (!(fc > 0)) {
      out[j] = amplitude[j];
      continue;
    }
    double num = 0.0, den = 0.0;
    for (size_t k = 0; k < frequencyHz.size(); ++k) {
      if (!(frequencyHz[k] > 0)) continue;
      const double w = KonnoOhmachiWeight(frequencyHz[k], fc, b);
      num += w * amplitude[k];
      den += w;
    }
    out[j] = num / den;
  }
  return out;
}

}  // namespace osc
