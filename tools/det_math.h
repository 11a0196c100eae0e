// Logarithm and exponential built from +, -, *, / and exact scaling by powers
// of two only, so that the generated records come out bit for bit the same on
// every machine and with every C library (the library's log and exp may differ
// in the last bit from one implementation to another). Accurate to a few units
// in the last place, which is all the generator needs.
#pragma once

#include <cmath>

namespace osc::gen {

inline constexpr double kLn2 = 0.6931471805599453;  // nearest double to ln 2

// Natural logarithm of a positive, finite x.
inline double DetLog(double x) {
  int e = 0;
  double m = std::frexp(x, &e);  // x = m * 2^e, m in [0.5, 1): exact
  if (m < 0.7071067811865476) {
    m *= 2.0;  // exact
    --e;
  }
  // ln m = 2 atanh(y), y = (m - 1) / (m + 1), |y| <= 0.1716.
  const double y = (m - 1.0) / (m + 1.0);
  const double y2 = y * y;
  double sum = 0.0;
  for (int k = 14; k >= 0; --k) sum = sum * y2 + 1.0 / (2 * k + 1);
  return e * kLn2 + 2.0 * y * sum;
}

// e^x for finite x of moderate size (|x| < 700).
inline double DetExp(double x) {
  const double k = std::floor(x / kLn2 + 0.5);  // floor is exact
  const double r = x - k * kLn2;                // |r| <= 0.35
  double sum = 1.0;
  for (int n = 20; n >= 1; --n) sum = 1.0 + sum * r / n;
  return std::ldexp(sum, static_cast<int>(k));  // exact scaling by 2^k
}

}  // namespace osc::gen
