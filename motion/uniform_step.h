// Whether a record's points are evenly spaced, for the steps that need it
// (filters, Fourier spectra).
#pragma once

#include <optional>

#include "data/record.h"

namespace osc {

// The record's step when every interval equals the first within a relative
// 1e-6 (times written with a few decimals differ from multiples of dt by
// rounding); nothing when the spacing varies.
std::optional<double> UniformStep(const RawRecord& rec);

// UniformStep, or osc::Error (Kind::Input) saying that `what` needs evenly
// spaced points and that --resample DT gives them.
double RequireUniformStep(const RawRecord& rec, const char* what);

}  // namespace osc
