#include "engine/sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/modes.h"
#include "engine/period_lanes.h"
#include "engine/period_run.h"
#include "engine/sweep_kernel.h"
#include "model/error.h"

namespace osc {

namespace {

// The peaks of one period, or the error that stopped it.
using Outcome = PeriodOutcome;

// Periods [first, first + n) of the job: in the lanes of the sweep kernel
// when width > 1, else one after another. The last period of the job writes
// the time-history files, so it runs alone after the others.
// Only a cancellation from `stop` is thrown; other errors go to `out`.
void RunGroup(const SweepJob& job, int width, int first, int n, const std::function<bool()>& stop,
              const std::function<void(size_t)>& onInterval, TimeHistoryFiles& lastPeriodFiles,
              Outcome* out) {
  const int count = static_cast<int>(job.periods.size());
  const int inLanes = first + n == count ? n - 1 : n;
  RunPeriodsInLanes(job.base, job.nonlinear, *job.record, job.periods.data() + first,
                    static_cast<std::size_t>(inLanes), width, stop, onInterval, out);
  if (inLanes < n) {
    out[n - 1] = RunPeriodAlone(job.base, job.nonlinear, *job.record, job.periods[count - 1], stop,
                                &lastPeriodFiles);
  }
}

// Periods per group: the kernel's lanes, but at least three groups per
// thread, so threads finish close together and a stop late in the sweep
// keeps most lines.
int GroupSize(int lanes, int count, unsigned threads) {
  return std::max(1, std::min(lanes, count / (3 * static_cast<int>(threads))));
}

// The first period of group t and its period count: groups of `width` over
// all periods but the last, which writes the time-history files and is a
// group of its own, run last as it always was.
// A group of no periods: there are no more.
std::pair<int, int> Group(int t, int width, int count) {
  const int groups = (count - 1 + width - 1) / width;
  if (t < groups) return {t * width, std::min(width, count - 1 - t * width)};
  return {count - 1, t == groups ? 1 : 0};
}

// The sweep on the calling thread, a group of periods at a time.
void RunSerialGroups(const SweepJob& job, int lanes, SpectrumFiles& spectra,
                     TimeHistoryFiles& lastPeriodFiles, std::vector<SpectrumLine>& lines) {
  RunObserver* observer = job.observer;
  const int count = static_cast<int>(job.periods.size());
  const int width = GroupSize(lanes, count, 1);
  const double N = static_cast<double>(job.record->Points());
  const std::function<bool()> stop = [observer] { return observer && observer->ShouldStop(); };
  const double tEnd = job.record->RecTime[job.record->Points()];
  std::vector<Outcome> out(width);
  for (int t = 0;; ++t) {
    const auto [first, n] = Group(t, width, count);
    if (n == 0) break;
    std::fill(out.begin(), out.end(), Outcome{});
    const auto onInterval = [&](size_t i) {
      if (!observer) return;
      // Within a group the progress moves by one period at most, so that
      // the fraction shown never runs ahead of the periods a stop keeps by
      // more than the one in hand: the group's periods finish together.
      const double fraction = (first + static_cast<double>(i) / N) / count;
      observer->OnRecordTime(job.record->RecTime[i], tEnd, fraction);
      observer->OnProgress(fraction);
    };
    RunGroup(job, lanes, first, n, stop, onInterval, lastPeriodFiles, out.data());
    for (int l = 0; l < n; ++l) {
      if (out[l].error) std::rethrow_exception(out[l].error);
      const double T = job.periods[first + l];
      spectra.Write(T, out[l].peaks.disp, out[l].peaks.acc);
      lines.push_back({T, out[l].peaks.disp, out[l].peaks.acc});
    }
    if (observer) observer->OnProgress(static_cast<double>(first + n) / count);
  }
}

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

// The periods, in groups of `width`, on job.threads workers while the
// calling thread writes finished lines in sweep order and answers the observer. A worker stops when
// the user cancels or when an earlier period has failed (its error is the one the run reports).
void RunParallel(const SweepJob& job, int lanes, SpectrumFiles& spectra,
                 TimeHistoryFiles& lastPeriodFiles, std::vector<SpectrumLine>& lines) {
  RunObserver* observer = job.observer;
  const int count = static_cast<int>(job.periods.size());
  const int width = GroupSize(lanes, count, job.threads);
  std::vector<PeriodPeaks> peaks(count);
  std::vector<char> done(count, 0);
  std::vector<std::exception_ptr> errors(count);
  std::atomic<int> next{0};
  std::atomic<int> failAt{count};  // the earliest failed period so far
  std::atomic<bool> cancel{false};
  std::mutex mu;
  std::condition_variable cv;

  const auto worker = [&] {
    std::vector<Outcome> out(width);
    for (;;) {
      const std::pair<int, int> group = Group(next.fetch_add(1), width, count);
      const int first = group.first, n = group.second;
      if (n == 0 || first > failAt.load() || cancel.load()) return;
      std::fill(out.begin(), out.end(), Outcome{});
      const std::function<bool()> stop = [&cancel, &failAt, first] {
        return cancel.load(std::memory_order_relaxed) ||
               failAt.load(std::memory_order_relaxed) < first;
      };
      try {
        RunGroup(job, lanes, first, n, stop, {}, lastPeriodFiles, out.data());
      } catch (...) {
        for (int l = 0; l < n; ++l) out[l].error = std::current_exception();
      }
      for (int l = 0; l < n; ++l) {
        if (!out[l].error) continue;
        const int j = first + l;
        int seen = failAt.load();
        while (j < seen && !failAt.compare_exchange_weak(seen, j)) {
        }
        break;
      }
      {
        std::lock_guard lock(mu);
        for (int l = 0; l < n; ++l) {
          peaks[first + l] = out[l].peaks;
          errors[first + l] = out[l].error;
          done[first + l] = 1;
        }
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
  const int width = SweepKernelWidth();
  if (job.threads > 1) {
    RunParallel(job, width, spectra, lastPeriodFiles, lines);
  } else if (width > 1) {
    RunSerialGroups(job, width, spectra, lastPeriodFiles, lines);
  } else {
    RunSerial(job, spectra, lastPeriodFiles, lines);
  }
  return lines;
}

}  // namespace osc
