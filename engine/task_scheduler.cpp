#include "engine/task_scheduler.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/period_run.h"

namespace osc {

namespace {

// Doubles as "no failure yet": being the largest value, it lets the first failing job pass the
// plain `<` test.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

}  // namespace

unsigned HardwareThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

struct TaskScheduler::State {
  SchedulerWork work;
  std::mutex mu;
  std::condition_variable todoCv, doneCv;
  std::deque<std::size_t> todo;
  std::deque<Finished> done;
  std::size_t inFlight = 0;
  bool closing = false;
  std::atomic<bool> cancel{false};
  std::atomic<std::size_t> failAt{kNone};  // the lowest failed job so far
  std::vector<std::thread> workers;

  // The next batch from the front of the queue, or none when closing. Jobs
  // after a failed one come back skipped instead.
  std::vector<std::size_t> Take() {
    std::vector<std::size_t> batch;
    std::unique_lock lock(mu);
    for (;;) {
      // An empty batch ends the worker, so when skipping empties the queue the loop waits again
      // instead of returning.
      todoCv.wait(lock, [this] { return closing || !todo.empty(); });
      if (closing) return {};
      bool skipped = false;
      while (!todo.empty() && work.skipAfterFailure && todo.front() > failAt.load()) {
        done.push_back({todo.front(), nullptr, true});
        todo.pop_front();
        skipped = true;
      }
      if (skipped) doneCv.notify_all();
      if (!todo.empty()) break;
    }
    batch.push_back(todo.front());
    todo.pop_front();
    // Without a `joins` function each batch holds one job, whatever batchSize says.
    while (batch.size() < work.batchSize && !todo.empty() && work.joins &&
           work.joins(batch.back(), todo.front())) {
      batch.push_back(todo.front());
      todo.pop_front();
    }
    return batch;
  }

  void Work(unsigned worker) {
    for (;;) {
      const std::vector<std::size_t> batch = Take();
      if (batch.empty()) return;
      const std::size_t first = batch.front();
      const bool skipAfterFailure = work.skipAfterFailure;
      // The comparison is strict, so a failure inside the batch itself does not stop it: a batch
      // of 4 and 5 stops for job 3, not for job 4.
      const std::function<bool()> stop = [this, first, skipAfterFailure] {
        return cancel.load(std::memory_order_relaxed) ||
               (skipAfterFailure && failAt.load(std::memory_order_relaxed) < first);
      };
      std::vector<std::exception_ptr> errors(batch.size());
      try {
        work.run(worker, batch, stop, errors.data());
      } catch (...) {
        std::fill(errors.begin(), errors.end(), std::current_exception());
      }
      {
        // Under the lock, so that a job skipped for this failure comes back
        // after it.
        std::lock_guard lock(mu);
        for (std::size_t i = 0; i < batch.size(); ++i) {
          if (errors[i] && batch[i] < failAt.load()) failAt.store(batch[i]);
          done.push_back({batch[i], errors[i], false});
        }
      }
      doneCv.notify_all();
    }
  }

