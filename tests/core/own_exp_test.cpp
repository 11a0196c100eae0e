// The program's own exponential: accuracy against a long-double reference,
// its special arguments, and the same bits in every vector width.
#include "model/own_exp.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>

namespace osc {
namespace {

typedef double V2 [[gnu::vector_size(16)]];
typedef double V4 [[gnu::vector_size(32)]];
typedef double V8 [[gnu::vector_size(64)]];

// Distance of y from the exact value `ref`, in units of the last place of the
// double nearest ref (the subnormal spacing below DBL_MIN).
double UlpError(double y, long double ref) {
  const double r = static_cast<double>(ref);
  double ulp = std::nextafter(std::fabs(r), HUGE_VAL) - std::fabs(r);
  if (std::fabs(r) < DBL_MIN) ulp = std::numeric_limits<double>::denorm_min();
  return static_cast<double>(std::fabs(static_cast<long double>(y) - ref) / ulp);
}

struct Accuracy {
  double maxUlp = 0;
  double worstX = 0;
  long differ = 0;  // arguments whose result is not the nearest double
  long count = 0;
};

Accuracy Measure(double lo, double hi, long count, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> dist(lo, hi);
  Accuracy a;
  for (long i = 0; i < count; ++i) {
    const double x = dist(gen);
    const double y = OwnExp(x);
    const long double ref = std::exp(static_cast<long double>(x));
    const double u = UlpError(y, ref);
    if (u > a.maxUlp) a.maxUlp = u, a.worstX = x;
    if (y != static_cast<double>(ref)) ++a.differ;
    ++a.count;
  }
  return a;
}

// The model takes exponentials of the energy (pinching), of z^2 / width
// (pinching, always <= 0) and of +-RSF Fp z (saturation); the elastic
// spectra of -zeta omega h. Together: the whole finite range.
TEST(OwnExp, WithinOneUlpOfTheExactValueOverTheWholeRange) {
  struct Range {
    double lo, hi;
  };
  const Range ranges[] = {
      {-1.0, 1.0},       // near 1, where relative errors show most
      {-40.0, 40.0},     // the model's usual arguments
      {-745.2, -700.0},  // subnormal results and underflow
      {700.0, 709.78},   // near overflow
      {-745.2, 709.78},  // everything
  };
  long total = 0, differ = 0;
  for (const Range& r : ranges) {
    const Accuracy a = Measure(r.lo, r.hi, 1'000'000, 17);
    SCOPED_TRACE(testing::Message() << "[" << r.lo << ", " << r.hi << "]: max " << a.maxUlp
                                    << " ulp at x = " << a.worstX);
    EXPECT_LT(a.maxUlp, 1.0);
    total += a.count;
    differ += a.differ;
  }
  // At most one ulp from the exact value means at most one ulp from the
  // nearest double; with one rounding of a unit's size (the last addition)
  // nearly every result is the nearest double itself: those that are not lie
  // within a few hundredths of an ulp of a midpoint, or in the subnormal
  // range, rounded twice.
  const double share = static_cast<double>(differ) / static_cast<double>(total);
  RecordProperty("share_not_nearest", testing::PrintToString(share));
  EXPECT_LT(share, 0.01);
}

// The table entries against the long-double exp2 (64-bit significand, good
// to about 2^-63): T_hi must be the double nearest 2^(j/128) and T_hi + T_lo
// must carry it to long-double precision. A value within the long double's
// own error of a midpoint between two doubles would leave T_hi undecided:
// none of the 128 is.
TEST(OwnExp, TableHoldsTheNearestDoublesOfThePowersOfTwo) {
  const long double tol = std::ldexp(1.0L, -61);
  for (int j = 0; j < 128; ++j) {
    SCOPED_TRACE(j);
    const long double exact = std::exp2(static_cast<long double>(j) / 128);
    const double hi = own_exp_detail::kPow2Table[2 * j];
    const double lo = own_exp_detail::kPow2Table[2 * j + 1];
    const long double ulp = std::nextafter(hi, 2.0) - hi;
    const long double fromMid = std::fabs(std::fabs(exact - hi) - ulp / 2);
    ASSERT_GT(fromMid, tol * exact) << "too close to a midpoint to decide";
    EXPECT_LT(std::fabs(exact - hi), ulp / 2) << "T_hi is not the nearest double";
    EXPECT_LE(std::fabs(static_cast<long double>(hi) + lo - exact), tol * exact);
    EXPECT_LE(std::fabs(lo), ulp / 2);
  }
}

TEST(OwnExp, SpecialArguments) {
  const double inf = std::numeric_limits<double>::infinity();
  const double minSub = std::numeric_limits<double>::denorm_min();
  // `exact`: the result must be this double; otherwise within one ulp of
  // the exact value, the table giving the nearest double for reference.
  struct Case {
    double x;
    double expected;
    bool exact;
    const char* why;
  };
  const Case cases[] = {
      {0.0, 1.0, true, "exp(0) = 1"},
      {-0.0, 1.0, true, "exp(-0) = 1"},
      {minSub, 1.0, true, "a subnormal argument rounds to 1"},
      {-minSub, 1.0, true, "a negative subnormal argument rounds to 1"},
      {1e-300, 1.0, true, "a tiny argument rounds to 1"},
      {1.0, 2.7182818284590451, false, "e"},
      {709.78, 1.7928227943945155e308, false, "just below overflow"},
      {7.09782712893383973096e+02, 1.7976931348622732e308, false, "the largest finite results"},
      {709.79, inf, true, "overflow to +inf"},
      {1000.0, inf, true, "far beyond overflow"},
      {inf, inf, true, "exp(+inf) = +inf"},
      {-708.0, 3.3075530036384078e-308, false, "smallest normal results"},
      {-740.0, 4.1995579896505956e-322, true, "a subnormal result"},
      {-745.13321910194111, minSub, true, "rounds up to the smallest subnormal"},
      {-745.13321910194122, 0.0, true, "rounds down to zero"},
      {-746.0, 0.0, true, "underflow to 0"},
      {-1e300, 0.0, true, "far beyond underflow"},
      {-inf, 0.0, true, "exp(-inf) = 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const double y = OwnExp(c.x);
    if (c.exact) {
      EXPECT_EQ(y, c.expected) << c.x;
    } else {
      EXPECT_LE(std::fabs(y - c.expected), std::nextafter(c.expected, HUGE_VAL) - c.expected)
          << c.x;
      EXPECT_LT(UlpError(y, std::exp(static_cast<long double>(c.x))), 1.0) << c.x;
    }
    EXPECT_FALSE(std::signbit(y)) << c.x;
  }
  EXPECT_TRUE(std::isnan(OwnExp(std::numeric_limits<double>::quiet_NaN())));
}

// Every lane of a 2-, 4- or 8-lane call gives the scalar call's bits, also
// when the other lanes of the vector hold NaN, infinities or zeros; so does
// OwnExpMostlyModerate, whose vectors take the short path only when every
// lane is inside |x| < 707 (most of these vectors: the arguments span
// [-750, 712]).
TEST(OwnExp, SameBitsInEveryVectorWidth) {
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> dist(-750.0, 712.0);
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                             HUGE_VAL,
                             -HUGE_VAL,
                             0.0,
                             -0.0,
                             709.78,
                             -745.13321910194111,
                             1e-310};
  long mismatches = 0;
  for (int i = 0; i < 200'000; ++i) {
    V8 x;
    for (int l = 0; l < 8; ++l) {
      x[l] = (i % 7 == 0 && l % 3 == 0) ? specials[(i + l) % 8] : dist(gen);
    }
    const V8 y8 = OwnExp(x);
    const V4 y4a = OwnExp(V4{x[0], x[1], x[2], x[3]});
    const V4 y4b = OwnExp(V4{x[4], x[5], x[6], x[7]});
    const V2 y2 = OwnExp(V2{x[6], x[7]});
    const V8 m8 = OwnExpMostlyModerate(x);
    const V4 m4 = OwnExpMostlyModerate(V4{x[0], x[1], x[2], x[3]});
    const V2 m2 = OwnExpMostlyModerate(V2{x[6], x[7]});
    for (int l = 0; l < 8; ++l) {
      const double s = OwnExp(x[l]);
      const auto same = [&](double v) {
        return std::bit_cast<std::uint64_t>(v) == std::bit_cast<std::uint64_t>(s) ||
               (std::isnan(v) && std::isnan(s));
      };
      if (!same(y8[l]) || !same(l < 4 ? y4a[l] : y4b[l - 4]) || (l >= 6 && !same(y2[l - 6])))
        ++mismatches;
      if (!same(m8[l]) || (l < 4 && !same(m4[l])) || (l >= 6 && !same(m2[l - 6]))) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// OwnExpPair(x) shares one reduction between exp(x) and exp(-x); each half
// must be the single call's bits, on both sides of the bound where the call
// stops taking its shortcut (|x| < 707) and in the special ranges; in 2-, 4-
// and 8-lane vectors too, whose lanes take the shortcut only all together.
TEST(OwnExp, PairGivesTheSingleCallsBits) {
  const auto sameBits = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double edges[] = {0.0,
                          -0.0,
                          1e-310,
                          1.0,
                          0.5 * 0.69314718055994530942 / 128,  // |r| at its largest: n ties
                          1.5 * 0.69314718055994530942 / 128,
                          706.99999999999989,
                          707.0,
                          707.00000000000011,
                          708.0,
                          709.78,
                          7.09782712893383973096e+02,
                          745.13321910194111,
                          746.0,
                          1e300,
                          inf,
                          std::numeric_limits<double>::quiet_NaN()};
  long mismatches = 0;
  const auto check = [&](double x) {
    const ExpPair<double> p = OwnExpPair(x);
    if (!sameBits(p.plus, OwnExp(x)) || !sameBits(p.minus, OwnExp(-x))) ++mismatches;
  };
  for (double x : edges) {
    check(x);
    check(-x);
  }
  std::mt19937_64 gen(23);
  struct Range {
    double lo, hi;
  };
  for (const Range r : {Range{-1.0, 1.0}, Range{-40.0, 40.0}, Range{-750.0, 750.0}}) {
    std::uniform_real_distribution<double> dist(r.lo, r.hi);
    for (int i = 0; i < 1'000'000; ++i) check(dist(gen));
  }
  EXPECT_EQ(mismatches, 0);

  long laneMismatches = 0;
  std::uniform_real_distribution<double> wide(-750.0, 750.0), usual(-40.0, 40.0);
  for (int i = 0; i < 100'000; ++i) {
    V8 x;
    for (int l = 0; l < 8; ++l) {
      x[l] = (i % 5 == 0 && l == i % 8) ? edges[(i / 5) % std::size(edges)]
                                        : (i % 2 ? usual(gen) : wide(gen));
    }
    const ExpPair<V8> p8 = OwnExpPair(x);
    const ExpPair<V4> p4 = OwnExpPair(V4{x[4], x[5], x[6], x[7]});
    const ExpPair<V2> p2 = OwnExpPair(V2{x[2], x[3]});
    for (int l = 0; l < 8; ++l) {
      const double plus = OwnExp(x[l]), minus = OwnExp(-x[l]);
      bool same = sameBits(p8.plus[l], plus) && sameBits(p8.minus[l], minus);
      if (l >= 4) same = same && sameBits(p4.plus[l - 4], plus) && sameBits(p4.minus[l - 4], minus);
      if (l == 2 || l == 3)
        same = same && sameBits(p2.plus[l - 2], plus) && sameBits(p2.minus[l - 2], minus);
      if (!same) ++laneMismatches;
    }
  }
  EXPECT_EQ(laneMismatches, 0);
}

}  // namespace
}  // namespace osc
