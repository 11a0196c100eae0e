/*
 * Runs study tasks in batches on scheduler threads and hands back their rows or failures.
 * StudyTaskWork builds the batching rule and the work function for both users, which differ in
 * where they keep an outcome. TaskPool stores outcomes in a map until Next collects them, while
 * ComputeTasks works through a fixed list and gathers rows as tasks finish. In both, workers fill
 * the map under a mutex and the scheduler's report of a finished task says which entry to take.
 */
#include "study/task_pool.h"

#include <algorithm>
#include <exception>
#include <span>

#include "engine/sweep_kernel.h"

namespace osc {

namespace {

// Sets o's failure from the exception in flight.
void KeepFailure(TaskOutcome& o) {
  // Must be called from a catch block: with no exception in flight, the bare throw ends the
  // program.
  try {
    throw;
  } catch (const Error& e) {
    o.failed = true;
    o.errorKind = e.kind();
    o.message = e.what();
  } catch (const std::exception& e) {
    o.failed = true;
    o.errorKind = Error::Kind::Arithmetic;
    o.message = e.what();
  }
}

// How the scheduler runs study tasks: consecutive periods of one record and
// damping share a batch; `keep` takes each task's outcome.
SchedulerWork StudyTaskWork(const Study& study, std::vector<TaskRecordCache>& caches,
                            std::size_t workers, const std::function<void(TaskOutcome&&)>& keep) {
  // The elastic recursion gains from the widest lanes, the oscillator's
  // kernel runs fastest at four.
  const int kernelWidth =
      study.kind == OscillatorKind::Elastic ? ElasticKernelWidth() : SweepKernelWidth();
  const std::size_t P = study.periods.size();
  SchedulerWork work;
  work.batchSize = StudyTaskGroupSize(study, kernelWidth, workers);
  // Neighbouring indices share a record and damping when their quotients by P agree. With P = 10,
  // tasks 13 and 14 join (1 and 1), but 19 and 20 do not (1 and 2).
  work.joins = [P](std::size_t last, std::size_t next) {
    return next == last + 1 && next / P == last / P;
  };
  // Study and caches are held by reference and must outlive this function. Each worker uses its
  // own cache without a lock, so there must be one for every worker number.
  work.run = [&study, &caches, keep, kernelWidth](
                 unsigned worker, std::span<const std::size_t> batch,
                 const std::function<bool()>& stop, std::exception_ptr* errors) {
    std::vector<TaskOutcome> outcomes(batch.size());
    try {
      // Decoding the first task is enough: joins made the others the periods right after it, so
      // results[j] belongs to batch[j].
      const StudyTask t = StudyTaskAt(study, batch.front());
      std::vector<TaskResult> results =
          ComputeStudyTaskGroup(study, caches[worker].Get(study, t.record), t.damping, t.period,
                                batch.size(), kernelWidth, stop);
      for (std::size_t j = 0; j < batch.size(); ++j) {
        if (!results[j].error) {
          outcomes[j].rows = std::move(results[j].rows);
          continue;
        }
        // One task's failure stays its own; the rest of the batch keep their rows.
        try {
          std::rethrow_exception(results[j].error);
        } catch (...) {
          KeepFailure(outcomes[j]);
        }
      }
    } catch (...) {
      // An exception from the cache or the group call itself belongs to no single task, so the
      // whole batch fails with it.
      for (TaskOutcome& o : outcomes) KeepFailure(o);
    }
    for (std::size_t j = 0; j < batch.size(); ++j) {
      outcomes[j].task = batch[j];
      // Built before keep, which moves the message away.
      if (outcomes[j].failed)
        errors[j] = std::make_exception_ptr(Error(outcomes[j].errorKind, outcomes[j].message));
      keep(std::move(outcomes[j]));
    }
  };
  return work;
}

}  // namespace

TaskPool::TaskPool(const Study& study, unsigned threads, std::size_t workers) {
  // One cache per thread, kept for the pool's life by the work function.
  auto caches = std::make_shared<std::vector<TaskRecordCache>>(std::max(1u, threads));
  const std::size_t sharing = workers ? workers : std::max(1u, threads);
  SchedulerWork work = StudyTaskWork(study, *caches, sharing, [this](TaskOutcome&& o) {
    std::lock_guard lock(mu_);
    outcomes_[o.task] = std::move(o);
  });
  work.skipAfterFailure = false;
  // The inner function has only a reference to the caches; capturing the shared pointer beside it
  // keeps them alive as long as the work.
  work.run = [caches, run = std::move(work.run)](
                 unsigned worker, std::span<const std::size_t> b, const std::function<bool()>& stop,
                 std::exception_ptr* errors) { run(worker, b, stop, errors); };
  scheduler_ = std::make_unique<TaskScheduler>(threads, std::move(work));
}

std::optional<TaskOutcome> TaskPool::Next(std::chrono::milliseconds wait) {
  // Waits before taking mu_, so that workers can store outcomes meanwhile.
  const auto f = scheduler_->Next(wait);
  if (!f) return std::nullopt;
  std::lock_guard lock(mu_);
  // Not tested for a miss: the work function stores the outcome before it returns.
  const auto it = outcomes_.find(f->job);
  TaskOutcome o = std::move(it->second);
  outcomes_.erase(it);
  return o;
}

std::vector<std::pair<std::size_t, TaskRows>> ComputeTasks(
    const Study& study, const std::vector<std::size_t>& tasks, unsigned threads,
    const std::function<void(std::size_t, std::size_t)>& onDone) {
  std::vector<std::pair<std::size_t, TaskRows>> out;
  out.reserve(tasks.size());
  std::mutex mu;
  std::map<std::size_t, TaskRows> rows;  // by task, until the calling thread takes them
  // No more caches than tasks, and at least one: 8 threads with 3 tasks give 3. The thread count
  // is taken from here so that worker numbers stay in range.
  std::vector<TaskRecordCache> caches(
      std::clamp<unsigned>(threads, 1, std::max<unsigned>(1, tasks.size())));
  JobRun run;
  run.jobs = tasks;
  run.threads = static_cast<unsigned>(caches.size());
  run.work = StudyTaskWork(study, caches, run.threads, [&](TaskOutcome&& o) {
    // Nothing to store: the error reaches the scheduler through the errors array.
    if (o.failed) return;
    std::lock_guard lock(mu);
    rows[o.task] = std::move(o.rows);
  });
  std::size_t finished = 0;
  run.onFinished = [&](std::size_t task, bool ok) {
    ++finished;
    if (ok) {
      std::lock_guard lock(mu);
      const auto it = rows.find(task);
      out.emplace_back(task, std::move(it->second));
      rows.erase(it);
    }
    // Outside the lock, so a slow callback does not hold up the workers; failed tasks count as
    // finished too.
    if (onDone) onDone(finished, tasks.size());
  };
  RunJobs(run);
  return out;
}

}  // namespace osc
