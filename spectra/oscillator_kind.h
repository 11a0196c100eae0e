// Which oscillator a spectrum is of: the exact linear elastic one, the
// program's LINEAR oscillator or the degrading one.
#pragma once

namespace osc {

enum class OscillatorKind { Elastic, Linear, Nonlinear };

// "elastic", "linear", "nonlinear".
const char* OscillatorKindName(OscillatorKind kind);

}  // namespace osc
