// The exponential used by every formula of the program, written once for a
// scalar double and for GCC vectors of doubles (2, 4 or 8 lanes). Each lane
// goes through the same IEEE operations in the same order, so a lane of a
// vector gives the same bits as the scalar call, on any machine, whatever
// its C library.
//
// Method (table-driven): n = 128 k + j is the nearest integer to 128 x / ln2
// and x = n ln2 / 128 + r with |r| <= ln2 / 256 (Cody-Waite: ln2 / 128 split
// in a head with 18 trailing zero bits, so n times it is exact for every n
// of the finite range, and a tail). Then
//   exp(x) = 2^k 2^(j/128) exp(r),
// 2^(j/128) = T_hi + T_lo from a table (T_hi the double nearest 2^(j/128),
// T_lo the double nearest the rest), and exp(r) - 1 = e + o with the even
// part e = r^2 (1/2 + r^2 / 24) and the odd part o = r (1 + r^2 (1/6 +
// r^2 / 120)): the first Taylor term left out, r^6 / 720, is below 2^-60.
// The result y = T_hi + (T_lo + T_hi (e + o)) takes one rounding of a unit's
// size, the last addition; the others act on terms below 2^-8 of it. No
// division and no fused multiply-add. y is scaled by 2^k as 2^(k/2) x
// 2^(k - k/2): both factors are normal numbers, the first product is exact,
// so the subnormal range is rounded only once (for |x| < 707 one factor 2^k
// gives the same bits). Below -745.14 the result is 0, above 709.78 +inf, a
// NaN stays a NaN.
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

