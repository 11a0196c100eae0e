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
  // Every frequency weighs every other (N^2 / 4 weights for N points). With
  // L_k = b log10(f_k), x = L_k - L_j and sin x = sin L_k cos L_j - cos L_k
  // sin L_j, so the sines are taken once per frequency, not once per pair.
  // The difference loses no accuracy that matters: its absolute error of
  // about 1e-16 b log10(f_max / f_min) is small beside x, which is at least
  // b log10((k + 1) / k) for neighbours.
  std::vector<double> lg, sn, cs, amp;
  for (size_t k = 0; k < frequencyHz.size(); ++k) {
    if (!(frequencyHz[k] > 0)) continue;
    const double l = b * std::log10(frequencyHz[k]);
    lg.push_back(l);
    sn.push_back(std::sin(l));
    cs.push_back(std::cos(l));
    amp.push_back(amplitude[k]);
  }
  std::vector<double> out(amplitude.size());
  size_t j = 0;  // index among the positive frequencies
  for (size_t i = 0; i < frequencyHz.size(); ++i) {
    if (!(frequencyHz[i] > 0)) {
      out[i] = amplitude[i];
      continue;
    }
    double num = 0.0, den = 0.0;
    for (size_t k = 0; k < lg.size(); ++k) {
      const double x = lg[k] - lg[j];
      double w = 1.0;
      if (std::fabs(x) >= 1e-6) {
        const double r = (sn[k] * cs[j] - cs[k] * sn[j]) / x;
        w = (r * r) * (r * r);
      }
      num += w * amp[k];
      den += w;
    }
    out[i] = num / den;
    ++j;
  }
  return out;
}

}  // namespace osc
