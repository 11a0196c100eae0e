#include "python/py_run.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "model/error.h"

namespace osc::py {

namespace {

// A poll of 20 ms answers Ctrl-C well within a fraction of a second; the
// library itself looks at the stop flag every few hundred substeps.
constexpr auto kPoll = std::chrono::milliseconds(20);

}  // namespace

void RunWatched(const std::function<void(RunObserver&)>& work, const pybind11::object& progress,
                bool watch) {
  WatchedRun observer;
  std::exception_ptr workError;
  const bool hasProgress = !progress.is_none();
  if (!watch) {
    {
      pybind11::gil_scoped_release unlocked;
      try {
        work(observer);
      } catch (...) {
        workError = std::current_exception();
      }
    }
    if (workError) std::rethrow_exception(workError);
    if (hasProgress) progress(1.0);
    return;
  }

  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::optional<pybind11::error_already_set> pythonError;  // Ctrl-C or the callback's
  double shown = -1;
  {
    // The worker never touches Python objects; only this thread does.
    pybind11::gil_scoped_release unlocked;
    std::thread worker([&] {
      try {
        work(observer);
      } catch (...) {
        workError = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(m);
      done = true;
      cv.notify_one();
    });
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m);
        if (cv.wait_for(lock, kPoll, [&] { return done; })) break;
      }
      if (pythonError) continue;  // already stopping; wait for the worker
      const pybind11::gil_scoped_acquire locked;
      try {
        if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
        const double f = observer.Fraction();
        if (hasProgress && f != shown) {
          shown = f;
          progress(f);
        }
      } catch (pybind11::error_already_set& e) {
        pythonError.emplace(std::move(e));
        observer.Stop();
      }
    }
    worker.join();
  }
  if (pythonError) {
    // The run ended by its stop (or finished first): the Python error wins.
    throw std::move(*pythonError);
  }
  if (workError) std::rethrow_exception(workError);
  if (hasProgress) progress(1.0);
}

}  // namespace osc::py
