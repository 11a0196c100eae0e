#include "engine/modes.h"

#include <numbers>

namespace osc {

int ModeCodeFor(AnalysisType type, SpectrumSweep sweep) {
  const bool nl = type == AnalysisType::Nonlinear;
  switch (sweep) {
    case SpectrumSweep::None: return nl ? 1 : 2;
    case SpectrumSweep::LoRes: return nl ? 3 : 5;
    case SpectrumSweep::HiRes: return nl ? 4 : 6;
  }
  return 0;
}

int PeriodCountFor(SpectrumSweep sweep) {
  switch (sweep) {
    case SpectrumSweep::None: return 1;
    case SpectrumSweep::LoRes: return 20;
    case SpectrumSweep::HiRes: return 100;
  }
  return 1;
}

double SweepPeriod(SpectrumSweep sweep, int j) {
  return sweep == SpectrumSweep::HiRes ? j / 20.0 : j / 10.0;
}

// With the double's pi, not the period fields' 6.2831852 (kTwoPi): the
// spectrum files print T itself (j / 10 or j / 20 s), so the mass must make T
// the period of the oscillator integrated, 2 pi sqrt(m / k) = T.
double SweepMass(double stiffness, double T) {
  const double pi = std::numbers::pi;
  return stiffness * 1e6 * T * T / (4 * pi * pi);
}

ParamSet PeriodParams(const ParamSet& base, double T) {
  ParamSet p = base;
  p.MassKg = SweepMass(p.Stiffness, T);
  ComputeWeightAndDamping(p);
  return p;
}

}  // namespace osc
