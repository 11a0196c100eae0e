// The exponential used by every formula of the program, written once for a
// scalar double and for GCC vectors of doubles (2, 4 or 8 lanes). Each lane
// goes through the same IEEE operations in the same order, so a lane of a
// vector gives the same bits as the scalar call, on any machine, whatever
// its C library.
//
// Method: x = k ln2 + r with k = nearest integer to x / ln2 and
// |r| <= ln2 / 2 (Cody-Waite: ln2 split in a head with 32 trailing zero bits,
// so k ln2hi is exact, and a tail). On that interval
//   exp(r) = 1 + 2r / (2 - R(r)),  R(r) = r - r^2 P(r^2),
// with P a degree-5 polynomial in r^2 (a minimax fit of the remainder whose
// error is below 2^-59). Writing exp(r) = 1 + r + r c / (2 - c) with c = r - r^2 P
// keeps the rounding error below one unit in the last place. The result is
// scaled by 2^k as 2^(k/2) x 2^(k - k/2): both factors are normal numbers,
// the first product is exact, so the subnormal range is rounded only once.
// Below -745.14 the result is 0, above 709.78 +inf, a NaN stays a NaN.
#pragma once

#include <bit>
#include <cstdint>

namespace osc {

namespace own_exp_detail {

// The integer type of the same width as the lane type: int64_t for double,
// a vector of int64_t for a vector of doubles.
template <class V>
struct IntLanes;
template <>
struct IntLanes<double> {
  using type = std::int64_t;
};
template <class V>
requires requires(V v) { v[0]; }
struct IntLanes<V> {
  using type [[gnu::vector_size(sizeof(V))]] = std::int64_t;
};

template <class V>
using IntOf = typename IntLanes<V>::type;

// a where the condition holds, b elsewhere: both sides are computed, so a
// NaN or an infinity on the unused side never reaches the result.
template <class V, class C>
[[gnu::always_inline]] inline V Select(C cond, V a, V b) {
  return cond ? a : b;
}

}  // namespace own_exp_detail

template <class V>
[[gnu::always_inline]] inline V OwnExp(V x) {
  using I = own_exp_detail::IntOf<V>;
  using own_exp_detail::Select;
  constexpr double kOverflow = 7.09782712893383973096e+02;    // above: exp(x) > DBL_MAX
  constexpr double kUnderflow = -7.45133219101941108420e+02;  // below: exp(x) < 2^-1075
  constexpr double kInvLn2 = 1.44269504088896338700e+00;
  constexpr double kLn2Hi = 6.93147180369123816490e-01;  // 32 trailing zero bits
  constexpr double kLn2Lo = 1.90821492927058770002e-10;
  constexpr double kShift = 0x1.8p52;  // adding it rounds to an integer
  constexpr double P1 = 1.66666666666666019037e-01;
  constexpr double P2 = -2.77777777770155933842e-03;
  constexpr double P3 = 6.61375632143793436117e-05;
  constexpr double P4 = -1.65339022054652515390e-06;
  constexpr double P5 = 4.13813679705723846039e-08;

  const V one = V{} + 1.0;  // 1 in every lane
  const auto isNan = x != x;
  const auto over = x > kOverflow;
  const auto under = x < kUnderflow;
  // Work on an argument clamped to the finite range so the integer k stays
  // small; the three special cases are selected at the end.
  V xc = Select(over, one * kOverflow, x);
  xc = Select(under, one * -746.0, xc);
  xc = Select(isNan, one * 0.0, xc);

  const V kd = xc * kInvLn2 + kShift;
  const V n = kd - kShift;
  const I k = std::bit_cast<I>(kd) - std::bit_cast<std::int64_t>(kShift);

  const V hi = xc - n * kLn2Hi;
  const V lo = n * kLn2Lo;
  const V r = hi - lo;
  const V t = r * r;
  const V c = r - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
  const V y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);

  const I k1 = k >> 1;
  const I k2 = k - k1;
  const V s1 = std::bit_cast<V>((k1 + 1023) << 52);
  const V s2 = std::bit_cast<V>((k2 + 1023) << 52);
  V e = (y * s1) * s2;

  e = Select(over, one * __builtin_inf(), e);
  e = Select(under, one * 0.0, e);
  e = Select(isNan, x, e);
  return e;
}

}  // namespace osc
