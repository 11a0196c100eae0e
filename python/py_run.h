// Long calls from Python: the work runs without the interpreter lock, on a
// worker thread, while the calling thread watches for Ctrl-C and tells an
// optional progress callback how far the work has come.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <functional>

#include "engine/run_observer.h"

namespace osc::py {

// The observer handed to the library: stops the run when the watcher asks,
// and keeps the fraction done for the progress callback. The two measures of
// a time history (intervals done, record time reached) differ a little: the
// larger is kept, so the callback never sees a step back. Told by one
// thread, the one that runs the work.
class WatchedRun : public RunObserver {
 public:
  bool ShouldStop() override { return stop_.load(std::memory_order_relaxed); }
  void OnProgress(double fraction) override { Advance(fraction); }
  void OnRecordTime(double, double, double fraction) override { Advance(fraction); }
  void Stop() { stop_.store(true, std::memory_order_relaxed); }
  double Fraction() const { return fraction_.load(std::memory_order_relaxed); }

 private:
  void Advance(double fraction) {
    if (fraction > fraction_.load(std::memory_order_relaxed))
      fraction_.store(fraction, std::memory_order_relaxed);
  }

  std::atomic<bool> stop_{false};
  std::atomic<double> fraction_{0.0};
};

// Runs `work(observer)` with the interpreter lock released. `watch` false
// runs it on the calling thread (for work too short to be worth a thread:
// Ctrl-C is then seen when it returns); true runs it on a worker while the
// calling thread, every 20 ms, checks Python's signals (a pending
// KeyboardInterrupt stops the run through the observer's stop flag and is
// raised once the worker has finished) and calls `progress(fraction)` when the
// fraction has changed (an exception it raises stops the run too, and is
// raised). Errors of the work are rethrown on the calling thread.
void RunWatched(const std::function<void(RunObserver&)>& work, const pybind11::object& progress,
                bool watch);

}  // namespace osc::py
