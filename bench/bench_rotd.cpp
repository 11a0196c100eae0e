// Speed of RotD spectra of a two-component record.
//
//   build/bench/oscilab-bench-spectra --benchmark_filter=Rotd
//
// A pair of synthetic 0.005 s accelerograms of 7850 points (39.245 s), the
// 100 periods of the hi grid (0.05 ... 5 s) at 5 % damping, RotD50 and
// RotD100 over 180 angles, on one thread: both components' histories, the
// running peak of every angle and the two percentiles of each period.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "spectra/elastic_spectrum.h"
#include "spectra/period_grid.h"
#include "spectra/rotd_spectrum.h"

namespace {

osc::RawRecord Component(double phase, double period1, double period2) {
  osc::RawRecord r;
  for (long i = 0; i < 7850; ++i) {
    const double t = i * 0.005;
    const double env = std::exp(-std::pow((t - 12.0) / 8.0, 2));
    r.time.push_back(t);
    r.acc.push_back(6.0 * env *
                    (std::sin(2 * std::numbers::pi * t / period1 + phase) +
                     0.5 * std::sin(2 * std::numbers::pi * t / period2)));
  }
  return r;
}

void BM_RotdSpectrum(benchmark::State& state) {
  const osc::RawRecord a = Component(0.0, 0.9, 0.37), b = Component(1.1, 1.3, 0.23);
  const auto periods = osc::ParsePeriodGrid("hi");
  const auto mode = state.range(0) ? osc::PeakMode::Samples : osc::PeakMode::Steps;
  for (auto _ : state) {
    double sink = 0;
    for (double T : periods) {
      const std::vector<double> peaks = osc::RotdAnglePeaks(a, b, T, 0.05, mode, 1.0);
      sink += osc::LinearPercentile(peaks, 50) + osc::LinearPercentile(peaks, 100);
    }
    benchmark::DoNotOptimize(sink);
  }
  state.SetLabel(mode == osc::PeakMode::Steps ? "peaks at steps" : "peaks at samples");
}
BENCHMARK(BM_RotdSpectrum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The two components' elastic spectra alone (the same periods): the cost of
// the histories without the angles.
void BM_RotdHistoriesAlone(benchmark::State& state) {
  const osc::RawRecord a = Component(0.0, 0.9, 0.37), b = Component(1.1, 1.3, 0.23);
  const auto periods = osc::ParsePeriodGrid("hi");
  for (auto _ : state) {
    double sink = 0;
    for (double T : periods)
      sink +=
          osc::ElasticResponse(a, 1.0, T, 0.05).sdMm + osc::ElasticResponse(b, 1.0, T, 0.05).sdMm;
    benchmark::DoNotOptimize(sink);
  }
}
BENCHMARK(BM_RotdHistoriesAlone)->Unit(benchmark::kMillisecond);

}  // namespace