// 2^(j/128) for j = 0 .. 127 as T_hi, T_lo pairs: T_hi the double nearest
// the exact value, T_lo the double nearest the difference (computed with
// 80-digit decimal arithmetic; tests/core/own_exp_test.cpp checks them
// against the long-double exp2).
inline constexpr double kPow2Table[256] = {0x1.0000000000000p+0, 0x0.0p+0,
                                           0x1.0163da9fb3335p+0, 0x1.b61299ab8cdb7p-54,
                                           0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56,
                                           0x1.04315e86e7f85p+0, -0x1.0a31c1977c96ep-54,
                                           0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55,
                                           0x1.0706b29ddf6dep+0, -0x1.c91dfe2b13c27p-55,
                                           0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57,
                                           0x1.09e3ecac6f383p+0, 0x1.1487818316136p-54,
                                           0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54,
                                           0x1.0cc922b7247f7p+0, 0x1.01edc16e24f71p-54,
                                           0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59,
                                           0x1.0fb66affed31bp+0, -0x1.b9bedc44ebd7bp-57,
                                           0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54,
                                           0x1.12abdc06c31ccp+0, -0x1.1b514b36ca5c7p-58,
                                           0x1.1429aaea92de0p+0, -0x1.32fbf9af1369ep-54,
                                           0x1.15a98c8a58e51p+0, 0x1.2406ab9eeab0ap-55,
                                           0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55,
                                           0x1.18af9388c8deap+0, -0x1.11023d1970f6cp-54,
                                           0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55,
                                           0x1.1bbe084045cd4p+0, -0x1.95386352ef607p-54,
                                           0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54,
                                           0x1.1ed5022fcd91dp+0, -0x1.1df98027bb78cp-54,
                                           0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55,
                                           0x1.21f49917ddc96p+0, 0x1.2a97e9494a5eep-55,
                                           0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54,
                                           0x1.251ce4fb2a63fp+0, 0x1.ac155bef4f4a4p-55,
                                           0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55,
                                           0x1.284dfe1f56381p+0, -0x1.a4c3a8c3f0d7ep-54,
                                           0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55,
                                           0x1.2b87fd0dad990p+0, -0x1.10adcd6381aa4p-59,
                                           0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54,
                                           0x1.2ecafa93e2f56p+0, 0x1.1ca0f45d52383p-56,
                                           0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55,
                                           0x1.32170fc4cd831p+0, 0x1.a9ce78e18047cp-55,
                                           0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54,
                                           0x1.356c55f929ff1p+0, -0x1.b5cee5c4e4628p-55,
                                           0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54,
                                           0x1.38cae6d05d866p+0, -0x1.e958d3c9904bdp-54,
                                           0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56,
                                           0x1.3c32dc313a8e5p+0, -0x1.efff8375d29c3p-54,
                                           0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55,
                                           0x1.3fa4504ac801cp+0, -0x1.7d023f956f9f3p-54,
                                           0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58,
                                           0x1.431f5d950a897p+0, -0x1.1c7dde35f7999p-55,
                                           0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59,
                                           0x1.46a41ed1d0057p+0, 0x1.c944bd1648a76p-54,
                                           0x1.486a2b5c13cd0p+0, 0x1.3c1a3b69062f0p-56,
                                           0x1.4a32af0d7d3dep+0, 0x1.9cb62f3d1be56p-54,
                                           0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56,
                                           0x1.4dcb299fddd0dp+0, 0x1.8ecdbbc6a7833p-54,
                                           0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54,
                                           0x1.516daa2cf6642p+0, -0x1.f768569bd93efp-55,
                                           0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55,
                                           0x1.551a4ca5d920fp+0, -0x1.d689cefede59bp-55,
                                           0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54,
                                           0x1.58d12d497c7fdp+0, 0x1.295e15b9a1de8p-55,
                                           0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54,
                                           0x1.5c9268a5946b7p+0, 0x1.c4b1b816986a2p-60,
                                           0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54,
                                           0x1.605e1b976dc09p+0, -0x1.3e2429b56de47p-54,
                                           0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54,
                                           0x1.6434634ccc320p+0, -0x1.c483c759d8933p-55,
                                           0x1.6623882552225p+0, -0x1.bb60987591c34p-54,
                                           0x1.68155d44ca973p+0, 0x1.038ae44f73e65p-57,
                                           0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54,
                                           0x1.6c012750bdabfp+0, -0x1.2895667ff0b0dp-56,
                                           0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57,
                                           0x1.6ff7df9519484p+0, -0x1.83c0f25860ef6p-55,
                                           0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55,
                                           0x1.73f9a48a58174p+0, -0x1.0a8d96c65d53cp-54,
                                           0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54,
                                           0x1.780694fde5d3fp+0, 0x1.866b80a02162dp-54,
                                           0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55,
                                           0x1.7c1ed0130c132p+0, 0x1.f124cd1164dd6p-54,
                                           0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56,
                                           0x1.80427543e1a12p+0, -0x1.27c86626d972bp-54,
                                           0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54,
                                           0x1.8471a4623c7adp+0, -0x1.8d684a341cdfbp-55,
                                           0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54,
                                           0x1.88ac7d98a6699p+0, 0x1.994c2f37cb53ap-54,
                                           0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54,
                                           0x1.8cf3216b5448cp+0, -0x1.0d55e32e9e3aap-56,
                                           0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55,
                                           0x1.9145b0b91ffc6p+0, -0x1.dd6792e582524p-54,
                                           0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57,
                                           0x1.95a44cbc8520fp+0, -0x1.64b7c96a5f039p-56,
                                           0x1.97d829fde4e50p+0, -0x1.d185b7c1b85d1p-54,
                                           0x1.9a0f170ca07bap+0, -0x1.173bd91cee632p-54,
                                           0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56,
                                           0x1.9e86319e32323p+0, 0x1.824ca78e64c6ep-56,
                                           0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54,
                                           0x1.a309bec4a2d33p+0, 0x1.6305c7ddc36abp-54,
                                           0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54,
                                           0x1.a799e1330b358p+0, 0x1.bcb7ecac563c7p-54,
                                           0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54,
                                           0x1.ac36bbfd3f37ap+0, -0x1.f9234cae76cd0p-55,
                                           0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54,
                                           0x1.b0e07298db666p+0, -0x1.bdef54c80e425p-54,
                                           0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57,
                                           0x1.b59728de5593ap+0, -0x1.c71dfbbba6de3p-54,
                                           0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56,
                                           0x1.ba5b030a1064ap+0, -0x1.efcd30e54292ep-54,
                                           0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55,
                                           0x1.bf2c25bd71e09p+0, -0x1.efdca3f6b9c73p-54,
                                           0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55,
                                           0x1.c40ab5fffd07ap+0, 0x1.b4537e083c60ap-54,
                                           0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54,
                                           0x1.c8f6d9406e7b5p+0, 0x1.1acbc48805c44p-56,
                                           0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56,
                                           0x1.cdf0b555dc3fap+0, -0x1.dd83b53829d72p-55,
                                           0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54,
                                           0x1.d2f87080d89f2p+0, -0x1.d487b719d8578p-54,
                                           0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55,
                                           0x1.d80e316c98398p+0, -0x1.11ec18beddfe8p-54,
                                           0x1.da9e603db3285p+0, 0x1.c2300696db532p-54,
                                           0x1.dd321f301b460p+0, 0x1.2da5778f018c3p-54,
                                           0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54,
                                           0x1.e264614f5a129p+0, -0x1.7b627817a1496p-54,
                                           0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55,
                                           0x1.e7a51fbc74c83p+0, 0x1.2d522ca0c8de2p-54,
                                           0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54,
                                           0x1.ecf482d8e67f1p+0, -0x1.c93f3b411ad8cp-54,
                                           0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6b0p-54,
                                           0x1.f252b376bba97p+0, 0x1.3a1a5bf0d8e43p-54,
                                           0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54,
                                           0x1.f7bfdad9cbe14p+0, -0x1.dbb12d006350ap-54,
                                           0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55,
                                           0x1.fd3c22b8f71f1p+0, 0x1.2eb74966579e7p-57};

