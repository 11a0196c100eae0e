/*
 * Runs the program's oscillator at its entered strength and builds its strength-scaled variants. A
 * case from MakeInelasticCase comes first: its parameters, kind and peak mode feed the later runs,
 * whether one period alone or many in lanes, and PeaksOf turns either outcome into the same
 * ordinates. StrengthScaledParams works on a copy, so the case stays reusable.
 */
#include "spectra/inelastic_spectrum.h"

#include <exception>
#include <utility>

#include "engine/modes.h"
#include "engine/period_lanes.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

InelasticCase MakeInelasticCase(const ParamSet& entered, bool nonlinear, double dampingPct,
                                const RawRecord& scaledRecord) {
  InelasticCase c;
  c.base = entered;
  // This field holds percent, unlike the fraction the elastic functions take, and is set before
  // DeriveParams so that derived values belong to this damping.
  c.base.DampingRatio = dampingPct;
  DeriveParams(c.base, nonlinear ? AnalysisType::Nonlinear : AnalysisType::Linear);
  c.nonlinear = nonlinear;
  // Only the address is kept, so the record must outlive the case.
  c.record = &scaledRecord;
  return c;
}

namespace {

FixedStrengthPeaks PeaksOf(const PeriodOutcome& o) {
  FixedStrengthPeaks f;
  f.sdMm = o.peaks.disp;
  f.saG = o.peaks.acc;
  // Both are in mm: a 30 mm peak over a 10 mm yield displacement gives 3.
  f.ductility = o.peaks.disp / o.yieldDispMm;
  return f;
}

}  // namespace

FixedStrengthPeaks FixedStrengthResponse(const InelasticCase& c, const GroundRecord& normalised,
                                         double periodS, const StopRequested& stop) {
  const PeriodOutcome o =
      RunPeriodAlone(c.base, c.nonlinear, normalised, periodS, stop, nullptr, c.peaks);
  if (o.error) std::rethrow_exception(o.error);
  return PeaksOf(o);
}

std::vector<FixedStrengthOutcome> FixedStrengthResponses(const InelasticCase& c,
                                                         const GroundRecord& normalised,
                                                         const double* periodsS, std::size_t n,
                                                         int width, const StopRequested& stop) {
  std::vector<PeriodOutcome> runs(n);
  RunPeriodsInLanes(c.base, c.nonlinear, normalised, periodsS, n, width, stop, {}, runs.data(),
                    c.peaks);
  std::vector<FixedStrengthOutcome> out(n);
  for (std::size_t j = 0; j < n; ++j) {
    // A failed period keeps its error in its own slot, so the other periods still return their
    // peaks.
    if (runs[j].error) {
      out[j].error = runs[j].error;
    } else {
      out[j].peaks = PeaksOf(runs[j]);
    }
  }
  return out;
}

ParamSet StrengthScaledParams(const InelasticCase& c, double periodS, double eta) {
  ParamSet p = c.base;
  // Force and displacements shrink together, so eta 0.5 halves both and their ratio, the
  // stiffness, is unchanged.
  p.PeakResistance *= eta;
  p.PeakDisp *= eta;
  p.YieldDisp *= eta;
  p.MassKg = SweepMass(p.Stiffness, periodS);
  DeriveParams(p, c.nonlinear ? AnalysisType::Nonlinear : AnalysisType::Linear);
  if (c.nonlinear && c.keepLoopShape) {
    // The entered system's loop shape; the yield ratio follows Kappa.
    p.Kappa = c.base.Kappa;
    // Must follow DeriveParams, which sets Kappa from the scaled resistance.
    p.YieldRatio = ComputeYieldRatio(p);
  }
  return p;
}

double ScanStepFactor(double pct) {
  // The negated test also rejects NaN.
  if (!(pct >= 0.5 && pct <= 50))
    throw Error(Error::Kind::Input, "--scan-step " + FormatNumber(pct) +
                                        ": give a step from 0.5 to 50 % of the strength");
  return 1 - pct / 100;
}

std::vector<DuctilityResult> ConstantDuctility(const InelasticCase& c, double periodS,
                                               double elasticSdM,
                                               const std::vector<double>& targets,
                                               const DuctilityRules& rules,
                                               const StopRequested& stop, int kernelWidth) {
  // Indexing yields an lvalue, so the move avoids copying the only element.
  return std::move(
      ConstantDuctilities(c, &periodS, &elasticSdM, 1, targets, rules, stop, kernelWidth)[0]);
}

}  // namespace osc
