/*
 * Designs Butterworth filters as chains of short recursions and applies them to a record.
 * FilterRecord drives the work: it gets the step, checks the settings, builds the high-pass
 * sections followed by the low-pass ones, and surrounds the samples with zeros. The chain then
 * runs over the padded array in place, and again over the reversed array unless the filter is
 * causal. The check has to precede the design and the pad length, because both need a usable
 * corner.
 */
#include "motion/butterworth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "model/error.h"
#include "model/number_text.h"
#include "motion/uniform_step.h"

namespace osc {

std::vector<Biquad> ButterworthSections(bool highPass, double cornerHz, double dt, int order) {
  // The analog prototype 1 / prod(s^2 + a_k s + 1) (times 1 / (s + 1) for an
  // odd order), a_k = 2 sin((2k - 1) pi / (2 order)), mapped by
  // s = (1 - 1/z) / (K (1 + 1/z)), K = tan(pi fc dt): the unit frequency of
  // the prototype lands on fc. A high-pass takes s -> 1 / s first, which
  // keeps the denominators and makes the numerators (1 - 1/z)^2, (1 - 1/z).
  const double k = std::tan(std::numbers::pi * cornerHz * dt);
  const double k2 = k * k;
  std::vector<Biquad> sections;
  for (int j = 1; j <= order / 2; ++j) {
    // Each j gives one conjugate pole pair its own damping: order 4 yields about 0.765 for j = 1
    // and 1.848 for j = 2.
    const double a = 2.0 * std::sin((2.0 * j - 1.0) * std::numbers::pi / (2.0 * order));
    const double d0 = 1.0 + a * k + k2;
    Biquad q{};
    q.a1 = (2.0 * k2 - 2.0) / d0;
    q.a2 = (1.0 - a * k + k2) / d0;
    if (highPass) {
      q.b0 = 1.0 / d0;
      q.b1 = -2.0 / d0;
      q.b2 = 1.0 / d0;
    } else {
      // The numerators sum to 4 k2 / d0, as do 1 + a1 + a2, so a constant input passes with gain
      // 1; the high-pass numerators sum to 0 and remove it.
      q.b0 = k2 / d0;
      q.b1 = 2.0 * k2 / d0;
      q.b2 = k2 / d0;
    }
    sections.push_back(q);
  }
  // An odd order leaves one real pole unpaired; order 1 skips the loop above and consists of this
  // section alone.
  if (order % 2 == 1) {
    const double d0 = 1.0 + k;
    Biquad q{};
    q.a1 = (k - 1.0) / d0;
    q.a2 = 0.0;
    q.b0 = highPass ? 1.0 / d0 : k / d0;
    q.b1 = highPass ? -1.0 / d0 : k / d0;
    q.b2 = 0.0;
    sections.push_back(q);
  }
  return sections;
}

std::size_t PadSteps(const FilterSpec& spec, double dt) {
  if (spec.kind == FilterKind::None) return 0;
  // A band-pass takes its lower corner here, which gives the longer of the two possible pads.
  const double fc = spec.kind == FilterKind::LowPass ? spec.lowPassHz : spec.highPassHz;
  // Half a step rounds up, also when the division lands a rounding below it
  // (0.75 * 3 / 5 Hz / 0.02 s = 22.499999999999996: 23 steps).
  return static_cast<std::size_t>(std::floor(0.75 * spec.order / fc / dt + 0.5 + 1e-9));
}

void CheckFilter(const FilterSpec& spec, double dt) {
  if (spec.kind == FilterKind::None) return;
  if (spec.order < 1 || spec.order > 8)
    throw Error(Error::Kind::Input,
                "--order: " + std::to_string(spec.order) + " is not an order from 1 to 8");
  const double nyquist = 0.5 / dt;
  const auto check = [&](const char* opt, double f) {
    // Written as a negation so that a NaN corner, for which every comparison is false, is refused
    // too.
    if (!(f > 0) || !std::isfinite(f))
      throw Error(Error::Kind::Input,
                  std::string(opt) + ": the corner " + FormatNumber(f) + " Hz must be above 0");
    if (!(f < nyquist))
      throw Error(Error::Kind::Input, std::string(opt) + ": the corner " + FormatNumber(f) +
                                          " Hz is at or above the record's Nyquist frequency " +
                                          FormatNumber(nyquist) + " Hz (1 / (2 dt), dt " +
                                          FormatNumber(dt) + " s)");
  };
  switch (spec.kind) {
    case FilterKind::HighPass: check("--highpass", spec.highPassHz); break;
    case FilterKind::LowPass: check("--lowpass", spec.lowPassHz); break;
    case FilterKind::BandPass:
      check("--bandpass", spec.highPassHz);
      check("--bandpass", spec.lowPassHz);
      // Equal corners are refused as well, not just reversed ones.
      if (!(spec.highPassHz < spec.lowPassHz))
        throw Error(Error::Kind::Input, "--bandpass " + FormatNumber(spec.highPassHz) + "," +
                                            FormatNumber(spec.lowPassHz) +
                                            ": the corners are reversed (give the lower first)");
      break;
    case FilterKind::None: break;
  }
}

void RunSections(const std::vector<Biquad>& sections, std::vector<double>& x) {
  for (const Biquad& q : sections) {
    // Transposed direct form II, from rest.
    double s1 = 0.0, s2 = 0.0;
    for (double& v : x) {
      const double in = v;
      const double out = q.b0 * in + s1;
      // Reads s2 as the previous sample left it, so this line must stay ahead of the s2 update.
      s1 = (q.b1 * in - q.a1 * out) + s2;
      s2 = q.b2 * in - q.a2 * out;
      v = out;
    }
  }
}

RawRecord FilterRecord(const RawRecord& rec, const FilterSpec& spec) {
  if (spec.kind == FilterKind::None) return rec;
  const double dt = RequireUniformStep(rec, "a filter");
  CheckFilter(spec, dt);
  std::vector<Biquad> sections;
  if (spec.kind == FilterKind::HighPass || spec.kind == FilterKind::BandPass)
    sections = ButterworthSections(true, spec.highPassHz, dt, spec.order);
  if (spec.kind == FilterKind::LowPass || spec.kind == FilterKind::BandPass) {
    const auto lp = ButterworthSections(false, spec.lowPassHz, dt, spec.order);
    sections.insert(sections.end(), lp.begin(), lp.end());
  }
  // With order 4, a 0.1 Hz high-pass corner and dt 0.01 s, this is 0.75 * 4 / 0.1 / 0.01 = 3000
  // steps, or 30 s at each end.
  const std::size_t pad = PadSteps(spec, dt);
  const std::size_t n = rec.acc.size();
  std::vector<double> x(n + 2 * pad, 0.0);
  std::copy(rec.acc.begin(), rec.acc.end(), x.begin() + static_cast<std::ptrdiff_t>(pad));
  RunSections(sections, x);
  if (!spec.causal) {
    // Running the chain over the reversed samples cancels the phase shift of the first run. It
    // also applies the amplitude response twice, so the gain at a corner falls from -3 dB to about
    // -6 dB. The second reversal restores time order.
    std::reverse(x.begin(), x.end());
    RunSections(sections, x);
    std::reverse(x.begin(), x.end());
  }
  RawRecord out;
  const double t0 = rec.time.front();
  if (spec.trimPads) {
    // Cutting the same pad off the front puts each sample back at its original time, so the times
    // can be copied unchanged.
    out.time = rec.time;
    out.acc.assign(x.begin() + static_cast<std::ptrdiff_t>(pad),
                   x.begin() + static_cast<std::ptrdiff_t>(pad + n));
    return out;
  }
  out.acc = std::move(x);
  out.time.resize(out.acc.size());
  for (std::size_t i = 0; i < out.time.size(); ++i) out.time[i] = t0 + static_cast<double>(i) * dt;
  return out;
}

}  // namespace osc
