// The vector widths are compiled for their instruction sets through target
// attributes, so the rest of the program stays baseline x86-64; the vectors
// never cross a call that is not inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "spectra/elastic_lanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/sweep_kernel.h"  // SupportedKernelWidth, KernelWidthFor
#include "model/error.h"
#include "model/own_exp.h"  // IntOf
#include "model/params.h"   // kGravity

namespace osc {

namespace {

// The oscillators ElasticResponse accepts (the negations keep NaNs out).
bool Accepted(double periodS, double dampingRatio) {
  return std::isfinite(periodS) && periodS > 0 && dampingRatio >= 0 && dampingRatio < 1;
}

double Omega(double periodS) { return 2.0 * std::numbers::pi / periodS; }

// A hash of a length that is equal for lengths equal by == (0 and -0) and
// costs a multiplication (the library's hash of a double runs a byte loop).
struct LengthHash {
  std::size_t operator()(double x) const {
    const std::uint64_t bits = x == 0.0 ? 0 : std::bit_cast<std::uint64_t>(x);
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 17);
  }
};

}  // namespace

IntervalClasses IntervalClassesOf(const RawRecord& rec) {
  IntervalClasses c;
  if (rec.time.size() < 2) return c;
  std::unordered_map<double, std::uint32_t, LengthHash> index;
  c.of.reserve(rec.time.size() - 1);
  // Most records keep one spacing, and times written with few decimals
  // alternate between two or three neighbouring lengths: an interval as long
  // (by the lookup's ==) as one of the last two distinct lengths met is of
  // its class, without a lookup.
  double recent[2] = {0, 0};
  std::uint32_t recentClass[2] = {0, 0};
  int known = 0;  // entries of `recent` filled
  for (std::size_t i = 0; i + 1 < rec.time.size(); ++i) {
    const double length = rec.time[i + 1] - rec.time[i];
    if (known > 0 && length == recent[0]) {
      c.of.push_back(recentClass[0]);
      continue;
    }
    if (known > 1 && length == recent[1]) {
      std::swap(recent[0], recent[1]);
      std::swap(recentClass[0], recentClass[1]);
      c.of.push_back(recentClass[0]);
      continue;
    }
    // try_emplace allocates a node only for a new length.
    auto [it, added] = index.try_emplace(length, static_cast<std::uint32_t>(c.length.size()));
    if (added) c.length.push_back(length);
    recent[1] = recent[0];
    recentClass[1] = recentClass[0];
    recent[0] = length;
    recentClass[0] = it->second;
    known = std::min(known + 1, 2);
    c.of.push_back(it->second);
  }
  return c;
}

