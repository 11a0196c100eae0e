// Statistics of one quantity over the records of a suite.
#pragma once

#include <cstddef>
#include <span>

namespace osc {

struct SuiteStats {
  std::size_t n = 0;
  double mean;     // arithmetic mean
  double stdDev;   // sample standard deviation (n - 1); 0 when n = 1
  double median;   // lognormal median exp(mean of ln x)
  double sigmaLn;  // sample standard deviation of ln x (n - 1); 0 when n = 1
  double p16;      // exp(mean ln x - sigmaLn)
  double p84;      // exp(mean ln x + sigmaLn)
};

// Statistics of `values`. When any value is <= 0 (or NaN) the logarithm is
// undefined: median, sigmaLn, p16 and p84 are then NaN. With no values every
// statistic is NaN and n is 0.
SuiteStats ComputeSuiteStats(std::span<const double> values);

}  // namespace osc