// The steps shared by every form of the call. Reduce gives n (as integer
// lanes: k = n >> 7, j = n & 127), r (exact to far below its last place) and
// the even and odd parts of exp(r) - 1; Combine forms y from the table entry.
template <class V>
struct Reduced {
  V r, even, odd;
  IntOf<V> n;
};

template <class V>
[[gnu::always_inline]] inline Reduced<V> Reduce(V xc) {
  constexpr double kInvLn2N = 0x1.71547652b82fep+7;   // 128 / ln2
  constexpr double kLn2NHi = 0x1.62e42fefc0000p-8;    // ln2 / 128, 18 trailing zero bits
  constexpr double kLn2NLo = -0x1.c610ca86c3899p-44;  // ln2 / 128 - kLn2NHi
  constexpr double kShift = 0x1.8p52;                 // adding it rounds to an integer
  constexpr double C2 = 0.5, C3 = 0x1.5555555555555p-3, C4 = 0x1.5555555555555p-5,
                   C5 = 0x1.1111111111111p-7;  // 1/2, 1/6, 1/24, 1/120
  Reduced<V> d;
  const V kd = xc * kInvLn2N + kShift;
  const V n = kd - kShift;
  d.n = std::bit_cast<IntOf<V>>(kd) - std::bit_cast<std::int64_t>(kShift);
  const V hi = xc - n * kLn2NHi;
  d.r = hi - n * kLn2NLo;
  const V r2 = d.r * d.r;
  d.even = r2 * (C2 + r2 * C4);
  d.odd = d.r * (1.0 + r2 * (C3 + r2 * C5));
  return d;
}

// A pair of doubles: one lane's T_hi, T_lo, read by one 16-byte load.
typedef double TablePair [[gnu::vector_size(16)]];

template <class V>
[[gnu::always_inline]] inline TablePair PairAt(const IntOf<V>& j, int l) {
  TablePair t;
  __builtin_memcpy(&t, &kPow2Table[2 * j[l]], sizeof t);
  return t;
}

