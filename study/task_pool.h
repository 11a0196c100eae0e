// Study tasks on the program's scheduler, each worker thread with its own
// last-record cache; the finished tasks come back in the order they finish.
// A thread takes, with the task at the front of the queue, the queued tasks
// of the next periods of its record and damping that can share the kernel's
// lanes (StudyTaskGroupSize). The distributed run and the sharded run feed it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/task_scheduler.h"
#include "model/error.h"
#include "study/study.h"
#include "study/study_task.h"

namespace osc {

struct TaskOutcome {
  std::size_t task = 0;
  TaskRows rows;
  bool failed = false;
  Error::Kind errorKind = Error::Kind::Input;
  std::string message;  // the failure's message
};

class TaskPool {
 public:
  // threads >= 1. `workers`: the threads of every process sharing the
  // study's tasks (ranks x threads), for the group size; 0: `threads`. The
  // study must outlive the pool. Every submitted task runs, whatever fails
  // before it.
  TaskPool(const Study& study, unsigned threads, std::size_t workers = 0);
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void Submit(std::size_t task) { scheduler_->Submit(task); }
  // Queues the tasks at once, so that no thread starts on the first of a
  // group before the rest of it is queued.
  void Submit(const std::vector<std::size_t>& tasks) { scheduler_->Submit(tasks); }
  // A finished task, or nothing when none finished within `wait`.
  std::optional<TaskOutcome> Next(std::chrono::milliseconds wait);
  // Tasks submitted and not yet returned by Next.
  std::size_t InFlight() const { return scheduler_->InFlight(); }
  unsigned threads() const { return scheduler_->threads(); }
  // Tasks a thread may take at once.
  std::size_t groupSize() const { return scheduler_->batchSize(); }

 private:
  std::mutex mu_;
  std::map<std::size_t, TaskOutcome> outcomes_;  // by task, until Next returns them
  std::unique_ptr<TaskScheduler> scheduler_;     // last: its threads use the members above
};

// Computes the given tasks (in the order given, a thread taking the next
// whenever it is free) and returns their rows by task index. When tasks
// fail, no task after the earliest failed index is started, and the earliest
// failure is thrown once the tasks before it are done, so the error is the
// same for every thread count. `onDone(finished, total)` after each task.
std::vector<std::pair<std::size_t, TaskRows>> ComputeTasks(
    const Study& study, const std::vector<std::size_t>& tasks, unsigned threads,
    const std::function<void(std::size_t, std::size_t)>& onDone = {});

}  // namespace osc
