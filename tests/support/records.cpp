/*
 * Generates deterministic time and acceleration points for tests, either as Pairs, which can be
 * written to a file, or as an osc::RawRecord in memory. No generator draws on outside randomness,
 * so the same arguments repeat the same record.
 */
#include "records.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace osctest {

std::string RecordText(const Pairs& points) {
  std::string s;
  char buf[80];
  for (const auto& [t, a] : points) {
    // 17 significant digits bring a double back exactly when it is read.
    std::snprintf(buf, sizeof buf, "%.17g,%.17g\n", t, a);
    s += buf;
  }
  return s;
}

fs::path WriteRecord(const fs::path& dir, const std::string& name, const Pairs& points) {
  const fs::path p = dir / name;
  WriteFile(p, RecordText(points));
  return p;
}

Pairs SineRecord(int n, double dt, double amplitude, double f1, double f2, bool growing) {
  Pairs rec;
  const double pi = std::numbers::pi;
  const double T = n * dt;
  for (int k = 0; k <= n; ++k) {
    const double t = k * dt;
    // The decaying envelope is 0 at both ends and 1 at T / 2; the growing one reaches 1 at T. The
    // two sines can add up to nearly 1.5, so amplitude is a scale and not the peak.
    const double env = growing ? t / T : std::sin(pi * t / T);
    const double a =
        amplitude * env * (std::sin(2 * pi * f1 * t) + 0.5 * std::sin(2 * pi * f2 * t + 0.4));
    rec.emplace_back(t, a);
  }
  return rec;
}

Pairs PulseRecord(double pulse, double end, double dt, double amplitude) {
  Pairs rec;
  // Rounding matters: 0.3 / 0.1 comes out just below 3 and would truncate to 2.
  const int n = static_cast<int>(std::lround(end / dt));
  for (int k = 0; k <= n; ++k) {
    const double t = k * dt;
    rec.emplace_back(t, t < pulse ? amplitude * std::sin(std::numbers::pi * t / pulse) : 0.0);
  }
  return rec;
}

Pairs IrregularRecord(int n, double amplitude) {
  static const double steps[] = {0.01, 0.0137, 0.02, 0.00005, 0.0333, 0.0051, 0.02};
  Pairs rec;
  unsigned state = 12345;
  double t = 0.5;
  for (int k = 0; k < n; ++k) {
    // Unsigned overflow wraps, so the sequence is well defined. Sixteen bits of the state give r
    // from -0.5 to 0.5, hence accelerations from -amplitude to amplitude.
    state = state * 1103515245u + 12345u;
    const double r = ((state >> 8) & 0xffff) / 65535.0 - 0.5;
    rec.emplace_back(t, 2 * amplitude * r);
    t += steps[k % 7];
  }
  return rec;
}

Pairs Negated(Pairs points) {
  for (auto& pt : points) pt.second = -pt.second;
  return points;
}

osc::RawRecord RawRecordOf(const Pairs& points) {
  osc::RawRecord r;
  for (const auto& [t, a] : points) {
    r.time.push_back(t);
    r.acc.push_back(a);
  }
  return r;
}

osc::RawRecord SampledRecord(double seconds, double dt, const std::function<double(double)>& acc) {
  osc::RawRecord r;
  // The extra one counts both ends: 1 s at 0.01 s gives 101 samples.
  const long n = std::lround(seconds / dt) + 1;
  for (long i = 0; i < n; ++i) {
    r.time.push_back(static_cast<double>(i) * dt);
    r.acc.push_back(acc(static_cast<double>(i) * dt));
  }
  return r;
}

}  // namespace osctest
