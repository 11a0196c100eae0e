/*
 * Runs study tasks on worker threads and gathers their rows or failures. Submit queues a task
 * index, Work computes it and queues the outcome, and Next hands that outcome to the caller, with
 * one mutex guarding both queues, the in-flight count and the stop flag. ComputeTasks drives a
 * pool this way through a list of tasks.
 */
#include "spectra/task_pool.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace osc {

TaskPool::TaskPool(const Study& study, unsigned threads) : study_(study) {
  for (unsigned i = 0; i < std::max(1u, threads); ++i) threads_.emplace_back([this] { Work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
    // Queued tasks are dropped, but one already being computed runs to its end, since its stop
    // callback always answers false, and the join waits for it.
    todo_.clear();
  }
  todoCv_.notify_all();
  for (auto& t : threads_) t.join();
}

void TaskPool::Submit(std::size_t task) {
  {
    std::lock_guard lock(mu_);
    todo_.push_back(task);
    ++inFlight_;
  }
  todoCv_.notify_one();
}

std::optional<TaskOutcome> TaskPool::Next(std::chrono::milliseconds wait) {
  std::unique_lock lock(mu_);
  if (!doneCv_.wait_for(lock, wait, [this] { return !done_.empty(); })) return std::nullopt;
  TaskOutcome o = std::move(done_.front());
  done_.pop_front();
  // Counted down here, not when a worker finishes, so zero in flight means no outcome is left to
  // collect.
  --inFlight_;
  return o;
}

std::size_t TaskPool::InFlight() const {
  std::lock_guard lock(mu_);
  return inFlight_;
}

void TaskPool::Work() {
  TaskRecordCache cache;
  const StopRequested never = [] { return false; };
  for (;;) {
    std::size_t k;
    {
      std::unique_lock lock(mu_);
      todoCv_.wait(lock, [this] { return stop_ || !todo_.empty(); });
      if (stop_) return;
      k = todo_.front();
      todo_.pop_front();
    }
    TaskOutcome o;
    o.task = k;
    try {
      const StudyTask t = StudyTaskAt(study_, k);
      o.rows = ComputeStudyTask(study_, cache.Get(study_, t.record), t.damping, t.period, never);
    } catch (const Error& e) {
      o.failed = true;
      o.errorKind = e.kind();
      o.message = e.what();
    } catch (const std::exception& e) {
      o.failed = true;
      o.errorKind = Error::Kind::Arithmetic;
      o.message = e.what();
    }
    {
      std::lock_guard lock(mu_);
      done_.push_back(std::move(o));
    }
    doneCv_.notify_all();
  }
}

std::vector<std::pair<std::size_t, TaskRows>> ComputeTasks(
    const Study& study, const std::vector<std::size_t>& tasks, unsigned threads,
    const std::function<void(std::size_t, std::size_t)>& onDone) {
  std::vector<std::pair<std::size_t, TaskRows>> out;
  out.reserve(tasks.size());
  TaskPool pool(study, std::clamp<unsigned>(threads, 1, std::max<unsigned>(1, tasks.size())));
  std::size_t next = 0, finished = 0;
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::size_t failAt = kNone;
  TaskOutcome failure;
  for (;;) {
    while (pool.InFlight() < pool.threads() && next < tasks.size()) {
      const std::size_t k = tasks[next++];
      // After a failure only smaller indices still start, so the lowest failing index is reported
      // whatever the thread timing: if 7 fails first, 5 still runs and its failure would replace
      // 7's.
      if (k < failAt) pool.Submit(k);
    }
    if (pool.InFlight() == 0) break;
    std::optional<TaskOutcome> o = pool.Next(std::chrono::milliseconds(100));
    if (!o) continue;
    ++finished;
    if (o->failed) {
      if (o->task < failAt) {
        failAt = o->task;
        failure = std::move(*o);
      }
    } else {
      // Rows arrive in order of completion, so each entry carries its task index.
      out.emplace_back(o->task, std::move(o->rows));
    }
    if (onDone) onDone(finished, tasks.size());
  }
  if (failAt != kNone) throw Error(failure.errorKind, failure.message);
  return out;
}

}  // namespace osc
