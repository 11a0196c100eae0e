#include "tools/synthetic_record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "tools/det_math.h"
#include "tools/normal_random.h"

namespace osc::gen {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kG = 9.81;  // m/s^2, as everywhere in the program

using Vec4 = std::array<double, 4>;
using Mat4 = std::array<Vec4, 4>;

Mat4 MatMul(const Mat4& a, const Mat4& b) {
  Mat4 c{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
      c[i][j] = s;
    }
  return c;
}

// The Clough-Penzien filter as a linear system s' = A s + B w, a = C s, with
// the state s = (x1, x1', x2, x2'):
//   x1'' + 2 zg wg x1' + wg^2 x1 = -w            (ground filter)
//   aKT = 2 zg wg x1' + wg^2 x1                  (its absolute acceleration)
//   x2'' + 2 zf wf x2' + wf^2 x2 = aKT           (high-pass filter)
//   a = x2'' = aKT - 2 zf wf x2' - wf^2 x2       (ground acceleration)
// Over a step h with w held constant the exact solution is
// s(t + h) = Phi s(t) + Gamma w, Phi = exp(A h), Gamma = (int_0^h exp(A u) du) B;
// both series converge to rounding within 30 terms for the steps used here.
struct DiscreteFilter {
  Mat4 Phi{};
  Vec4 Gamma{};
  Vec4 C{};

  DiscreteFilter(const RecordParams& p, double h) {
    const double wg = 2.0 * kPi / p.groundPeriod;
    const double zg = p.groundDamping;
    const double wf = 2.0 * kPi * p.highPassHz;
    const double zf = p.highPassDamping;
    Mat4 A{};
    A[0][1] = 1.0;
    A[1][0] = -wg * wg;
    A[1][1] = -2.0 * zg * wg;
    A[2][3] = 1.0;
    A[3][0] = wg * wg;
    A[3][1] = 2.0 * zg * wg;
    A[3][2] = -wf * wf;
    A[3][3] = -2.0 * zf * wf;
    const Vec4 B = {0.0, -1.0, 0.0, 0.0};
    C = {wg * wg, 2.0 * zg * wg, -wf * wf, -2.0 * zf * wf};

    Mat4 Ah{};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) Ah[i][j] = A[i][j] * h;
    Mat4 term{};  // (A h)^n / n!
    for (int i = 0; i < 4; ++i) term[i][i] = 1.0;
    Mat4 integral{};  // sum of (A h)^n / (n + 1)!, times h below
    for (int n = 0; n < 30; ++n) {
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          Phi[i][j] += term[i][j];
          integral[i][j] += term[i][j] / (n + 1);
        }
      term = MatMul(term, Ah);
      for (auto& row : term)
        for (double& x : row) x /= (n + 1);
    }
    for (int i = 0; i < 4; ++i) {
      double s = 0;
      for (int j = 0; j < 4; ++j) s += integral[i][j] * B[j];
      Gamma[i] = s * h;
    }
  }

  void Step(Vec4& s, double w) const {
    Vec4 next{};
    for (int i = 0; i < 4; ++i) {
      double v = Gamma[i] * w;
      for (int j = 0; j < 4; ++j) v += Phi[i][j] * s[j];
      next[i] = v;
    }
    s = next;
  }

  double Output(const Vec4& s) const {
    return C[0] * s[0] + C[1] * s[1] + C[2] * s[2] + C[3] * s[3];
  }
};

// Final velocity and displacement of a ground acceleration that runs linearly
// between the samples, as the analysis reads a record.
struct Drift {
  double velocity = 0, displacement = 0;
};

Drift FinalDrift(const std::vector<double>& a, double h) {
  Drift d;
  for (size_t j = 1; j < a.size(); ++j) {
    d.displacement += h * d.velocity + h * h * (a[j - 1] / 3.0 + a[j] / 6.0);
    d.velocity += h * (a[j - 1] + a[j]) / 2.0;
  }
  return d;
}

}  // namespace

