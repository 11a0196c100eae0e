// Speed of the elastic response spectrum.
//
//   build/bench/oscilab-bench-spectra
//
// The record is a synthetic 40 s accelerogram at 0.005 s spacing (8001
// points); a spectrum is 100 periods (0.05 ... 5 s) times 3 damping ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "spectra/elastic_spectrum.h"
#include "spectra/period_grid.h"

namespace {

osc::RawRecord SyntheticRecord(double seconds = 40.0, double dt = 0.005) {
  osc::RawRecord r;
  const long n = std::lround(seconds / dt) + 1;
  for (long i = 0; i < n; ++i) {
    const double t = i * dt;
    const double env = std::exp(-std::pow((t - 12.0) / 8.0, 2));
    r.time.push_back(t);
    r.acc.push_back(6.0 * env * (std::sin(2 * std::numbers::pi * t / 0.9) +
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

// One period at the short end, where each interval takes several steps.
void BM_ElasticShortPeriod(benchmark::State& state) {
  const osc::RawRecord rec = SyntheticRecord();
  for (auto _ : state)
    benchmark::DoNotOptimize(osc::ElasticResponse(rec, 1.0, 0.02, 0.05, osc::PeakMode::Steps));
}
BENCHMARK(BM_ElasticShortPeriod)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
