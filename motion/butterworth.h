// Butterworth filters of a record: high-pass, low-pass and band-pass, as a
// cascade of second-order (and for an odd order one first-order) sections
// from the bilinear transform with the corner pre-warped, so that each pass
// is exactly -3 dB at the corner.
#pragma once

#include <cstddef>
#include <vector>

#include "data/record.h"

namespace osc {

enum class FilterKind { None, HighPass, LowPass, BandPass };

struct FilterSpec {
  FilterKind kind = FilterKind::None;
  double highPassHz = 0;  // high-pass and band-pass: the lower corner
  double lowPassHz = 0;   // low-pass and band-pass: the upper corner
  int order = 4;          // poles of each pass, 1 to 8
  bool causal = false;    // forward only; otherwise forward then backward
  bool trimPads = false;  // drop the zero pads from the output
};

// One section y = (b0 x + b1 x' + b2 x'') - (a1 y' + a2 y''), a0 = 1.
struct Biquad {
  double b0, b1, b2, a1, a2;
};

// The sections of one pass at corner fc (Hz) for step dt (s): order / 2
// second-order sections and, for an odd order, a first-order one (b2 = a2 = 0).
std::vector<Biquad> ButterworthSections(bool highPass, double cornerHz, double dt, int order);

// The zero pad put at each end: 0.75 order / fc seconds, fc the high-pass
// corner (or the low-pass one without a high-pass), in whole steps (a half
// rounds up).
std::size_t PadSteps(const FilterSpec& spec, double dt);

// Throws osc::Error (Kind::Input) naming the option when an order is outside
// 1-8, a corner is not above 0 and below the Nyquist frequency 1 / (2 dt),
// or the band-pass corners are not in increasing order.
void CheckFilter(const FilterSpec& spec, double dt);

// The filtered record: PadSteps zeros at both ends, the cascade run forward
// (and backward unless causal), the pads kept unless trimPads. The padded
// record starts at the record's first time, so its content sits one pad
// later. Needs evenly spaced points (osc::Error otherwise).
RawRecord FilterRecord(const RawRecord& rec, const FilterSpec& spec);

// The cascade run forward over x in place, from rest.
void RunSections(const std::vector<Biquad>& sections, std::vector<double>& x);

}  // namespace osc
