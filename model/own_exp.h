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
// the first product is exact, so the subnormal range is rounded only once
// (for |x| < 708 one factor 2^k gives the same bits).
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

// The steps shared by every form of the call. With x = n ln2 + r:
// Reduce gives n (as a double and as the integer k), hi and lo (r = hi - lo)
// and t = r^2 times the polynomial; Rational gives exp(r) from them.
template <class V>
struct Reduced {
  V hi, lo, r, tP;
  IntOf<V> k;
};

template <class V>
[[gnu::always_inline]] inline Reduced<V> Reduce(V xc) {
  constexpr double kInvLn2 = 1.44269504088896338700e+00;
  constexpr double kLn2Hi = 6.93147180369123816490e-01;  // 32 trailing zero bits
  constexpr double kLn2Lo = 1.90821492927058770002e-10;
  constexpr double kShift = 0x1.8p52;  // adding it rounds to an integer
  constexpr double P1 = 1.66666666666666019037e-01;
  constexpr double P2 = -2.77777777770155933842e-03;
  constexpr double P3 = 6.61375632143793436117e-05;
  constexpr double P4 = -1.65339022054652515390e-06;
  constexpr double P5 = 4.13813679705723846039e-08;
  Reduced<V> d;
  const V kd = xc * kInvLn2 + kShift;
  const V n = kd - kShift;
  d.k = std::bit_cast<IntOf<V>>(kd) - std::bit_cast<std::int64_t>(kShift);
  d.hi = xc - n * kLn2Hi;
  d.lo = n * kLn2Lo;
  d.r = d.hi - d.lo;
  const V t = d.r * d.r;
  d.tP = t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
  return d;
}

// exp(r) = 1 - ((lo - r c / (2 - c)) - hi) with c = r - t P.
template <class V>
[[gnu::always_inline]] inline V Rational(V hi, V lo, V r, V c) {
  return 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
}

// Inside this bound k lies in [-1021, 1021]: y 2^k is a normal number, so
// the product is exact and one multiplication by 2^k gives the same bits as
// the two-factor scaling the full range needs.
inline constexpr double kDirectBound = 708.0;

[[gnu::always_inline]] inline double TimesPow2(double y, std::int64_t k) {
  return y * std::bit_cast<double>((k + 1023) << 52);
}

}  // namespace own_exp_detail

template <class V>
[[gnu::always_inline]] inline V OwnExp(V x) {
  using I = own_exp_detail::IntOf<V>;
  using namespace own_exp_detail;
  constexpr double kOverflow = 7.09782712893383973096e+02;    // above: exp(x) > DBL_MAX
  constexpr double kUnderflow = -7.45133219101941108420e+02;  // below: exp(x) < 2^-1075

  if constexpr (sizeof(V) == sizeof(double)) {
    // A scalar argument of moderate size skips the special cases: the same
    // operations on the same values, without the selects.
    if (x < kDirectBound && x > -kDirectBound) {
      const Reduced<V> d = Reduce(x);
      return TimesPow2(Rational(d.hi, d.lo, d.r, d.r - d.tP), d.k);
    }
  }

  const V one = V{} + 1.0;  // 1 in every lane
  const auto isNan = x != x;
  const auto over = x > kOverflow;
  const auto under = x < kUnderflow;
  // Work on an argument clamped to the finite range so the integer k stays
  // small; the three special cases are selected at the end.
  V xc = Select(over, one * kOverflow, x);
  xc = Select(under, one * -746.0, xc);
  xc = Select(isNan, one * 0.0, xc);

  const Reduced<V> d = Reduce(xc);
  const V y = Rational(d.hi, d.lo, d.r, d.r - d.tP);

  const I k1 = d.k >> 1;
  const I k2 = d.k - k1;
  const V s1 = std::bit_cast<V>((k1 + 1023) << 52);
  const V s2 = std::bit_cast<V>((k2 + 1023) << 52);
  V e = (y * s1) * s2;

  e = Select(over, one * __builtin_inf(), e);
  e = Select(under, one * 0.0, e);
  e = Select(isNan, x, e);
  return e;
}

// exp(x) and exp(-x), each with OwnExp's bits, from one reduction. The
// reduction is odd in x (round-to-nearest is symmetric, so -x gives -n, -hi,
// -lo, -r and the same t P), so only the last steps are taken twice:
// c = r - t P for x and -(r + t P) for -x.
struct ExpPair {
  double plus, minus;  // exp(x), exp(-x)
};

[[gnu::always_inline]] inline ExpPair OwnExpPair(double x) {
  using namespace own_exp_detail;
  if (!(x < kDirectBound && x > -kDirectBound)) return {OwnExp(x), OwnExp(-x)};
  const Reduced<double> d = Reduce(x);
  const double c = d.r - d.tP;
  const double cm = -(d.r + d.tP);  // -r - t P, the c of -x
  return {TimesPow2(Rational(d.hi, d.lo, d.r, c), d.k),
          TimesPow2(Rational(-d.hi, -d.lo, -d.r, cm), -d.k)};
}

}  // namespace osc
