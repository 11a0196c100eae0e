// The program's one scheduler: worker threads that run numbered jobs, a few
// consecutive ones at a time, with one rule for failures (the earliest job
// wins, so the error reported is the same for every thread count), one for
// cancelling and one way of telling progress. The analysis sweep, every
// study, a shard and each rank of the MPI program run their work here.
#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace osc {

// The worker threads to use when none were asked for: one per hardware
// thread, at least one.
unsigned HardwareThreads();

// What one worker thread does with a batch of jobs.
struct SchedulerWork {
  // Computes `batch` on worker `worker` (0 .. threads-1, for a worker's own
  // caches) and sets errors[i] for each job that failed. `stop()` turns true
  // once the batch's results are no longer wanted; the work may then throw
  // (a throw fails every job of the batch).
  std::function<void(unsigned worker, std::span<const std::size_t> batch,
                     const std::function<bool()>& stop, std::exception_ptr* errors)>
      run;
  // Jobs a worker takes at once, and whether job `next` may follow job
  // `last` in one batch (jobs are taken from the front of the queue).
  std::size_t batchSize = 1;
  std::function<bool(std::size_t last, std::size_t next)> joins;
  // When true, a job numbered after a failed one is not started (it comes
  // back as skipped) and a running batch after it is asked to stop.
  bool skipAfterFailure = true;
};

class TaskScheduler {
 public:
  struct Finished {
    std::size_t job = 0;
    std::exception_ptr error;  // null when the job succeeded
    bool skipped = false;      // not run: an earlier job had failed
  };

  TaskScheduler(unsigned threads, SchedulerWork work);
  // Stops the workers (queued jobs are dropped, running ones asked to stop)
  // and joins them.
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  void Submit(std::span<const std::size_t> jobs);
  void Submit(std::size_t job) { Submit(std::span<const std::size_t>(&job, 1)); }
  // A finished job, or nothing when none finished within `wait`.
  std::optional<Finished> Next(std::chrono::milliseconds wait);
  // Jobs submitted and not yet returned by Next.
  std::size_t InFlight() const;
  // Drops the queued jobs, asks the running batches to stop and returns
  // once every worker has ended; the jobs finished by then stay for Next.
  void Cancel();
  unsigned threads() const { return threads_; }
  std::size_t batchSize() const;

 private:
  struct State;  // the queue, the finished jobs and the threads
  std::unique_ptr<State> state_;
  unsigned threads_ = 1;
};

// A fixed list of jobs run to the end on the scheduler.
struct JobRun {
  std::vector<std::size_t> jobs;  // in the order they are handed out
  unsigned threads = 1;           // at least 1
  SchedulerWork work;
  // Told on the calling thread of each finished job (ok: without error), as
  // they finish, or in the order of `jobs` when inOrder.
  std::function<void(std::size_t job, bool ok)> onFinished;
  bool inOrder = false;
  // Asked on the calling thread every 20 ms; true cancels the run.
  std::function<bool()> shouldStop;
};

// Runs every job. When jobs fail, the one with the lowest number is thrown
// once every job numbered before it has finished, whatever the thread count.
// A cancel throws "cancelled"; with inOrder, the jobs finished in order
// before it are told first.
void RunJobs(const JobRun& run);

}  // namespace osc
