// Logarithm and exponential built from +, -, *, / and exact scaling by powers
// of two only, so that the generated records come out bit for bit the same on
// every machine and with every C library (the library's log and exp may differ
// in the last bit from one implementation to another). Accurate to a few units
// in the last place, which is all the generator needs.
#pragma once

#include <cmath>

namespace osc::gen {

// ln 2 split in two (Cody and Waite): the high part has enough trailing zero
// bits that k * kLn2Hi is exact for any exponent k of a double.
inline constexpr double kLn2Hi = 6.93147180369123816490e-01;
inline constexpr double kLn2Lo = 1.90821492927058770002e-10;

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
  return e * kLn2Hi + (e * kLn2Lo + 2.0 * y * sum);
}

// e^x for finite x of moderate size (|x| < 700).
inline double DetExp(double x) {
  const double k = std::floor(x / (kLn2Hi + kLn2Lo) + 0.5);  // floor is exact
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;            // |r| <= 0.35
  double sum = 1.0;
  for (int n = 20; n >= 1; --n) sum = 1.0 + sum * r / n;
  return std::ldexp(sum, static_cast<int>(k));  // exact scaling by 2^k
}

}  // namespace osc::gen
