// Speed of the elastic response spectrum.
//
//   build/bench/oscilab-bench-spectra
//
// The record is a synthetic 40 s accelerogram at 0.005 s spacing (8001
// points); a spectrum is 100 periods (0.05 ... 5 s) times 3 damping ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/period_run.h"
#include "engine/sweep_kernel.h"
#include "spectra/elastic_lanes.h"
#include "spectra/elastic_spectrum.h"
#include "spectra/inelastic_spectrum.h"
#include "spectra/period_grid.h"

namespace {

osc::RawRecord SyntheticRecord(double seconds = 40.0, double dt = 0.005) {
  osc::RawRecord r;
  const long n = std::lround(seconds / dt) + 1;
  for (long i = 0; i < n; ++i) {
    const double t = i * dt;
    const double env = std::exp(-std::pow((t - 12.0) / 8.0, 2));
    r.time.push_back(t);
    r.acc.push_back(6.0 * env *
                    (std::sin(2 * std::numbers::pi * t / 0.9) +
                     0.5 * std::sin(2 * std::numbers::pi * t / 0.37)));
  }
  return r;
}

void BM_ElasticSpectrum(benchmark::State& state) {
  const osc::RawRecord rec = SyntheticRecord();
  const auto periods = osc::ParsePeriodGrid("hi");
  const auto mode = state.range(0) ? osc::PeakMode::Samples : osc::PeakMode::Steps;
  for (auto _ : state) {
    double sink = 0;
    for (double zeta : {0.02, 0.05, 0.10})
      for (double t : periods) sink += osc::ElasticResponse(rec, 1.0, t, zeta, mode).sdMm;
    benchmark::DoNotOptimize(sink);
  }
  state.SetLabel(mode == osc::PeakMode::Steps ? "peaks at steps" : "peaks at samples");
}
BENCHMARK(BM_ElasticSpectrum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same spectrum through ElasticResponses, `width` oscillators at a time
// in the lanes of a vector (1: one by one); peaks at every step. The second
// argument 1 takes the record at 2^-8 s, where every interval has exactly the
// same length; at 0.005 s the times i * dt give lengths that differ in their
// last bits, and the one-by-one runs look up their coefficients by length on
// most intervals while a batch shares one lookup table.
void BM_ElasticSpectrumLanes(benchmark::State& state) {
  const osc::RawRecord rec = state.range(1) ? SyntheticRecord(40.0, 1.0 / 256) : SyntheticRecord();
  const auto grid = osc::ParsePeriodGrid("hi");
  std::vector<double> periods, zetas;
  for (double zeta : {0.02, 0.05, 0.10})
    for (double t : grid) {
      periods.push_back(t);
      zetas.push_back(zeta);
    }
  const int width = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double sink = 0;
    for (const auto& o : osc::ElasticResponses(rec, 1.0, periods.data(), zetas.data(),
                                               periods.size(), osc::PeakMode::Steps, width))
      sink += o.peaks.sdMm;
    benchmark::DoNotOptimize(sink);
  }
  state.counters["lanes"] = std::min(width, osc::SupportedKernelWidth());
}
BENCHMARK(BM_ElasticSpectrumLanes)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->ArgNames({"width", "exact_spacing"})
    ->Unit(benchmark::kMillisecond);

// One period at the short end, where each interval takes several steps.
void BM_ElasticShortPeriod(benchmark::State& state) {
  const osc::RawRecord rec = SyntheticRecord();
  for (auto _ : state)
    benchmark::DoNotOptimize(osc::ElasticResponse(rec, 1.0, 0.02, 0.05, osc::PeakMode::Steps));
}
BENCHMARK(BM_ElasticShortPeriod)->Unit(benchmark::kMicrosecond);

// Constant-ductility spectra (mu = 2, 4, 6 on the hi grid) against the
// fixed-strength sweep of the same record and parameters, both on one thread.
// A 20 s record at 0.01 s with a 0.001 s time step keeps the pair short; the
// ratio of the two times is the figure that matters.
osc::InelasticCase NonlinearCase(const osc::RawRecord& rec) {
  osc::ParamSet p = osc::DefaultParams();
  p.TimeStep = 0.001;
  return osc::MakeInelasticCase(p, true, 5.0, rec);
}

void BM_FixedStrengthSweepHi(benchmark::State& state) {
  const osc::RawRecord rec = SyntheticRecord(20.0, 0.01);
  const osc::InelasticCase c = NonlinearCase(rec);
  const osc::GroundRecord norm = osc::NormaliseRecord(rec, c.base.PeakDisp);
  const auto periods = osc::ParsePeriodGrid("hi");
  // The kernel's lanes (OSCILAB_SIMD_WIDTH=1: one period at a time).
  const int width = osc::SweepKernelWidth();
  for (auto _ : state) {
    double sink = 0;
    for (const auto& o :
         osc::FixedStrengthResponses(c, norm, periods.data(), periods.size(), width, {}))
      sink += o.peaks.sdMm;
    benchmark::DoNotOptimize(sink);
  }
  state.counters["lanes"] = width;
}
BENCHMARK(BM_FixedStrengthSweepHi)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ConstantDuctilityHi(benchmark::State& state) {
  const osc::RawRecord rec = SyntheticRecord(20.0, 0.01);
  const osc::InelasticCase c = NonlinearCase(rec);
  const auto periods = osc::ParsePeriodGrid("hi");
  const std::vector<double> targets{2, 4, 6};
  double trials = 0, unconverged = 0;
  const int width = osc::SweepKernelWidth();
  // Searches of 2 x width periods share the lanes, as in a study.
  const std::size_t group = width > 1 ? 2 * static_cast<std::size_t>(width) : 1;
  for (auto _ : state) {
    std::vector<double> sd;
    for (double t : periods) sd.push_back(osc::ElasticResponse(rec, 1.0, t, 0.05).sdMm / 1000);
    for (std::size_t p0 = 0; p0 < periods.size(); p0 += group) {
      const std::size_t n = std::min(group, periods.size() - p0);
      const auto rows = osc::ConstantDuctilities(c, periods.data() + p0, sd.data() + p0, n, targets,
                                                 {}, {}, width);
      // Trials shared by the targets are counted once: the largest count is
      // the scan plus one target's bisection; the others add their bisections.
      for (const auto& period : rows) {
        for (const auto& r : period) unconverged += r.converged ? 0 : 1;
        trials += period.back().trials;
      }
    }
  }
  state.counters["trials_per_period_mu6"] = trials / periods.size() / state.iterations();
  state.counters["unconverged"] = unconverged / state.iterations();
  state.counters["lanes"] = width;
}
BENCHMARK(BM_ConstantDuctilityHi)->Unit(benchmark::kMillisecond)->Iterations(1);

// The cost of refining the rows whose scan saw non-monotonic demand: the same
// constant-ductility spectra (mu = 4, 6, 8 on the hi grid, cyclic
// degradation 0.05, where demand is often not monotonic) with the refinement
// (arg 1) and without it (arg 0: a refinement step equal to the scan step).
// The trials per period and the CPU time of the two give its cost.
void BM_DuctilityRefinement(benchmark::State& state) {
  const osc::RawRecord rec = SyntheticRecord(20.0, 0.01);
  osc::ParamSet p = osc::DefaultParams();
  p.TimeStep = 0.001;
  p.CyclicDeg = 0.05;
  const osc::InelasticCase c = osc::MakeInelasticCase(p, true, 5.0, rec);
  const auto periods = osc::ParsePeriodGrid("hi");
  const std::vector<double> targets{4, 6, 8};
  osc::DuctilityRules rules;
  if (state.range(0) == 0) rules.refineStep = rules.scanStep;
  double trials = 0, flagged = 0;
  const int width = osc::SweepKernelWidth();
  const std::size_t group = width > 1 ? 2 * static_cast<std::size_t>(width) : 1;
  for (auto _ : state) {
    std::vector<double> sd;
    for (double t : periods) sd.push_back(osc::ElasticResponse(rec, 1.0, t, 0.05).sdMm / 1000);
    for (std::size_t p0 = 0; p0 < periods.size(); p0 += group) {
      const std::size_t n = std::min(group, periods.size() - p0);
      const auto rows = osc::ConstantDuctilities(c, periods.data() + p0, sd.data() + p0, n, targets,
                                                 rules, {}, width);
      for (const auto& period : rows) {
        for (const auto& r : period) {
          flagged += r.nonmonotonic ? 1 : 0;
          trials += r.trials;  // trials shared by targets count for each
        }
      }
    }
  }
  state.counters["trials_per_row"] =
      trials / (periods.size() * targets.size()) / state.iterations();
  state.counters["flagged_rows"] = flagged / state.iterations();
  state.counters["lanes"] = width;
}
BENCHMARK(BM_DuctilityRefinement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
