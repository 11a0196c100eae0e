#include "engine/sweep.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/modes.h"
#include "engine/period_run.h"

namespace osc {

namespace {

// The sweep on the calling thread, period after period.
void RunSerial(const SweepJob& job, SpectrumFiles& spectra, TimeHistoryFiles& lastPeriodFiles,
               std::vector<SpectrumLine>& lines) {
  RunObserver* observer = job.observer;
  const int count = static_cast<int>(job.periods.size());
  const double N = static_cast<double>(job.record->Points());
  for (int j = 0; j < count; ++j) {
    const double T = job.periods[j];
    const ParamSet pj = PeriodParams(job.base, T);
    const double tStart = job.record->RecTime[1];
    const double tEnd = job.record->RecTime[job.record->Points()];
    CountdownPoll poll{[observer, tStart, tEnd, j, count](double t) {
      if (!observer) return false;
      observer->OnRecordTime(t, tEnd, (j + (t - tStart) / (tEnd - tStart)) / count);
      return observer->ShouldStop();
    }};
    const auto onInterval = [&](size_t i) {
      if (observer) observer->OnProgress((j + static_cast<double>(i) / N) / count);
    };
    TimeHistoryFiles* files = j == count - 1 ? &lastPeriodFiles : nullptr;
    const PeriodPeaks pk = IntegratePeriod(pj, job.nonlinear, *job.record, files, poll, onInterval);
    spectra.Write(T, pk.disp, pk.acc);
    lines.push_back({T, pk.disp, pk.acc});
    if (observer) observer->OnProgress(static_cast<double>(j + 1) / count);
  }
}

// The periods on job.threads workers while the calling thread writes finished
// lines in sweep order and answers the observer. A worker stops when the user
// cancels or when an earlier period has failed (its error is the one the run
// reports).
void RunParallel(const SweepJob& job, SpectrumFiles& spectra, TimeHistoryFiles& lastPeriodFiles,
                 std::vector<SpectrumLine>& lines) {
  RunObserver* observer = job.observer;
  const int count = static_cast<int>(job.periods.size());
  std::vector<PeriodPeaks> peaks(count);
  std::vector<char> done(count, 0);
  std::vector<std::exception_ptr> errors(count);
  std::atomic<int> next{0};
  std::atomic<int> failAt{count};  // the earliest failed period so far
  std::atomic<bool> cancel{false};
  std::mutex mu;
  std::condition_variable cv;

  const auto worker = [&] {
    for (;;) {
      const int j = next.fetch_add(1);
      if (j >= count || j > failAt.load() || cancel.load()) return;
      std::exception_ptr error;
      PeriodPeaks pk;
      try {
        const ParamSet p = PeriodParams(job.base, job.periods[j]);
        CountdownPoll poll{[&cancel, &failAt, j](double) {
          return cancel.load(std::memory_order_relaxed) ||
                 failAt.load(std::memory_order_relaxed) < j;
        }};
        TimeHistoryFiles* files = j == count - 1 ? &lastPeriodFiles : nullptr;
        pk = IntegratePeriod(p, job.nonlinear, *job.record, files, poll, [](size_t) {});
      } catch (...) {
        error = std::current_exception();
        int seen = failAt.load();
        while (j < seen && !failAt.compare_exchange_weak(seen, j)) {
        }
      }
      {
        std::lock_guard lock(mu);
        peaks[j] = pk;
        errors[j] = error;
        done[j] = 1;
      }
      cv.notify_one();
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(job.threads);
  for (unsigned t = 0; t < job.threads; ++t) pool.emplace_back(worker);
  // Safe to call twice: a cancel joins the workers and then throws through
  // the handler below, which joins again.
  const auto joinAll = [&] {
    for (auto& t : pool) {
      if (t.joinable()) t.join();
    }
  };

  int written = 0;
  std::exception_ptr failure;
  try {
    std::unique_lock lock(mu);
    while (written < count && !failure) {
      cv.wait_for(lock, std::chrono::milliseconds(20));
      while (written < count && done[written]) {
        if (errors[written]) {
          failure = errors[written];
          break;
        }
        const PeriodPeaks pk = peaks[written];
        lock.unlock();
        const double T = job.periods[written];
        spectra.Write(T, pk.disp, pk.acc);
        lines.push_back({T, pk.disp, pk.acc});
        ++written;
        if (observer) observer->OnProgress(static_cast<double>(written) / count);
        lock.lock();
      }
      if (failure || written == count) break;
      lock.unlock();
      const bool stopNow = observer && observer->ShouldStop();
      lock.lock();
      if (stopNow) {
        cancel.store(true);
        lock.unlock();
        joinAll();
        // The periods finished in sweep order before the stop are kept.
        while (written < count && done[written] && !errors[written]) {
          const double T = job.periods[written];
          spectra.Write(T, peaks[written].disp, peaks[written].acc);
          lines.push_back({T, peaks[written].disp, peaks[written].acc});
          ++written;
        }
        ThrowCancelled();
      }
    }
  } catch (...) {
    cancel.store(true);
    joinAll();
    throw;
  }
  cancel.store(true);
  joinAll();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::vector<SpectrumLine> RunSweep(const SweepJob& job, SpectrumFiles& spectra,
                                   TimeHistoryFiles& lastPeriodFiles) {
  std::vector<SpectrumLine> lines;
  lines.reserve(job.periods.size());
  if (job.threads <= 1) {
    RunSerial(job, spectra, lastPeriodFiles, lines);
  } else {
    RunParallel(job, spectra, lastPeriodFiles, lines);
  }
  return lines;
}

}  // namespace osc
