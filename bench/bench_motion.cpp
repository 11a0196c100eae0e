// Speed of the record measures and filters.
//
//   build/bench/oscilab-bench-motion
//
// The record is a synthetic 40 s accelerogram at 0.005 s spacing (8001
// points). The goals: every measure, the two spectrum-based ones included,
// in under 20 ms on one core; a filter in under 2 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "motion/butterworth.h"
#include "motion/fourier.h"
#include "motion/intensity_measures.h"
#include "motion/konno_ohmachi.h"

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

// Every measure of the record.
void BM_AllMeasures(benchmark::State& state) {
  const osc::RawRecord rec = SyntheticRecord();
  for (auto _ : state) benchmark::DoNotOptimize(osc::ComputeMeasures(rec));
}
BENCHMARK(BM_AllMeasures)->Unit(benchmark::kMillisecond);

// The spectrum-based measures alone (639 oscillators at 5 %).
void BM_SpectrumMeasures(benchmark::State& state) {
  const osc::RawRecord rec = SyntheticRecord();
  for (auto _ : state) {
    osc::IntensityMeasures m;
    osc::AddSpectrumMeasures(rec, m);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_SpectrumMeasures)->Unit(benchmark::kMillisecond);

// The measures read from the samples and the mean period.
void BM_TimeMeasures(benchmark::State& state) {
  const osc::RawRecord rec = SyntheticRecord();
  for (auto _ : state) {
    benchmark::DoNotOptimize(osc::TimeDomainMeasures(rec, 0.05));
    benchmark::DoNotOptimize(osc::MeanPeriod(rec));
  }
}
BENCHMARK(BM_TimeMeasures)->Unit(benchmark::kMillisecond);

// A band-pass 0.1-25 Hz of order 4, forward and backward, pads kept.
void BM_BandPass(benchmark::State& state) {
  const osc::RawRecord rec = SyntheticRecord();
  osc::FilterSpec spec;
  spec.kind = osc::FilterKind::BandPass;
  spec.highPassHz = 0.1;
  spec.lowPassHz = 25;
  spec.order = 4;
  for (auto _ : state) benchmark::DoNotOptimize(osc::FilterRecord(rec, spec));
}
BENCHMARK(BM_BandPass)->Unit(benchmark::kMillisecond);

// The Fourier amplitude spectrum, and its Konno-Ohmachi smoothing (every
// frequency weighs every other: N^2 / 4 window values).
void BM_Fourier(benchmark::State& state) {
  const osc::RawRecord rec = SyntheticRecord();
  for (auto _ : state) benchmark::DoNotOptimize(osc::FourierAmplitude(rec));
}
BENCHMARK(BM_Fourier)->Unit(benchmark::kMillisecond);

void BM_KonnoOhmachi(benchmark::State& state) {
  const osc::FourierSpectrum s = osc::FourierAmplitude(SyntheticRecord());
  for (auto _ : state)
    benchmark::DoNotOptimize(osc::KonnoOhmachiSmooth(s.frequencyHz, s.amplitude, 40));
}
BENCHMARK(BM_KonnoOhmachi)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
