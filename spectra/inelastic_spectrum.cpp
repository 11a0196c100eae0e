#include "spectra/inelastic_spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/modes.h"
#include "engine/oscillator.h"
#include "engine/period_run.h"
#include "engine/sweep_kernel.h"
#include "model/number_text.h"

namespace osc {

namespace {

auto PollOf(const StopRequested& stop) {
  return CountdownPoll{[&stop](double) { return stop && stop(); }};
}

}  // namespace

InelasticCase MakeInelasticCase(const ParamSet& entered, bool nonlinear, double dampingPct,
                                const RawRecord& scaledRecord) {
  InelasticCase c;
  c.base = entered;
  c.base.DampingRatio = dampingPct;
  DeriveParams(c.base, nonlinear ? AnalysisType::Nonlinear : AnalysisType::Linear);
  c.nonlinear = nonlinear;
  c.record = &scaledRecord;
  return c;
}

FixedStrengthPeaks FixedStrengthResponse(const InelasticCase& c, const GroundRecord& normalised,
                                         double periodS, const StopRequested& stop) {
  const ParamSet p = PeriodParams(c.base, periodS);
  auto poll = PollOf(stop);
  const PeriodPeaks pk = IntegratePeriod(p, c.nonlinear, normalised, nullptr, poll, [](size_t) {});
  FixedStrengthPeaks out;
  out.sdMm = pk.disp;
  out.saG = pk.acc;
  out.ductility = pk.disp / (p.YieldDisp * 1000);
  return out;
}

std::vector<FixedStrengthOutcome> FixedStrengthResponses(const InelasticCase& c,
                                                         const GroundRecord& normalised,
                                                         const double* periodsS, std::size_t n,
                                                         int width, const StopRequested& stop) {
  std::vector<FixedStrengthOutcome> out(n);
  const auto scalar = [&](std::size_t j) {
    try {
      out[j].peaks = FixedStrengthResponse(c, normalised, periodsS[j], stop);
    } catch (const Error& e) {
      if (e.kind() == Error::Kind::Cancelled) throw;
      out[j].error = std::current_exception();
    } catch (...) {
      out[j].error = std::current_exception();
    }
  };
  const std::function<bool()> poll = [&stop] { return stop && stop(); };
  for (std::size_t first = 0; first < n; first += static_cast<std::size_t>(width)) {
    const int m = static_cast<int>(std::min<std::size_t>(width, n - first));
    std::vector<ParamSet> ps;
    if (m > 1) {
      // A period whose parameters cannot be derived sends the group to the
      // one-by-one path, which reports that period's error in its place.
      try {
        for (int l = 0; l < m; ++l) ps.push_back(PeriodParams(c.base, periodsS[first + l]));
      } catch (const Error&) {
        ps.clear();
      }
    }
    if (ps.empty()) {
      for (int l = 0; l < m; ++l) scalar(first + l);
      continue;
    }
    LaneOutcome lanes[8];
    IntegrateLanes(KernelWidthFor(m, width), ps.data(), m, c.nonlinear, normalised, poll, {},
                   lanes);
    for (int l = 0; l < m; ++l) {
      if (!lanes[l].ok) {
        scalar(first + l);
        continue;
      }
      FixedStrengthPeaks& f = out[first + l].peaks;
      f.sdMm = lanes[l].peaks.disp;
      f.saG = lanes[l].peaks.acc;
      f.ductility = lanes[l].peaks.disp / (ps[l].YieldDisp * 1000);
    }
  }
  return out;
}

ParamSet StrengthScaledParams(const InelasticCase& c, double periodS, double eta) {
  ParamSet p = c.base;
  p.PeakResistance *= eta;
  p.PeakDisp *= eta;
  p.YieldDisp *= eta;
  p.MassKg = SweepMass(p.Stiffness, periodS);
  DeriveParams(p, c.nonlinear ? AnalysisType::Nonlinear : AnalysisType::Linear);
  return p;
}

std::vector<DuctilityResult> ConstantDuctility(const InelasticCase& c, double periodS,
                                               double elasticSdM,
                                               const std::vector<double>& targets,
                                               const DuctilitySearch& rules,
                                               const StopRequested& stop, int kernelWidth) {
  return std::move(
      ConstantDuctilities(c, &periodS, &elasticSdM, 1, targets, rules, stop, kernelWidth)[0]);
}

}  // namespace osc
