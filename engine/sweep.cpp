#include "engine/sweep.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <span>
#include <utility>

#include "engine/modes.h"
#include "engine/period_lanes.h"
#include "engine/period_run.h"
#include "engine/sweep_kernel.h"
#include "engine/task_scheduler.h"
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
// calling thread writes finished lines in sweep order and answers the
// observer. A group stops when the user cancels or when an earlier period
// has failed (its error is the one the run reports).
void RunParallel(const SweepJob& job, int lanes, SpectrumFiles& spectra,
                 TimeHistoryFiles& lastPeriodFiles, std::vector<SpectrumLine>& lines) {
  RunObserver* observer = job.observer;
  const int count = static_cast<int>(job.periods.size());
  std::vector<PeriodPeaks> peaks(count);
  JobRun run;
  run.jobs.resize(count);
  for (int j = 0; j < count; ++j) run.jobs[j] = static_cast<std::size_t>(j);
  run.threads = job.threads;
  run.inOrder = true;
  // Groups of consecutive periods; the last period writes the time-history
  // files and is a group of its own, run last.
  run.work.batchSize = static_cast<std::size_t>(GroupSize(lanes, count, job.threads));
  run.work.joins = [count](std::size_t last, std::size_t next) {
    return next == last + 1 && next + 1 < static_cast<std::size_t>(count);
  };
  run.work.run = [&](unsigned, std::span<const std::size_t> batch,
                     const std::function<bool()>& stop, std::exception_ptr* errors) {
    const int first = static_cast<int>(batch.front()), n = static_cast<int>(batch.size());
    std::vector<Outcome> out(n);
    RunGroup(job, lanes, first, n, stop, {}, lastPeriodFiles, out.data());
    for (int l = 0; l < n; ++l) {
      peaks[first + l] = out[l].peaks;
      errors[l] = out[l].error;
    }
  };
  bool stopping = false;
  run.shouldStop = [&] { return stopping = observer && observer->ShouldStop(); };
  run.onFinished = [&](std::size_t j, bool) {
    const double T = job.periods[j];
    spectra.Write(T, peaks[j].disp, peaks[j].acc);
    lines.push_back({T, peaks[j].disp, peaks[j].acc});
    // The periods finished in sweep order before a stop are kept silently.
    if (observer && !stopping) observer->OnProgress(static_cast<double>(lines.size()) / count);
  };
  RunJobs(run);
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
