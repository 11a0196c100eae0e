/*
 * Prepares an oscillator for its run and words the errors that end one. The constructor and
 * CheckOscillatorParams share their checks of the constants, which run before the first substep.
 * Start must come before the first RkInterval of each period, because the state and the energy
 * sums carry over from one interval to the next.
 */
#include "engine/oscillator.h"

#include <string>

#include "model/error.h"
#include "model/number_text.h"

namespace osc {

std::int64_t SubstepCount(double L, double TimeStep) {
  // For L = 0.02 and a step of 0.006 the quotient 3.33 gives 4 substeps; a quotient of
  // 4.0000000001 also gives 4, not 5.
  const double q = std::ceil(L / TimeStep - 1e-6);
  // Negated so that a NaN quotient is refused too; 9.0e15 is below 2^53, so an accepted count is
  // exact as a double.
  if (!(q < 9.0e15)) {
    throw Error(Error::Kind::Limit, "Time Step (sec) " + FormatNumber(TimeStep) +
                                        " is too small for a record interval of " +
                                        FormatNumber(L) + " s");
  }
  // An interval of length zero gives q = 0, and RkInterval divides by the count.
  return q < 1.0 ? 1 : static_cast<std::int64_t>(q);
}

namespace {

// What the constants alone tell before the first substep.
void CheckStart(const OscillatorModel& m, double timeStep) {
  if (!(timeStep > 0.0)) {
    throw Error(Error::Kind::Input,
                "Time Step (sec): " + FormatNumber(timeStep) + " must be greater than zero");
  }
  // At rest, the pinching width is Pinching # 3 x Pinching # 5: check it now
  // rather than at the first substep.
  const State rest{0.0, 0.0, 0.0, 0.0};
  const double zeta2 = m.Pinch3 * m.Pinch5;
  if (zeta2 * zeta2 + zeta2 * zeta2 == 0.0) {
    throw Error(Error::Kind::Arithmetic,
                "arithmetic fault at the start of the record: " + DescribeDerivsFault(m, rest));
  }
}

}  // namespace

void CheckDampingRatio(const ParamSet& p) {
  // c = 2 zeta sqrt(k m): a negative ratio feeds energy into the oscillator
  // and 100 % or more is no longer an oscillation.
  if (!(p.DampingRatio >= 0.0 && p.DampingRatio < 100.0)) {
    throw Error(Error::Kind::Input, ParamCaption("damping") + ": " + FormatNumber(p.DampingRatio) +
                                        " must be at least 0 and less than 100 (the oscillator "
                                        "must be underdamped)");
  }
}

// After the damping ratio, the checks follow the constructor's order, so the first error found is
// the same one.
void CheckOscillatorParams(const ParamSet& p, bool nonlinear) {
  CheckDampingRatio(p);
  const OscillatorModel m = OscillatorModel::From(p);
  PostPeakLimit::From(p, nonlinear);
  CheckStart(m, p.TimeStep);
}

Oscillator::Oscillator(const ParamSet& p, bool nonlinear)
    : params_(p),
      model_(OscillatorModel::From(p)),
      limit_(PostPeakLimit::From(p, nonlinear)),
      TimeStep_(p.TimeStep),
      MassMN_(p.MassKg / 1e6) {
  CheckStart(model_, TimeStep_);
}

void Oscillator::Start() {
  Yst = State{};
  You = State{};
  energy_ = EnergyState{};
  tracker_.Reset(params_.YieldRatio, params_.BaseDegRate, params_.CyclicDeg);
}

// The time x is the start of the substep, while the state may come from within it, so the two need
// not belong to the same instant.
void Oscillator::Fault(double x, const State& at) const {
  throw Error(Error::Kind::Arithmetic, "arithmetic fault at t = " + FormatNumber(x) +
                                           " s of the record: " + DescribeDerivsFault(model_, at));
}

void Oscillator::TooManyCycles(double x) const {
  throw Error(Error::Kind::Limit, "more than " + std::to_string(CycleTracker::kMaxCycles) +
                                      " loading cycles beyond yield at t = " + FormatNumber(x) +
                                      " s; the analysis cannot count further cycles");
}

}  // namespace osc
