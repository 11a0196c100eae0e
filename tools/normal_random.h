// Standard normal numbers from a seeded SplitMix64 generator and Marsaglia's
// polar method. Both are fully specified here (the standard library's
// distributions differ from one library to another), so a seed gives the same
// sequence everywhere.
#pragma once

#include <cmath>
#include <cstdint>

#include "tools/det_math.h"

namespace osc::gen {

// SplitMix64 (Steele, Lea and Flood 2014): a 64-bit state advanced by a
// constant, each output a mix of the state.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [-1, 1): the top 53 bits as a fraction, exactly.
  double NextSigned() { return static_cast<double>(Next() >> 11) * 0x1.0p-52 - 1.0; }

 private:
  std::uint64_t state_;
};

// Marsaglia polar method: a point uniform in the unit disc gives two
// independent standard normal numbers, with one logarithm and one square root.
class NormalRandom {
 public:
  explicit NormalRandom(std::uint64_t seed) : uniform_(seed) {}
  double Next() {
    if (haveSpare_) {
      haveSpare_ = false;
      return spare_;
    }
    double u = 0, v = 0, s = 0;
    do {
      u = uniform_.NextSigned();
      v = uniform_.NextSigned();
      s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double f = std::sqrt(-2.0 * DetLog(s) / s);  // sqrt is exactly rounded
    spare_ = v * f;
    haveSpare_ = true;
    return u * f;
  }

 private:
  SplitMix64 uniform_;
  double spare_ = 0;
  bool haveSpare_ = false;
};

}  // namespace osc::gen
