// Synthetic ground accelerations: Gaussian white noise through the
// Clough-Penzien filter (a Kanai-Tajimi ground filter followed by a
// second-order high-pass filter), multiplied by a time envelope, sampled,
// baseline-corrected and scaled to a target peak acceleration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace osc::gen {

enum class Envelope {
  // Jennings, Housner and Tsai (1968): (t/t1)^2 up to t1, 1 up to t2, then an
  // exponential decay that reaches kEnvelopeEndLevel at the record's end.
  Jennings,
  // Saragoni and Hart (1974): (t/t1)^b exp(b (1 - t/t1)), peak 1 at t1, with b
  // chosen so that it reaches kEnvelopeEndLevel at the record's end.
  SaragoniHart,
};

// The envelope's level at the last point of every record.
inline constexpr double kEnvelopeEndLevel = 0.05;

struct RecordParams {
  const char* name;    // the catalogue name; the peak in hundredths of g follows the dash
  int pgaHundredthsG;  // peak ground acceleration, 0.01 g
  int stepHundredths;  // sample spacing, 0.01 s
  double duration;     // s; the record runs from 0 to duration
  Envelope envelope;
  double t1;                 // Jennings: end of the rise; Saragoni-Hart: time of the peak (s)
  double t2;                 // Jennings: end of the strong phase (s); unused otherwise
  double groundPeriod;       // Kanai-Tajimi ground period Tg = 2 pi / omega_g (s)
  double groundDamping;      // Kanai-Tajimi damping zeta_g
  double highPassHz;         // high-pass corner f_f = omega_f / 2 pi (Hz)
  double highPassDamping;    // high-pass damping zeta_f
  double bandLow, bandHigh;  // period band (s) where the 5 % acceleration spectrum peaks
  std::uint64_t seed;        // seed of the noise
};

// The generated record: times (s) and accelerations (m/s^2), as written.
struct SyntheticRecord {
  std::vector<double> time;
  std::vector<double> acc;
};

// Internal integration steps per sample: the filters run at a tenth of the
// sample spacing.
inline constexpr int kSubstepsPerSample = 10;

// The envelope's value at time t (s) for a record of the given parameters.
double EnvelopeAt(const RecordParams& p, double t);

// Generates one record. Deterministic: the same parameters give the same
// numbers on every machine.
SyntheticRecord Generate(const RecordParams& p);

// The record file's text: one "time,acceleration" line per point, LF line
// ends, times with two decimals, accelerations in m/s^2 with six.
std::string FormatRecord(const SyntheticRecord& r, int stepHundredths);

}  // namespace osc::gen
