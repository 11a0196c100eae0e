#include "study/task_pool.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/sweep_kernel.h"

namespace osc {

TaskPool::TaskPool(const Study& study, unsigned threads, std::size_t workers)
    : study_(study),
      kernelWidth_(SweepKernelWidth()),
      groupSize_(
          StudyTaskGroupSize(study, kernelWidth_, workers ? workers : std::max(1u, threads))) {
  for (unsigned i = 0; i < std::max(1u, threads); ++i) threads_.emplace_back([this] { Work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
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

void TaskPool::Submit(const std::vector<std::size_t>& tasks) {
  if (tasks.empty()) return;
  {
    std::lock_guard lock(mu_);
    todo_.insert(todo_.end(), tasks.begin(), tasks.end());
    inFlight_ += tasks.size();
  }
  todoCv_.notify_all();
}

std::optional<TaskOutcome> TaskPool::Next(std::chrono::milliseconds wait) {
  std::unique_lock lock(mu_);
  if (!doneCv_.wait_for(lock, wait, [this] { return !done_.empty(); })) return std::nullopt;
  TaskOutcome o = std::move(done_.front());
  done_.pop_front();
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
    std::vector<std::size_t> group;
    {
      std::unique_lock lock(mu_);
      todoCv_.wait(lock, [this] { return stop_ || !todo_.empty(); });
      if (stop_) return;
      group.push_back(todo_.front());
      todo_.pop_front();
      // The next periods of the same record and damping, if queued in order.
      const std::size_t P = study_.periods.size();
      while (group.size() < groupSize_ && !todo_.empty() && todo_.front() == group.back() + 1 &&
             todo_.front() / P == group.front() / P) {
        group.push_back(todo_.front());
        todo_.pop_front();
      }
    }
    std::vector<TaskOutcome> outcomes(group.size());
    try {
      const StudyTask t = StudyTaskAt(study_, group.front());
      std::vector<TaskResult> results =
          ComputeStudyTaskGroup(study_, cache.Get(study_, t.record), t.damping, t.period,
                                group.size(), kernelWidth_, never);
      for (std::size_t j = 0; j < group.size(); ++j) {
        if (!results[j].error) {
          outcomes[j].rows = std::move(results[j].rows);
          continue;
        }
        try {
          std::rethrow_exception(results[j].error);
        } catch (const Error& e) {
          outcomes[j].failed = true;
          outcomes[j].errorKind = e.kind();
          outcomes[j].message = e.what();
        } catch (const std::exception& e) {
          outcomes[j].failed = true;
          outcomes[j].errorKind = Error::Kind::Arithmetic;
          outcomes[j].message = e.what();
        }
      }
    } catch (const Error& e) {
      for (TaskOutcome& o : outcomes) {
        o.failed = true;
        o.errorKind = e.kind();
        o.message = e.what();
      }
    } catch (const std::exception& e) {
      for (TaskOutcome& o : outcomes) {
        o.failed = true;
        o.errorKind = Error::Kind::Arithmetic;
        o.message = e.what();
      }
    }
    {
      std::lock_guard lock(mu_);
      for (std::size_t j = 0; j < group.size(); ++j) {
        outcomes[j].task = group[j];
        done_.push_back(std::move(outcomes[j]));
      }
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
    // Enough queued for every thread to fill the kernel's lanes, queued at
    // once.
    std::vector<std::size_t> more;
    while (pool.InFlight() + more.size() < pool.threads() * pool.groupSize() &&
           next < tasks.size()) {
      const std::size_t k = tasks[next++];
      if (k < failAt) more.push_back(k);
    }
    pool.Submit(more);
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
      out.emplace_back(o->task, std::move(o->rows));
    }
    if (onDone) onDone(finished, tasks.size());
  }
  if (failAt != kNone) throw Error(failure.errorKind, failure.message);
  return out;
}

}  // namespace osc
