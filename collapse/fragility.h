// The lognormal collapse fragility of a suite from its records' collapse
// capacities: P(collapse | IM) = Phi((ln IM - ln median) / beta).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace osc {

struct FragilityFit {
  double median = 0;   // g
  double beta = 0;     // standard deviation of ln IM_c
  std::string method;  // "moments" or "mle-censored"
};

// Without censored records (method of moments): median = exp(mean ln c),
// beta = the sample standard deviation of ln c (divisor n - 1).
// With censored records (records that did not collapse up to censoredAt[j]),
// the maximum of the log-likelihood
//   L(m, b) = sum_i ln[phi((ln c_i - ln m) / b) / b]
//           + sum_j ln[1 - Phi((ln s_j - ln m) / b)]
// (each capacity an observed value of ln IM_c, each censored record known
// only to lie above ln s_j). Newton's method in (a, r) = (ln m / b, 1 / b),
// where L is concave, with the step halved until L rises.
// Absent when there are fewer than two distinct capacities.
std::optional<FragilityFit> FitFragility(const std::vector<double>& capacities,
                                         const std::vector<double>& censoredAt);

// Phi((ln im - ln median) / beta); 0 for im <= 0.
double CollapseProbability(const FragilityFit& fit, double im);

// The standard normal distribution function.
double StandardNormalCdf(double z);

// `points` IMs k x top / points (k = 0 .. points) with P(collapse | IM),
// top = median x exp(3 beta), raised to the largest of `alsoCover`.
std::vector<std::pair<double, double>> FragilityGrid(const FragilityFit& fit,
                                                     const std::vector<double>& alsoCover,
                                                     int points = 100);

}  // namespace osc
