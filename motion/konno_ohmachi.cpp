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

namespace {

void CheckBandwidth(double b) {
  if (!(b > 0) || !std::isfinite(b))
    throw Error(Error::Kind::Input,
                "--smooth: the bandwidth b " + FormatNumber(b) + " must be above 0");
}

// b log10(f), its sine and cosine, for each frequency above 0.
struct LogAxis {
  std::vector<double> lg, sn, cs;
  void Add(double f, double b) {
    const double l = b * std::log10(f);
    lg.push_back(l);
    sn.push_back(std::sin(l));
    cs.push_back(std::cos(l));
  }
};

// Sum W A / sum W at centre j of `c` over the points of `p`. With
// x = L_k - L_j, sin x = sin L_k cos L_j - cos L_k sin L_j, so the sines are
// taken once per frequency, not once per pair. The difference loses no
// accuracy that matters: its absolute error of about 1e-16 b log10(f_max /
// f_min) is small beside x, which is at least b log10((k + 1) / k) for
// neighbours.
double Smoothed(const LogAxis& p, const std::vector<double>& amp, const LogAxis& c, size_t j) {
  double num = 0.0, den = 0.0;
  for (size_t k = 0; k < p.lg.size(); ++k) {
    const double x = p.lg[k] - c.lg[j];
    double w = 1.0;
    if (std::fabs(x) >= 1e-6) {
      const double r = (p.sn[k] * c.cs[j] - p.cs[k] * c.sn[j]) / x;
      w = (r * r) * (r * r);
    }
    num += w * amp[k];
    den += w;
  }
  return num / den;
}

}  // namespace

std::vector<double> KonnoOhmachiSmooth(const std::vector<double>& frequencyHz,
                                       const std::vector<double>& amplitude, double b) {
  CheckBandwidth(b);
  // Every frequency weighs every other (N^2 / 4 weights for N points).
  LogAxis axis;
  std::vector<double> amp;
  for (size_t k = 0; k < frequencyHz.size(); ++k) {
    if (!(frequencyHz[k] > 0)) continue;
    axis.Add(frequencyHz[k], b);
    amp.push_back(amplitude[k]);
  }
  std::vector<double> out(amplitude.size());
  size_t j = 0;  // index among the positive frequencies
  for (size_t i = 0; i < frequencyHz.size(); ++i) {
    if (!(frequencyHz[i] > 0)) {
      out[i] = amplitude[i];
      continue;
    }
    out[i] = Smoothed(axis, amp, axis, j++);
  }
  return out;
}

std::vector<double> KonnoOhmachiSmoothAt(const std::vector<double>& frequencyHz,
                                         const std::vector<double>& amplitude, double b,
                                         const std::vector<double>& centresHz) {
  CheckBandwidth(b);
  LogAxis axis, centres;
  std::vector<double> amp;
  for (size_t k = 0; k < frequencyHz.size(); ++k) {
    if (!(frequencyHz[k] > 0)) continue;
    axis.Add(frequencyHz[k], b);
    amp.push_back(amplitude[k]);
  }
  for (double fc : centresHz) centres.Add(fc, b);
  std::vector<double> out(centresHz.size());
  for (size_t j = 0; j < centresHz.size(); ++j) out[j] = Smoothed(axis, amp, centres, j);
  return out;
}

}  // namespace osc