// The T_hi and T_lo of every lane of a vector: each lane's pair is one load
// and the pairs are interleaved by shuffles, half the loads and none of the
// element inserts of reading T_hi and T_lo lane by lane.
template <class V>
struct TableLanes {
  V hi, lo;
};

template <class V>
[[gnu::always_inline]] inline TableLanes<V> LoadTable(const IntOf<V>& j) {
  constexpr int W = sizeof(V) / sizeof(double);
  if constexpr (W == 2) {
    const TablePair a = PairAt<V>(j, 0), b = PairAt<V>(j, 1);
    return {__builtin_shufflevector(a, b, 0, 2), __builtin_shufflevector(a, b, 1, 3)};
  } else if constexpr (W == 4) {
    // a = hi0 lo0 hi2 lo2, b = hi1 lo1 hi3 lo3: the evens of each 128-bit
    // half of a and b are the T_hi, the odds the T_lo.
    const V a = __builtin_shufflevector(PairAt<V>(j, 0), PairAt<V>(j, 2), 0, 1, 2, 3);
    const V b = __builtin_shufflevector(PairAt<V>(j, 1), PairAt<V>(j, 3), 0, 1, 2, 3);
    return {__builtin_shufflevector(a, b, 0, 4, 2, 6), __builtin_shufflevector(a, b, 1, 5, 3, 7)};
  } else {
    static_assert(W == 8, "2, 4 or 8 lanes");
    typedef double Quad [[gnu::vector_size(32)]];
    const Quad a0 = __builtin_shufflevector(PairAt<V>(j, 0), PairAt<V>(j, 2), 0, 1, 2, 3);
    const Quad a1 = __builtin_shufflevector(PairAt<V>(j, 4), PairAt<V>(j, 6), 0, 1, 2, 3);
    const Quad b0 = __builtin_shufflevector(PairAt<V>(j, 1), PairAt<V>(j, 3), 0, 1, 2, 3);
    const Quad b1 = __builtin_shufflevector(PairAt<V>(j, 5), PairAt<V>(j, 7), 0, 1, 2, 3);
    const V a = __builtin_shufflevector(a0, a1, 0, 1, 2, 3, 4, 5, 6, 7);
    const V b = __builtin_shufflevector(b0, b1, 0, 1, 2, 3, 4, 5, 6, 7);
    return {__builtin_shufflevector(a, b, 0, 8, 2, 10, 4, 12, 6, 14),
            __builtin_shufflevector(a, b, 1, 9, 3, 11, 5, 13, 7, 15)};
  }
}

// T_hi + (T_lo + T_hi p) with the table entries of every lane's j.
template <class V>
[[gnu::always_inline]] inline V Combine(const IntOf<V>& j, V p) {
  if constexpr (sizeof(V) == sizeof(double)) {
    const double tHi = kPow2Table[2 * j];
    const double tLo = kPow2Table[2 * j + 1];
    return tHi + (tLo + tHi * p);
  } else {
    const TableLanes<V> t = LoadTable<V>(j);
    return t.hi + (t.lo + t.hi * p);
  }
}

// Inside this bound k lies in [-1021, 1020] and y in [0.99, 2.01]: y 2^k is a
// normal number, so the product is exact and one multiplication by 2^k
// gives the same bits as the two-factor scaling the full range needs.
inline constexpr double kDirectBound = 707.0;

// y 2^k for the n = 128 k + j of an argument inside the bound: 2^k's bits
// are (k + 1023) << 52, and n + 128 * 1023 = 128 (k + 1023) + j is positive
// there, so shifting it left by 45 and clearing the bits of j gives them
// without the arithmetic right shift (several instructions in AVX2 lanes).
template <class V>
[[gnu::always_inline]] inline V TimesPow2(V y, const IntOf<V>& n) {
  constexpr std::int64_t kExponentBits = 0x7ff0000000000000;
  return y * std::bit_cast<V>(((n + 128 * 1023) << 45) & kExponentBits);
}

