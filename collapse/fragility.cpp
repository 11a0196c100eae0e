#include "collapse/fragility.h"

#include <algorithm>
#include <cmath>

#include "model/own_exp.h"

namespace osc {

namespace {

constexpr double kSqrt2 = 1.41421356237309504880;
constexpr double kLnSqrt2Pi = 0.91893853320467274178;  // ln sqrt(2 pi)

// ln(1 - Phi(z)) and the inverse Mills ratio phi(z) / (1 - Phi(z)). Far in
// the upper tail (z > 30, where erfc underflows) the asymptotic series
// 1 - Phi(z) = phi(z) / z (1 - 1/z^2 + 3/z^4 - ...).
struct Tail {
  double lnQ, lambda;
};
Tail UpperTail(double z) {
  if (z > 30.0) {
    const double s = 1.0 - 1.0 / (z * z) + 3.0 / (z * z * z * z);
    return {-0.5 * z * z - kLnSqrt2Pi - std::log(z) + std::log(s), z / s};
  }
  const double q = 0.5 * std::erfc(z / kSqrt2);
  const double phi = OwnExp(-0.5 * z * z - kLnSqrt2Pi);
  return {std::log(q), phi / q};
}

struct LnStats {
  double mean = 0, sd = 0;
};
LnStats Moments(const std::vector<double>& x) {
  LnStats s;
  for (double v : x) s.mean += v;
  s.mean /= static_cast<double>(x.size());
  double ss = 0;
  for (double v : x) ss += (v - s.mean) * (v - s.mean);
  s.sd = std::sqrt(ss / static_cast<double>(x.size() - 1));
  return s;
}

// The log-likelihood in (a, r) with its gradient and Hessian; observed x_i
// contribute ln r - (r x_i - a)^2 / 2 (the constant -ln sqrt(2 pi) and the
// Jacobian -x_i left out), censored y_j contribute ln Q(r y_j - a).
struct Local {
  double ll = 0, ga = 0, gr = 0, haa = 0, har = 0, hrr = 0;
};
Local Evaluate(const std::vector<double>& x, const std::vector<double>& y, double a, double r) {
  Local L;
  for (double xi : x) {
    const double e = r * xi - a;
    L.ll += std::log(r) - 0.5 * e * e;
    L.ga += e;
    L.gr += 1.0 / r - e * xi;
    L.haa -= 1.0;
    L.har += xi;
    L.hrr -= 1.0 / (r * r) + xi * xi;
  }
  for (double yj : y) {
    const double z = r * yj - a;
    const Tail t = UpperTail(z);
    // d lnQ / dz = -lambda, d^2 lnQ / dz^2 = -lambda (lambda - z); dz/da = -1,
    // dz/dr = y.
    const double h = -t.lambda * (t.lambda - z);
    L.ll += t.lnQ;
    L.ga += t.lambda;
    L.gr -= t.lambda * yj;
    L.haa += h;
    L.har -= h * yj;
    L.hrr += h * yj * yj;
  }
  return L;
}

}  // namespace

double StandardNormalCdf(double z) { return 0.5 * std::erfc(-z / kSqrt2); }

std::optional<FragilityFit> FitFragility(const std::vector<double>& capacities,
                                         const std::vector<double>& censoredAt) {
  std::vector<double> x, y;
  for (double c : capacities) x.push_back(std::log(c));
  for (double s : censoredAt) y.push_back(std::log(s));
  if (x.size() < 2) return std::nullopt;
  const LnStats m = Moments(x);
  if (!(m.sd > 0.0)) return std::nullopt;
  FragilityFit fit;
  if (y.empty()) {
    fit.median = OwnExp(m.mean);
    fit.beta = m.sd;
    fit.method = "moments";
    return fit;
  }
  double r = 1.0 / m.sd, a = m.mean * r;
  Local L = Evaluate(x, y, a, r);
  for (int it = 0; it < 200; ++it) {
    const double det = L.haa * L.hrr - L.har * L.har;
    if (!(det > 0.0)) break;  // concave: det > 0 with negative diagonal
    // Newton step -H^-1 g.
    const double da = -(L.hrr * L.ga - L.har * L.gr) / det;
    const double dr = -(L.haa * L.gr - L.har * L.ga) / det;
    double t = 1.0;
    bool moved = false;
    for (int half = 0; half < 60; ++half, t *= 0.5) {
      const double an = a + t * da, rn = r + t * dr;
      if (!(rn > 0.0)) continue;
      const Local Ln = Evaluate(x, y, an, rn);
      if (Ln.ll >= L.ll) {
        a = an;
        r = rn;
        L = Ln;
        moved = true;
        break;
      }
    }
    if (!moved ||
        (std::fabs(t * da) <= 1e-13 * (1.0 + std::fabs(a)) && std::fabs(t * dr) <= 1e-13 * r))
      break;
  }
  fit.median = OwnExp(a / r);
  fit.beta = 1.0 / r;
  fit.method = "mle-censored";
  return fit;
}

double CollapseProbability(const FragilityFit& fit, double im) {
  if (!(im > 0.0)) return 0.0;
  return StandardNormalCdf((std::log(im) - std::log(fit.median)) / fit.beta);
}

std::vector<std::pair<double, double>> FragilityGrid(const FragilityFit& fit,
                                                     const std::vector<double>& alsoCover,
                                                     int points) {
  double top = fit.median * OwnExp(3.0 * fit.beta);
  for (double v : alsoCover) top = std::max(top, v);
  std::vector<std::pair<double, double>> grid;
  for (int k = 0; k <= points; ++k) {
    const double im = top * static_cast<double>(k) / static_cast<double>(points);
    grid.emplace_back(im, CollapseProbability(fit, im));
  }
  return grid;
}

}  // namespace osc
