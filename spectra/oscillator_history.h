// One oscillator run on its own over a whole record, with its histories kept
// in memory: what a point of a spectrum stands for, shown as time histories
// and a force-displacement loop.
#pragma once

#include <string>
#include <vector>

#include "data/record.h"
#include "model/params.h"
#include "spectra/inelastic_spectrum.h"
#include "spectra/oscillator_kind.h"

namespace osc {

// The response at the record's own points (the first point at rest).
struct OscillatorHistory {
  std::vector<double> timeS;
  std::vector<double> dispMm;  // relative displacement
  std::vector<double> accG;    // total acceleration of the mass
  // The restoring force: kN for the program's oscillator; for the elastic
  // oscillator, which has no mass of its own, the force per unit weight
  // w^2 u / g.
  std::vector<double> force;
  std::string forceCaption;  // "Force (kN)" or "Force / weight (-)"
  // Energies at the same points as timeS: relative input, kinetic, damping
  // and spring. kJ for the program's oscillator; the elastic oscillator has
  // no mass of its own, so its energies are per unit mass, in kJ per tonne
  // (numerically J/kg: E_K = v^2 / 2 with v in m/s).
  std::vector<double> inputKj, kineticKj, dampingKj, springKj;
  std::string energyCaption;  // "Energy (kJ)" or "Energy / mass (kJ/t)"
  // The largest |E_I - (E_K + E_D + E_S)| over the largest E_I (a fraction),
  // as EnergyBalance measures it; 0 when the record put no energy in.
  double balanceError = 0;
  std::string title;      // record, damping, period (and eta)
  double peakDispMm = 0;  // max |dispMm|
  double peakAccG = 0;    // max |accG|
};

// The oscillator of the given kind at period `periodS` (s) and damping
// `dampingPct` (% of critical) over `record` (accelerations in m/s^2, already
// scaled, at least two points). Elastic: the exact recursion of
// ElasticResponse (the same steps), sampled at the record's points; its
// energies are integrated over the same steps. Linear/nonlinear: `params`
// (the entered set) at that period, as the spectra's rows run it, so the
// peaks equal a row's SD and SA (PeakMode::Samples for elastic); eta > 0 runs
// the strength-scaled system of a constant-ductility row (nonlinear only),
// with the entered system's Kappa when `keepLoopShape`.
// The title is left empty. Throws osc::Error; "cancelled" when `stop` says so.
OscillatorHistory RunOscillatorHistory(const RawRecord& record, OscillatorKind kind,
                                       const ParamSet& params, double periodS, double dampingPct,
                                       double eta, const StopRequested& stop = {},
                                       bool keepLoopShape = false);

// The NONLINEAR oscillator `derived` (DeriveParams done) as it is, at its own
// period and damping, over `record` (accelerations in m/s^2, already scaled):
// the oscillator of one run of incremental dynamic analysis. The title is
// left empty. Throws osc::Error; "cancelled" when `stop` says so.
OscillatorHistory RunDerivedHistory(const RawRecord& record, const ParamSet& derived,
                                    const StopRequested& stop = {});

}  // namespace osc
