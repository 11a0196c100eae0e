#include "engine/time_history.h"

#include <cmath>

#include "data/result_files.h"
#include "engine/period_run.h"

namespace osc {

namespace {

// The ductility demand: peak displacement over the yield displacement.
double DuctilityDemand(double respDispMm, double yieldDisp) {
  if (yieldDisp * 1000 == 0.0) {
    throw Error(Error::Kind::Arithmetic,
                "division by zero: the ductility demand divides by Displacement @ Yield, "
                "which is 0");
  }
  const double mu = respDispMm / (yieldDisp * 1000);
  if (!std::isfinite(mu)) {
    throw Error(Error::Kind::Arithmetic,
                "overflow: the ductility demand divides by Displacement @ Yield, which is "
                "too small");
  }
  return mu;
}

// The natural period and frequencies of the entered stiffness and mass, with
// 2 pi to eight digits (kTwoPi = 6.2831852), T = 6.2831852 sqrt(W / (9.81 k)),
// as the manual gives the fields' formula: they show a period worked from the
// entered mass, and no result file holds it. A spectrum sweep goes the other
// way (SweepMass, with the double's pi): the spectrum files print each line's
// nominal period, and the mass is set so that the oscillator integrated has
// exactly that period.
void SetPeriodFields(const ParamSet& p, TimeHistoryResult& r) {
  const double denom = kGravity * p.Stiffness;
  if (denom == 0.0) {
    throw Error(Error::Kind::Arithmetic,
                "division by zero: the natural period divides by Stiffness, which is 0");
  }
  if (p.Weight / denom < 0.0) {
    throw Error(Error::Kind::Arithmetic,
                "invalid operation: the natural period takes the square root of Weight / "
                "(9.81 x Stiffness), which is negative");
  }
  r.NatPeriod = kTwoPi * std::sqrt(p.Weight / denom);
  if (r.NatPeriod == 0.0) {
    throw Error(Error::Kind::Arithmetic,
                "division by zero: the frequency divides by the natural period, which is 0 "
                "(Mass (kg) is 0)");
  }
  r.Frequency = 1 / r.NatPeriod;
  r.CircFrequency = kTwoPi / r.NatPeriod;
  if (!std::isfinite(r.NatPeriod) || !std::isfinite(r.Frequency) ||
      !std::isfinite(r.CircFrequency)) {
    throw Error(Error::Kind::Arithmetic,
                "overflow in the natural period or the frequency (check Stiffness and Mass)");
  }
}

}  // namespace

namespace {

// Integrates the record into `files` (the result files or lines in memory)
// and fills the peak, period and collapse fields.
template <class Files>
TimeHistoryResult Integrate(const ParamSet& p, bool nonlinear, const GroundRecord& rec,
                            Files& files, RunObserver* observer, double collapseLimitMm) {
  const double tStart = rec.RecTime[1], tEnd = rec.RecTime[rec.Points()];
  CountdownPoll poll{[observer, tStart, tEnd](double t) {
    if (!observer) return false;
    observer->OnRecordTime(t, tEnd, (t - tStart) / (tEnd - tStart));
    return observer->ShouldStop();
  }};
  const double N = static_cast<double>(rec.Points());
  std::optional<double> collapseTime;
  const auto onInterval = [&](size_t i, const IntervalLine& line) {
    if (!collapseTime && std::fabs(line.dispMm) > collapseLimitMm) collapseTime = line.time;
    if (observer) observer->OnProgress(static_cast<double>(i) / N);
  };
  const PeriodPeaks pk = IntegratePeriod<true, decltype(poll), decltype(onInterval)&, Files>(
      p, nonlinear, rec, &files, poll, onInterval);
  TimeHistoryResult r;
  r.RespDisp = pk.disp;
  r.EnergyBalanceError = pk.balanceError;
  r.CollapseTimeS = collapseTime;
  if (nonlinear) r.Ductility = DuctilityDemand(r.RespDisp, p.YieldDisp);
  SetPeriodFields(p, r);
  return r;
}

}  // namespace

TimeHistoryResult RunTimeHistory(const ParamSet& p, bool nonlinear, const GroundRecord& rec,
                                 const std::filesystem::path& dir, RunObserver* observer,
                                 double collapseLimitMm) {
  TimeHistoryFiles files(dir, true);
  TimeHistoryResult r;
  try {
    r = Integrate(p, nonlinear, rec, files, observer, collapseLimitMm);
  } catch (...) {
    // A stopped or failed run keeps the intervals it finished, whole; the
    // error reported is the one that stopped it.
    try {
      files.Publish();
    } catch (...) {
    }
    throw;
  }
  files.Publish();
  return r;
}

TimeHistoryResult RunTimeHistoryInMemory(const ParamSet& p, bool nonlinear, const GroundRecord& rec,
                                         TimeHistoryLines& lines, RunObserver* observer,
                                         double collapseLimitMm) {
  return Integrate(p, nonlinear, rec, lines, observer, collapseLimitMm);
}

}  // namespace osc