// The AND of every lane of a vector of 64-bit integers, folded in halves by
// shuffles so that it stays in registers.
template <class I>
[[gnu::always_inline]] inline std::int64_t AndOfLanes(I m) {
  constexpr int W = sizeof(I) / sizeof(std::int64_t);
  if constexpr (W == 8) {
    m &= __builtin_shufflevector(m, m, 4, 5, 6, 7, 0, 1, 2, 3);
    m &= __builtin_shufflevector(m, m, 2, 3, 0, 1, 6, 7, 4, 5);
    m &= __builtin_shufflevector(m, m, 1, 0, 3, 2, 5, 4, 7, 6);
  } else if constexpr (W == 4) {
    m &= __builtin_shufflevector(m, m, 2, 3, 0, 1);
    m &= __builtin_shufflevector(m, m, 1, 0, 3, 2);
  } else {
    static_assert(W == 2, "2, 4 or 8 lanes");
    m &= __builtin_shufflevector(m, m, 1, 0);
  }
  return m[0];
}

// True when every lane of x lies strictly inside the direct bound (false
// for a NaN).
template <class V>
[[gnu::always_inline]] inline bool AllDirect(V x) {
  if constexpr (sizeof(V) == sizeof(double)) {
    return x < kDirectBound && x > -kDirectBound;
  } else {
    return AndOfLanes<IntOf<V>>((x < kDirectBound) & (x > -kDirectBound)) != 0;
  }
}

}  // namespace own_exp_detail

template <class V>
[[gnu::always_inline]] inline V OwnExp(V x) {
  using I = own_exp_detail::IntOf<V>;
  using namespace own_exp_detail;
  constexpr double kOverflow = 7.09782712893383973096e+02;    // above: exp(x) > DBL_MAX
  constexpr double kUnderflow = -7.45133219101941108420e+02;  // below: exp(x) < 2^-1075

  // A scalar argument of moderate size skips the special cases: the same
  // operations on the same values, without the selects. Vectors do not
  // branch here: the model's lanes often mix moderate and huge arguments
  // (the pinching term's), and the branch would often be mispredicted.
  if constexpr (sizeof(V) == sizeof(double)) {
    if (AllDirect(x)) {
      const Reduced<V> d = Reduce(x);
      return TimesPow2<V>(Combine<V>(d.n & 127, d.even + d.odd), d.n);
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
  const V y = Combine<V>(d.n & 127, d.even + d.odd);

  const I k = d.n >> 7;  // floor(n / 128)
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

// OwnExp's bits, taking the short path when every lane lies inside the
// direct bound: for vector arguments that nearly always do, so that the
// branch is well predicted and the special cases' selects are skipped.
template <class V>
[[gnu::always_inline]] inline V OwnExpMostlyModerate(V x) {
  using namespace own_exp_detail;
  if constexpr (sizeof(V) != sizeof(double)) {
    if (AllDirect(x)) {
      const Reduced<V> d = Reduce(x);
      return TimesPow2<V>(Combine<V>(d.n & 127, d.even + d.odd), d.n);
    }
  }
  return OwnExp(x);
}

// exp(x) and exp(-x), each with OwnExp's bits, from one reduction. The
// reduction is odd in x (round-to-nearest is symmetric, so -x gives -n and
// -r): the even part of exp(r) - 1 serves both, the odd part changes sign,
// and -n gives its own table entry and power of two.
template <class V>
struct ExpPair {
  V plus, minus;  // exp(x), exp(-x)
};

template <class V>
[[gnu::always_inline]] inline ExpPair<V> OwnExpPair(V x) {
  using namespace own_exp_detail;
  if (!AllDirect(x)) return {OwnExp(x), OwnExp(-x)};
  const Reduced<V> d = Reduce(x);
  const IntOf<V> nm = -d.n;  // the n of -x
  return {TimesPow2<V>(Combine<V>(d.n & 127, d.even + d.odd), d.n),
          TimesPow2<V>(Combine<V>(nm & 127, d.even - d.odd), nm)};
}

}  // namespace osc
