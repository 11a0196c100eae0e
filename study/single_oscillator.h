// One oscillator of a spectra study run on its own: the study's record,
// damping, period and oscillator handed to RunOscillatorHistory.
#pragma once

#include <cstddef>
#include "spectra/inelastic_spectrum.h"
#include "spectra/oscillator_history.h"
#include "study/study.h"

namespace osc {

// Which oscillator of the study: indices into its records, dampings and
// periods; eta > 0 runs the strength-scaled system of a constant-ductility
// row (nonlinear studies only), eta 0 the entered strength.
struct OscillatorPick {
  std::size_t record = 0, damping = 0, period = 0;
  double eta = 0;
};

// Runs one oscillator of `study` over its whole record (the study's own
// rows' oscillator, so with peaks at the samples, the default of the
// program's oscillator, they equal the row's SD and SA), titled with the
// record, damping, period (and eta). Throws osc::Error naming a bad index, a
// bad record or a failing oscillator; "cancelled" when `stop` says so.
OscillatorHistory RunSingleOscillator(const Study& study, const OscillatorPick& pick,
                                      const StopRequested& stop = {});

}  // namespace osc