double EnvelopeAt(const RecordParams& p, double t) {
  const double T = p.duration;
  if (p.envelope == Envelope::Jennings) {
    if (t < p.t1) return (t / p.t1) * (t / p.t1);
    if (t <= p.t2) return 1.0;
    const double c = -DetLog(kEnvelopeEndLevel) / (T - p.t2);
    return DetExp(-c * (t - p.t2));
  }
  if (t <= 0.0) return 0.0;
  // ln e(t) = b (ln(t/t1) + 1 - t/t1); b sets e(T) to the end level.
  const double shapeEnd = DetLog(T / p.t1) + 1.0 - T / p.t1;
  const double b = DetLog(kEnvelopeEndLevel) / shapeEnd;
  return DetExp(b * (DetLog(t / p.t1) + 1.0 - t / p.t1));
}

SyntheticRecord Generate(const RecordParams& p) {
  const double dt = p.stepHundredths / 100.0;
  const double h = dt / kSubstepsPerSample;
  const long samples = std::lround(p.duration / dt) + 1;
  const DiscreteFilter filter(p, h);
  NormalRandom noise(p.seed);
  const double noiseScale = 1.0 / std::sqrt(h);  // unit white noise held over a step

  // Run the filter from rest long enough (ten of its slowest time constants)
  // that its output is stationary when the record starts.
  const double wg = 2.0 * kPi / p.groundPeriod;
  const double wf = 2.0 * kPi * p.highPassHz;
  const double settle =
      10.0 * std::max(1.0 / (p.groundDamping * wg), 1.0 / (p.highPassDamping * wf));
  const long warmSteps = static_cast<long>(std::ceil(settle / h));
  Vec4 state{};
  for (long k = 0; k < warmSteps; ++k) filter.Step(state, noiseScale * noise.Next());

  SyntheticRecord r;
  r.time.resize(samples);
  r.acc.resize(samples);
  std::vector<double> shape0(samples), shape1(samples);
  for (long j = 0; j < samples; ++j) {
    if (j > 0) {
      for (int k = 0; k < kSubstepsPerSample; ++k) filter.Step(state, noiseScale * noise.Next());
    }
    const double t = j * dt;
    const double e = EnvelopeAt(p, t);
    r.time[j] = t;
    r.acc[j] = e * filter.Output(state);
    shape0[j] = e;
    shape1[j] = e * (t / p.duration);
  }

  // Baseline correction: subtract c0 e(t) + c1 e(t) t/T, with c0 and c1 chosen
  // so that the ground velocity and displacement both end at zero. The
  // envelope shape keeps the correction out of the quiet ends of the record.
  const Drift d = FinalDrift(r.acc, dt);
  const Drift d0 = FinalDrift(shape0, dt);
  const Drift d1 = FinalDrift(shape1, dt);
  const double det = d0.velocity * d1.displacement - d1.velocity * d0.displacement;
  const double c0 = (d.velocity * d1.displacement - d1.velocity * d.displacement) / det;
  const double c1 = (d0.velocity * d.displacement - d.velocity * d0.displacement) / det;
  double peak = 0;
  for (long j = 0; j < samples; ++j) {
    r.acc[j] -= c0 * shape0[j] + c1 * shape1[j];
    peak = std::max(peak, std::fabs(r.acc[j]));
  }

  const double scale = p.pgaHundredthsG / 100.0 * kG / peak;
  for (double& a : r.acc) a *= scale;
  return r;
}

std::string FormatRecord(const SyntheticRecord& r, int stepHundredths) {
  std::string out;
  out.reserve(r.acc.size() * 18);
  char buf[64];
  for (size_t j = 0; j < r.acc.size(); ++j) {
    // The time from whole hundredths of a second, so that no rounding shows.
    const long centi = static_cast<long>(j) * stepHundredths;
    out += std::to_string(centi / 100);
    out += '.';
    out += static_cast<char>('0' + centi % 100 / 10);
    out += static_cast<char>('0' + centi % 10);
    out += ',';
    const auto res = std::to_chars(buf, buf + sizeof buf, r.acc[j], std::chars_format::fixed, 6);
    std::string_view text(buf, res.ptr - buf);
    if (text == "-0.000000") text = "0.000000";
    out += text;
    out += '\n';
  }
  return out;
}

}  // namespace osc::gen
