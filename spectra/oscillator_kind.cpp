/*
 * Maps each oscillator kind to a fixed lower-case name, with "?" for values outside the enum.
 */
#include "spectra/oscillator_kind.h"

namespace osc {

const char* OscillatorKindName(OscillatorKind kind) {
  switch (kind) {
    case OscillatorKind::Elastic: return "elastic";
    case OscillatorKind::Linear: return "linear";
    case OscillatorKind::Nonlinear: return "nonlinear";
  }
  return "?";
}

}  // namespace osc
