#include "motion/baseline.h"

#include <cmath>
#include <string>

#include "model/error.h"
#include "motion/integration.h"

namespace osc {

namespace {

// Solves the small symmetric system A x = b by Gaussian elimination with
// partial pivoting (at most 4 unknowns).
std::vector<double> Solve(std::vector<std::vector<double>> a, std::vector<double> b) {
  const size_t n = b.size();
  for (size_t c = 0; c < n; ++c) {
    size_t p = c;
    for (size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    std::swap(a[p], a[c]);
    std::swap(b[p], b[c]);
    for (size_t r = c + 1; r < n; ++r) {
      const double f = a[r][c] / a[c][c];
      for (size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> x(n);
  for (size_t c = n; c-- > 0;) {
    double s = b[c];
    for (size_t k = c + 1; k < n; ++k) s -= a[c][k] * x[k];
    x[c] = s / a[c][c];
  }
  return x;
}

}  // namespace

std::vector<double> FitPolynomial(const std::vector<double>& t, const std::vector<double>& y,
                                  int order) {
  // Normal equations in the scaled time s = (t - t0) / L, s in [0, 1], which
  // keeps them well conditioned up to order 3; the coefficients are scaled
  // back to powers of (t - t0) at the end.
  const size_t m = static_cast<size_t>(order) + 1;
  const double t0 = t.front();
  const double len = t.back() - t0;
  std::vector<std::vector<double>> a(m, std::vector<double>(m, 0.0));
  std::vector<double> b(m, 0.0);
  std::vector<double> pw(2 * m - 1);
  for (size_t i = 0; i < t.size(); ++i) {
    const double s = (t[i] - t0) / len;
    pw[0] = 1.0;
    for (size_t k = 1; k < pw.size(); ++k) pw[k] = pw[k - 1] * s;
    for (size_t r = 0; r < m; ++r) {
      for (size_t c = 0; c < m; ++c) a[r][c] += pw[r + c];
      b[r] += pw[r] * y[i];
    }
  }
  std::vector<double> coef = Solve(a, b);
  double scale = 1.0;
  for (size_t k = 0; k < m; ++k) {
    coef[k] /= scale;
    scale *= len;
  }
  return coef;
}

void RemoveBaseline(RawRecord& rec, int order, BaselineFit fit) {
  const int lowest = fit == BaselineFit::Velocity ? 1 : 0;
  if (order < lowest || order > 3)
    throw Error(Error::Kind::Input,
                "--baseline: the order must be " + std::to_string(lowest) +
                    " to 3 for a fit to the " +
                    (fit == BaselineFit::Velocity ? "velocity" : "acceleration") + ", not " +
                    std::to_string(order));
  if (rec.time.size() < static_cast<size_t>(order) + 1)
    throw Error(Error::Kind::Input, "--baseline " + std::to_string(order) + ": the record's " +
                                        std::to_string(rec.time.size()) +
                                        " points cannot determine a polynomial of that order");
  const double t0 = rec.time.front();
  if (fit == BaselineFit::Acceleration) {
    const std::vector<double> c = FitPolynomial(rec.time, rec.acc, order);
    for (size_t i = 0; i < rec.acc.size(); ++i) {
      const double s = rec.time[i] - t0;
      double p = 0.0;
      for (size_t k = c.size(); k-- > 0;) p = p * s + c[k];
      rec.acc[i] -= p;
    }
    return;
  }
  const std::vector<double> c = FitPolynomial(rec.time, Integrate(rec).vel, order);
  for (size_t i = 0; i < rec.acc.size(); ++i) {
    // The derivative of sum c_k s^k is sum k c_k s^(k-1).
    const double s = rec.time[i] - t0;
    double p = 0.0;
    for (size_t k = c.size(); k-- > 1;) p = p * s + static_cast<double>(k) * c[k];
    rec.acc[i] -= p;
  }
}

}  // namespace osc