  // May run twice, from Cancel and then the destructor: the second call finds an empty queue and
  // no joinable thread. Dropped jobs leave inFlight here because Next will never return them.
  void Close() {
    {
      std::lock_guard lock(mu);
      closing = true;
      cancel.store(true);
      inFlight -= todo.size();
      todo.clear();
    }
    // The lock is released before joining, since the workers need it to see `closing` and to hand
    // in their last batch.
    todoCv.notify_all();
    for (auto& t : workers) {
      if (t.joinable()) t.join();
    }
  }
};

TaskScheduler::TaskScheduler(unsigned threads, SchedulerWork work)
    : state_(std::make_unique<State>()), threads_(std::max(1u, threads)) {
  // Must be in place before the first thread starts, as the workers read it at once.
  state_->work = std::move(work);
  if (state_->work.batchSize < 1) state_->work.batchSize = 1;
  state_->workers.reserve(threads_);
  for (unsigned i = 0; i < threads_; ++i)
    state_->workers.emplace_back([this, i] { state_->Work(i); });
}

TaskScheduler::~TaskScheduler() { state_->Close(); }

std::size_t TaskScheduler::batchSize() const { return state_->work.batchSize; }

void TaskScheduler::Submit(std::span<const std::size_t> jobs) {
  {
    std::lock_guard lock(state_->mu);
    state_->todo.insert(state_->todo.end(), jobs.begin(), jobs.end());
    state_->inFlight += jobs.size();
  }
  state_->todoCv.notify_all();
}

std::optional<TaskScheduler::Finished> TaskScheduler::Next(std::chrono::milliseconds wait) {
  std::unique_lock lock(state_->mu);
  if (!state_->doneCv.wait_for(lock, wait, [this] { return !state_->done.empty(); }))
    return std::nullopt;
  Finished f = std::move(state_->done.front());
  state_->done.pop_front();
  // A finished job counts as in flight until it is collected here.
  --state_->inFlight;
  return f;
}

std::size_t TaskScheduler::InFlight() const {
  std::lock_guard lock(state_->mu);
  return state_->inFlight;
}

void TaskScheduler::Cancel() { state_->Close(); }

void RunJobs(const JobRun& run) {
  const std::size_t n = run.jobs.size();
  // Also keeps the clamp below valid, whose upper bound must not be under 1.
  if (n == 0) return;
  std::unordered_map<std::size_t, std::size_t> position;  // job -> index in run.jobs
  for (std::size_t i = 0; i < n; ++i) position.emplace(run.jobs[i], i);
  std::vector<char> finished(n, 0), ok(n, 0);
  std::vector<std::exception_ptr> errors(n);
  std::size_t finishedCount = 0, told = 0;  // told: the in-order cursor
  std::size_t failAt = kNone, failPos = 0;
  std::size_t beforeFailure = 0;  // unfinished jobs numbered before failAt

  // Stops at the first unfinished or failed job. With jobs 5, 6, 7, finishing 6 tells nothing;
  // finishing 5 then tells 5 and 6.
  const auto tellInOrder = [&] {
    while (told < n && finished[told] && ok[told]) {
      if (run.onFinished) run.onFinished(run.jobs[told], true);
      ++told;
    }
  };

  TaskScheduler scheduler(std::clamp<unsigned>(run.threads, 1, static_cast<unsigned>(n)), run.work);
  scheduler.Submit(run.jobs);
  // Over when every job has finished, or a failure and every job before it.
  const auto over = [&] { return finishedCount == n || (failAt != kNone && beforeFailure == 0); };
  for (;;) {
    if (over()) break;
    if (const auto f = scheduler.Next(std::chrono::milliseconds(20))) {
      const std::size_t i = position.at(f->job);
      finished[i] = 1;
      ++finishedCount;
      // Uses the old failAt, so it comes before the update. If job 3 fails while 0 and 1 are
      // unfinished, the count is 2; if 1 then fails, the recount leaves 1, for job 0.
      if (failAt != kNone && f->job < failAt) --beforeFailure;
      if (f->error && !f->skipped && f->job < failAt) {
        failAt = f->job;
        failPos = i;
        beforeFailure = 0;
        for (std::size_t k = 0; k < n; ++k) beforeFailure += !finished[k] && run.jobs[k] < failAt;
      }
      ok[i] = !f->error && !f->skipped;
      errors[i] = f->error;
      if (run.inOrder) {
        tellInOrder();
      } else if (!f->skipped && run.onFinished) {
        run.onFinished(f->job, ok[i]);
      }
    }
    // Not asked once the run is over, so a late stop cannot replace its result.
    if (!over() && run.shouldStop && run.shouldStop()) {
      scheduler.Cancel();
      if (run.inOrder) {
        // Cancel has joined the workers, so a zero wait is enough to collect everything left.
        while (const auto f = scheduler.Next(std::chrono::milliseconds(0))) {
          const std::size_t i = position.at(f->job);
          finished[i] = 1;
          ok[i] = !f->error && !f->skipped;
        }
        tellInOrder();
      }
      ThrowCancelled();
    }
  }
  scheduler.Cancel();
  if (failAt != kNone) std::rethrow_exception(errors[failPos]);
}

}  // namespace osc
