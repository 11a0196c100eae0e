// Spectral ordinates of the program's own oscillator: at fixed strength
// (LINEAR or NONLINEAR, the mass of each period set on the entered
// stiffness), and at constant ductility (the strongest system whose ductility
// demand reaches a target).
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "data/record.h"
#include "engine/peaks.h"
#include "model/params.h"

namespace osc {

// Asked every few hundred substeps; true stops the run ("cancelled").
using StopRequested = std::function<bool()>;

// The oscillator of one record, one damping ratio and one kind: the entered
// parameter set (derived quantities computed, Kappa 0.001 when linear, the
// damping ratio replaced) and the scaled record in m/s^2.
struct InelasticCase {
  ParamSet base;
  bool nonlinear = true;
  // Kappa of the entered system for every strength factor (one loop shape for
  // the whole search); otherwise Kappa follows each scaled Peak Resistance.
  bool keepLoopShape = false;
  // Where every run of the case takes its peaks: at the record's samples (the
  // result lines of the analysis) or at every Runge-Kutta substep.
  PeakMode peaks = PeakMode::Samples;
  const RawRecord* record = nullptr;  // accelerations already scaled
};

// Builds the case. Throws osc::Error when the parameter set cannot drive the
// oscillator.
InelasticCase MakeInelasticCase(const ParamSet& entered, bool nonlinear, double dampingPct,
                                const RawRecord& scaledRecord);

struct FixedStrengthPeaks {
  double sdMm = 0;       // peak |relative displacement|
  double saG = 0;        // peak |total acceleration|
  double ductility = 0;  // sdMm / Displacement @ Yield (nonlinear)
};

// One period at the entered strength: the numbers a response-spectrum sweep of
// the analysis writes for that period. `normalised` is the case's record
// divided by PeakDisp (NormaliseRecord).
FixedStrengthPeaks FixedStrengthResponse(const InelasticCase& c, const GroundRecord& normalised,
                                         double periodS, const StopRequested& stop);

// A period's peaks at the entered strength, or the error its run threw.
struct FixedStrengthOutcome {
  FixedStrengthPeaks peaks;
  std::exception_ptr error;
};

// Periods periodsS[0 .. n) at the entered strength, `width` at a time in the
// lanes of the sweep kernel (width 1: one after another). Each period's
// numbers are FixedStrengthResponse's, bit for bit; a period whose lane fails
// is run alone so that its error is the one FixedStrengthResponse throws.
// Only "cancelled" is thrown.
std::vector<FixedStrengthOutcome> FixedStrengthResponses(const InelasticCase& c,
                                                         const GroundRecord& normalised,
                                                         const double* periodsS, std::size_t n,
                                                         int width, const StopRequested& stop);

// The rules of the constant-ductility search (DuctilitySearch): tolerances,
// scan step, the refinement step and the strength range.
struct DuctilityRules {
  double muTolerance = 0.01;    // achieved mu within 1 % of the target
  double etaTolerance = 0.001;  // bracket narrower than 0.1 % of eta
  double scanStep = 0.95;       // strength steps of 5 %
  double scanStepPct = 5;       // the same in % as given, for headers
  double refineStep = 0.99;     // steps of 1 % where the scan saw non-monotonic demand
  // The strengths searched: etaMin .. etaMax times the elastic strength of
  // the period and damping (eta0 below).
  double etaMin = 1e-4, etaMax = 1e4;
  // A row whose scan saw non-monotonic demand counts as converged (status
  // "converged-nonmonotonic" either way).
  bool acceptNonmonotonic = false;
};

// The scan factor of a step of `pct` % (0.5 .. 50): 1 - pct / 100. Throws
// osc::Error naming --scan-step otherwise.
double ScanStepFactor(double pct);

struct DuctilityResult {
  double eta = 0;
  double umMm = 0;
  double mu = 0;
  double saG = 0;
  int trials = 0;
  bool converged = false;
  // The scan saw the demand fall and rise again, or cross the target more
  // than once, around this target.
  bool nonmonotonic = false;
  std::string status;
};

// Constant-ductility spectral ordinates of one period for every target (each
// > 1): starting from the elastic strength (eta0 = Stiffness x SD / Peak
// Resistance, SD the elastic oscillator's peak displacement in m), the
// strength is stepped by `scanStep` (down while the demand is below a target,
// up while it is above) until each target is bracketed, then each bracket is
// bisected. The answer is the strongest system of the bracket whose demand is
// within muTolerance of the target. With kernelWidth > 1 the trials run in
// the sweep kernel's lanes, with those the search is about to ask for beside
// them; the search's decisions, trial counts and numbers are those of
// kernelWidth 1, bit for bit.
std::vector<DuctilityResult> ConstantDuctility(const InelasticCase& c, double periodS,
                                               double elasticSdM,
                                               const std::vector<double>& targets,
                                               const DuctilityRules& rules,
                                               const StopRequested& stop, int kernelWidth = 1);

// The same for periods periodsS[0 .. n), their searches sharing the lanes:
// each lane carries a trial one of them needs. Element j equals
// ConstantDuctility(c, periodsS[j], elasticSdM[j], ...), bit for bit.
std::vector<std::vector<DuctilityResult>> ConstantDuctilities(
    const InelasticCase& c, const double* periodsS, const double* elasticSdM, std::size_t n,
    const std::vector<double>& targets, const DuctilityRules& rules, const StopRequested& stop,
    int kernelWidth);

// The parameter set of strength factor eta: Peak Resistance, Displacement @
// Peak and Displacement @ Yield multiplied by eta, the mass set from the
// period, derived quantities recomputed.
ParamSet StrengthScaledParams(const InelasticCase& c, double periodS, double eta);

}  // namespace osc
