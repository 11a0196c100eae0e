// Speed of the integration loop and of whole runs.
//
//   build/bench/oscilab-bench                          # everything
//   build/bench/oscilab-bench --benchmark_filter=Substep
//
// The record is a synthetic 60 s accelerogram at 0.02 s spacing (3001
// points); with the default time step of 0.0001 s that is 600 000 substeps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/analysis.h"
#include "engine/oscillator.h"
#include "libc_exp_equations.h"

namespace {

namespace fs = std::filesystem;

osc::RawRecord SyntheticRecord(double seconds = 60.0, double dt = 0.02) {
  osc::RawRecord r;
  // Rounding absorbs the error of the division, and the added 1 counts the sample at t = 0: 60 /
  // 0.02 gives 3000 intervals and 3001 points.
  const int n = static_cast<int>(std::lround(seconds / dt)) + 1;
  for (int i = 0; i < n; ++i) {
    const double t = i * dt;
    // A bell-shaped envelope, 1 at 15 s and down to 1/e (about 0.37) at 5 s and 25 s, so the
    // motion builds up and dies away.
    const double env = std::exp(-std::pow((t - 15.0) / 10.0, 2));
    r.time.push_back(t);
    r.acc.push_back(6.0 * env *
                    (std::sin(2 * M_PI * t / 0.9) + 0.5 * std::sin(2 * M_PI * t / 0.37)));
  }
  return r;
}

// Adds the derived parameters for the chosen analysis type, which the loops below need because
// they drive the oscillator directly. RunOnce passes the plain defaults to RunAnalysis instead.
osc::ParamSet DefaultParams(bool nonlinear) {
  osc::ParamSet p = osc::DefaultParams();
  osc::DeriveParams(p, nonlinear ? osc::AnalysisType::Nonlinear : osc::AnalysisType::Linear);
  return p;
}

// The callable that RkInterval requires, left empty so that no polling work enters the measured
// time.
struct NoPoll {
  void operator()() {}
};

// The real substep: tracker, Derivs, Rk4, envelope limit, over every interval;
// with WithEnergy also the energy states of a time history.
template <bool WithEnergy>
void SubstepLoop(benchmark::State& state) {
  const osc::ParamSet p = DefaultParams(true);
  // The record is made and normalised before the timed loop, so only the integration is measured.
  const osc::GroundRecord rec = osc::NormaliseRecord(SyntheticRecord(), p.PeakDisp);
  int64_t substeps = 0;
  for (auto _ : state) {
    // A new oscillator for each iteration, so that every pass integrates the same history from the
    // start. Its construction and Start are part of the time.
    osc::Oscillator osc(p, true);
    osc.Start();
    NoPoll poll;
    double sink = 0;
    // The record arrays are read from index 1 to Points(), so the first interval runs from point 1
    // to point 2 and there are Points() - 1 intervals.
    for (size_t i = 2; i <= rec.Points(); ++i) {
      const auto line = osc.RkInterval<WithEnergy>(rec.RecTime[i - 1], rec.RecTime[i],
                                                   rec.RecAcc[i - 1], rec.RecAcc[i], poll);
      sink += line.dispMm + line.inputKj;
    }
    benchmark::DoNotOptimize(sink);
    // The 200 is 0.02 s / 0.0001 s, written out and not read from the parameters; it must follow
    // any change of the record spacing or the default time step. One iteration adds 3000 * 200 =
    // 600 000.
    substeps += static_cast<int64_t>(rec.Points() - 1) * 200;
  }
  // Rate and invert together give time divided by substeps, in seconds: 60 ms for 600 000 substeps
  // is 1e-7, which the console prints as 100n.
  state.counters["ns_per_substep"] = benchmark::Counter(
      static_cast<double>(substeps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Substep(benchmark::State& state) { SubstepLoop<false>(state); }
void BM_SubstepEnergy(benchmark::State& state) { SubstepLoop<true>(state); }

// The same formulas with nothing else: no tracker, no limit, no result lines.
// LibcExp: with the C library's exp instead of the program's own.
template <bool LibcExp>
void BareLoop(benchmark::State& state) {
  const osc::ParamSet p = DefaultParams(true);
  const osc::GroundRecord rec = osc::NormaliseRecord(SyntheticRecord(), p.PeakDisp);
  const osc::OscillatorModel m = osc::OscillatorModel::From(p);
  int64_t substeps = 0;
  for (auto _ : state) {
    osc::State y{}, you{}, dy{}, fault{};
    for (size_t i = 2; i <= rec.Points(); ++i) {
      const double t0 = rec.RecTime[i - 1], t1 = rec.RecTime[i];
      // The ground acceleration is linear within the interval: the value at its start plus a slope
      // times the time since t0.
      osc::GroundSegment g{t0, rec.RecAcc[i - 1], (rec.RecAcc[i] - rec.RecAcc[i - 1]) / (t1 - t0)};
      const double h = (t1 - t0) / 200;
      for (int k = 0; k < 200; ++k) {
        // Computed from k and not by adding h repeatedly, so rounding errors do not build up over
        // the 200 substeps.
        const double x = t0 + k * h;
        // Decided at compile time, so the choice adds no branch to the loop being measured.
        if constexpr (LibcExp) {
          oscbench::DerivsLibcExp(m, g, 1.0, x, y, dy);
          oscbench::Rk4LibcExp(m, g, 1.0, y, dy, x, h, you);
        } else {
          // The slope at the start of the substep must be computed first, as Rk4 takes dy as its
          // first stage.
          osc::Derivs(m, g, 1.0, x, y, dy);
          osc::Rk4(m, g, 1.0, y, dy, x, h, you, fault);
        }
        y = you;
      }
    }
    benchmark::DoNotOptimize(y);
    substeps += static_cast<int64_t>(rec.Points() - 1) * 200;
  }
  state.counters["ns_per_substep"] = benchmark::Counter(
      static_cast<double>(substeps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BareLoop(benchmark::State& state) { BareLoop<false>(state); }
void BM_BareLoopLibcExp(benchmark::State& state) { BareLoop<true>(state); }

// Whole runs through RunAnalysis, with the result files written to a
// temporary folder.
class TempDir {
 public:
  // The process id in the name keeps two benchmark processes running at once out of each other's
  // folder.
  TempDir() : path_(fs::temp_directory_path() / ("oscilab-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
    const osc::RawRecord r = SyntheticRecord();
    std::ofstream out(path_ / "bench.dat");
    char buf[64];
    for (size_t i = 0; i < r.time.size(); ++i) {
      // Two decimals hold every multiple of 0.02 s exactly as meant. The stream closes when the
      // constructor returns, so the file is complete before a run reads it.
      std::snprintf(buf, sizeof buf, "%.2f,%.9g\n", r.time[i], r.acc[i]);
      out << buf;
    }
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void RunOnce(benchmark::State& state, osc::SpectrumSweep sweep, unsigned threads) {
  // Made before the timed loop and removed after it, so writing the record and clearing the folder
  // do not count.
  TempDir dir;
  osc::RunOptions o;
  o.sweep = sweep;
  o.threads = threads;
  o.workDir = dir.path();
  o.record.userSupplied = true;
  o.record.userPath = "bench.dat";
  for (auto _ : state) {
    const osc::RunResult r = osc::RunAnalysis(osc::DefaultParams(), o);
    benchmark::DoNotOptimize(r.RespDisp);
  }
}

void BM_TimeHistory60s(benchmark::State& state) { RunOnce(state, osc::SpectrumSweep::None, 1); }
void BM_SweepHiRes60s(benchmark::State& state) {
  RunOnce(state, osc::SpectrumSweep::HiRes, static_cast<unsigned>(state.range(0)));
}

}  // namespace

BENCHMARK(BM_Substep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubstepEnergy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLoopLibcExp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeHistory60s)->Unit(benchmark::kMillisecond);
// The argument is the thread count. Real time is used because work on other threads is missing
// from the calling thread's CPU time, and the fixed count makes each figure a single sweep.
BENCHMARK(BM_SweepHiRes60s)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