namespace {

// The step counts of one oscillator on every class.
std::vector<long> StepCounts(const IntervalClasses& classes, double periodS) {
  std::vector<long> n;
  n.reserve(classes.length.size());
  for (double length : classes.length) n.push_back(ElasticStepCount(length, periodS));
  return n;
}

// A hash of the step counts of one oscillator on every class, or nothing
// when some class exceeds the guard. Oscillators whose hashes agree are
// compared in full by SameStepCounts, so nothing is kept per class.
std::optional<std::uint64_t> StepCountHash(const IntervalClasses& classes, double periodS) {
  std::uint64_t h = 14695981039346656037ULL;  // FNV-1a over the counts
  for (double length : classes.length) {
    const long n = ElasticStepCount(length, periodS);
    if (n == 0) return std::nullopt;
    h = (h ^ static_cast<std::uint64_t>(n)) * 1099511628211ULL;
  }
  return h;
}

bool SameStepCounts(const IntervalClasses& classes, double periodA, double periodB) {
  if (periodA == periodB) return true;
  for (double length : classes.length)
    if (ElasticStepCount(length, periodA) != ElasticStepCount(length, periodB)) return false;
  return true;
}

// One batch of lanes as plain arrays, so that no vector crosses a call.
struct Batch {
  const RawRecord* rec;
  double scale;
  const std::uint32_t* classOf;  // per interval
  const long* steps;             // per class, shared by the lanes
  const double* coef;            // [class][a11 a12 a21 a22 b11 b12 b21 b22][lane]
  const double* twoZetaW;        // [lane]
  const double* w2;              // [lane]
  double* maxU;                  // [lane], out
  double* maxV;
  double* maxA;
};

#define OSC_LANE_INLINE [[gnu::always_inline]] inline

template <class V>
OSC_LANE_INLINE V Load(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
OSC_LANE_INLINE void Store(double* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// |x| by clearing the sign bit, as fabs does.
template <class V>
OSC_LANE_INLINE V Abs(V x) {
  using I = own_exp_detail::IntOf<V>;
  I bits;
  std::memcpy(&bits, &x, sizeof x);
  bits &= 0x7fffffffffffffffLL;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// std::max(m, x) is (m < x) ? x : m: a NaN x leaves m as it is.
template <class V>
OSC_LANE_INLINE V Max(V m, V x) {
  return m < x ? x : m;
}

// ElasticResponse's recursion and peak search, lane-wise, in its order of
// operations. The ground acceleration and the step counts are the same in
// every lane, so they stay scalar.
template <class V, int W, bool kPeaksAtSteps>
OSC_LANE_INLINE void Run(const Batch& b) {
  const std::vector<double>& time = b.rec->time;
  const std::vector<double>& acc = b.rec->acc;
  const std::size_t points = time.size();
  const V twoZetaW = Load<V>(b.twoZetaW);
  const V w2 = Load<V>(b.w2);
  V u{}, v{}, maxU{}, maxV{}, maxA{};
  auto note = [&] {
    maxU = Max(maxU, Abs(u));
    maxV = Max(maxV, Abs(v));
    maxA = Max(maxA, Abs((-twoZetaW) * v - w2 * u));
  };
  std::uint32_t current = UINT32_MAX;
  V a11{}, a12{}, a21{}, a22{}, b11{}, b12{}, b21{}, b22{};
  long n = 1;
  for (std::size_t i = 0; i + 1 < points; ++i) {
    const std::uint32_t c = b.classOf[i];
    if (c != current) {
      const double* p = b.coef + static_cast<std::size_t>(c) * 8 * W;
      a11 = Load<V>(p + 0 * W);
      a12 = Load<V>(p + 1 * W);
      a21 = Load<V>(p + 2 * W);
      a22 = Load<V>(p + 3 * W);
      b11 = Load<V>(p + 4 * W);
      b12 = Load<V>(p + 5 * W);
      b21 = Load<V>(p + 6 * W);
      b22 = Load<V>(p + 7 * W);
      n = b.steps[c];
      current = c;
    }
    const double a0 = b.scale * acc[i];
    const double a1 = b.scale * acc[i + 1];
    double aStart = a0;
    for (long k = 1; k <= n; ++k) {
      const double aEnd = k == n ? a1 : a0 + (a1 - a0) * (static_cast<double>(k) / n);
      const V un = a11 * u + (a12 * v + (b11 * aStart + b12 * aEnd));
      const V vn = a22 * v + (a21 * u + (b21 * aStart + b22 * aEnd));
      u = un;
      v = vn;
      aStart = aEnd;
      if constexpr (kPeaksAtSteps) note();
    }
    if constexpr (!kPeaksAtSteps) note();
  }
  Store(b.maxU, maxU);
  Store(b.maxV, maxV);
  Store(b.maxA, maxA);
}

template <class V, int W>
OSC_LANE_INLINE void RunMode(const Batch& b, PeakMode mode) {
  if (mode == PeakMode::Steps) Run<V, W, true>(b);
  else Run<V, W, false>(b);
}

#undef OSC_LANE_INLINE

typedef double V2 [[gnu::vector_size(16)]];
#if defined(__x86_64__)
typedef double V4 [[gnu::vector_size(32)]];
typedef double V8 [[gnu::vector_size(64)]];

[[gnu::target("avx512f")]] void Lanes8(const Batch& b, PeakMode mode) { RunMode<V8, 8>(b, mode); }
[[gnu::target("avx2")]] void Lanes4(const Batch& b, PeakMode mode) { RunMode<V4, 4>(b, mode); }
#endif
void Lanes2(const Batch& b, PeakMode mode) { RunMode<V2, 2>(b, mode); }

// Runs the entries idx[0 .. m), 1 <= m <= width, which share the step counts
// `steps`, in the lanes of one batch; unused lanes repeat the first entry.
void RunBatch(const RawRecord& rec, double scale, const IntervalClasses& classes,
              const std::vector<long>& steps, const double* periodsS, const double* dampingRatios,
              const std::size_t* idx, std::size_t m, PeakMode mode, int width,
              ElasticOutcome* out) {
  const int w = KernelWidthFor(static_cast<int>(m), width);
  const std::size_t nc = classes.length.size();
  std::vector<double> coef(nc * 8 * w);
  double twoZetaW[8], w2[8], maxU[8], maxV[8], maxA[8];
  for (int l = 0; l < w; ++l) {
    const std::size_t j = idx[static_cast<std::size_t>(l) < m ? l : 0];
    const double omega = Omega(periodsS[j]);
    const double zeta = dampingRatios[j];
    twoZetaW[l] = 2.0 * zeta * omega;
    w2[l] = omega * omega;
    for (std::size_t c = 0; c < nc; ++c) {
      const ElasticStepCoefficients s =
          ComputeElasticStep(omega, zeta, classes.length[c] / steps[c]);
      double* p = coef.data() + c * 8 * w + l;
      const double values[8] = {s.a11, s.a12, s.a21, s.a22, s.b11, s.b12, s.b21, s.b22};
      for (int q = 0; q < 8; ++q) p[q * w] = values[q];
    }
  }
  const Batch b{&rec, scale, classes.of.data(), steps.data(), coef.data(), twoZetaW, w2, maxU,
                maxV, maxA};
  switch (w) {
#if defined(__x86_64__)
    case 8: Lanes8(b, mode); break;
    case 4: Lanes4(b, mode); break;
#endif
    default: Lanes2(b, mode); break;
  }
  for (std::size_t l = 0; l < m; ++l)
    out[idx[l]].peaks = ElasticPeaksOf(periodsS[idx[l]], maxU[l], maxV[l], maxA[l]);
}

}  // namespace

namespace {

std::vector<ElasticOutcome> Responses(const RawRecord& rec, const IntervalClasses* given,
                                      double scale, const double* periodsS,
                                      const double* dampingRatios, std::size_t n, PeakMode mode,
                                      int width) {
  if (width != 1 && width != 2 && width != 4 && width != 8)
    throw Error(Error::Kind::Input,
                "lane width " + std::to_string(width) + ": must be 1, 2, 4 or 8");
  width = std::min(width, SupportedKernelWidth());

  std::vector<ElasticOutcome> out(n);
  const auto alone = [&](std::size_t j) {
    try {
      out[j].peaks = ElasticResponse(rec, scale, periodsS[j], dampingRatios[j], mode);
    } catch (...) {
      out[j].error = std::current_exception();
    }
  };
  // Whatever ElasticResponse rejects for the record or the scale, it rejects
  // for every oscillator: each runs alone to carry its error.
  const bool recordOk =
      std::isfinite(scale) && rec.time.size() >= 2 && rec.acc.size() == rec.time.size();
  if (width == 1 || !recordOk) {
    for (std::size_t j = 0; j < n; ++j) alone(j);
    return out;
  }

  // Oscillators grouped by their step counts on every interval length, in
  // input order within each group.
  IntervalClasses own;
  if (!given) own = IntervalClassesOf(rec);
  const IntervalClasses& classes = given ? *given : own;
  std::vector<std::vector<std::size_t>> groups;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> groupsByHash;
  for (std::size_t j = 0; j < n; ++j) {
    std::optional<std::uint64_t> hash;
    if (Accepted(periodsS[j], dampingRatios[j])) hash = StepCountHash(classes, periodsS[j]);
    if (!hash) {
      alone(j);
      continue;
    }
    std::vector<std::size_t>& candidates = groupsByHash[*hash];
    const auto same = std::find_if(candidates.begin(), candidates.end(), [&](std::size_t g) {
      return SameStepCounts(classes, periodsS[groups[g].front()], periodsS[j]);
    });
    if (same != candidates.end()) {
      groups[*same].push_back(j);
    } else {
      candidates.push_back(groups.size());
      groups.push_back({j});
    }
  }
  for (const std::vector<std::size_t>& members : groups) {
    const std::vector<long> steps = StepCounts(classes, periodsS[members.front()]);
    for (std::size_t first = 0; first < members.size(); first += width) {
      const std::size_t m = std::min<std::size_t>(width, members.size() - first);
      // One oscillator left over runs in two lanes as well (the second
      // repeats it): the batch's table of coefficients per class spares it
      // the lookup by length that ElasticResponse makes at every change of
      // the interval's length.
      RunBatch(rec, scale, classes, steps, periodsS, dampingRatios, members.data() + first, m, mode,
               width, out.data());
    }
  }
  return out;
}

}  // namespace

std::vector<ElasticOutcome> ElasticResponses(const RawRecord& rec, double scale,
                                             const double* periodsS, const double* dampingRatios,
                                             std::size_t n, PeakMode mode, int width) {
  return Responses(rec, nullptr, scale, periodsS, dampingRatios, n, mode, width);
}

std::vector<ElasticOutcome> ElasticResponses(const RawRecord& rec, const IntervalClasses& classes,
                                             double scale, const double* periodsS,
                                             const double* dampingRatios, std::size_t n,
                                             PeakMode mode, int width) {
  return Responses(rec, &classes, scale, periodsS, dampingRatios, n, mode, width);
}

}  // namespace osc
