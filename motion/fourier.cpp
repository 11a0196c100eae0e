#include "motion/fourier.h"

#include <fftw3.h>

#include <cmath>
#include <memory>
#include <mutex>

#include "model/error.h"
#include "motion/uniform_step.h"

namespace osc {

namespace {

// FFTW's planner keeps process-wide state and may not be entered by two
// threads at once; executing a finished plan may. This lock is the one piece
// of shared state the module needs.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

struct FftwFree {
  void operator()(void* p) const { fftw_free(p); }
};

}  // namespace

FourierSpectrum FourierAmplitudeOf(const std::vector<double>& samples, double dt) {
  const size_t n = samples.size();
  if (n == 0) throw Error(Error::Kind::Input, "a Fourier spectrum needs at least one sample");
  const size_t bins = n / 2 + 1;
  std::unique_ptr<double, FftwFree> in(static_cast<double*>(fftw_malloc(sizeof(double) * n)));
  std::unique_ptr<fftw_complex, FftwFree> out(
      static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * bins)));
  if (!in || !out) throw Error(Error::Kind::Limit, "no memory for the Fourier transform");
  fftw_plan plan;
  {
    // FFTW_ESTIMATE: the plan does not depend on timings, so the digits do
    // not change from run to run.
    std::lock_guard<std::mutex> guard(PlannerLock());
    plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in.get(), out.get(), FFTW_ESTIMATE);
  }
  if (plan == nullptr) throw Error(Error::Kind::Limit, "FFTW could not plan the transform");
  for (size_t i = 0; i < n; ++i) in.get()[i] = samples[i];
  fftw_execute(plan);
  {
    std::lock_guard<std::mutex> guard(PlannerLock());
    fftw_destroy_plan(plan);
  }
  FourierSpectrum s;
  s.frequencyHz.resize(bins);
  s.amplitude.resize(bins);
  for (size_t k = 0; k < bins; ++k) {
    s.frequencyHz[k] = static_cast<double>(k) / (static_cast<double>(n) * dt);
    s.amplitude[k] = std::hypot(out.get()[k][0], out.get()[k][1]) * dt;
  }
  return s;
}

FourierSpectrum FourierAmplitude(const RawRecord& rec, bool padToPowerOfTwo) {
  const double dt = RequireUniformStep(rec, "a Fourier spectrum");
  std::vector<double> samples = rec.acc;
  if (padToPowerOfTwo) {
    size_t m = 1;
    while (m < samples.size()) m *= 2;
    samples.resize(m, 0.0);
  }
  return FourierAmplitudeOf(samples, dt);
}

}  // namespace osc
