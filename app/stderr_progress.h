// Progress of a long run on standard error, once it has lasted a moment; a
// pending SIGINT or SIGTERM (blocked by BlockStopSignals) asks it to stop.
#pragma once

#include <chrono>
#include <cstdio>

#include "app/stop_signals.h"
#include "engine/run_observer.h"

namespace osc {

class StderrProgress : public RunObserver {
 public:
  explicit StderrProgress(bool quiet) : quiet_(quiet) {}
  bool ShouldStop() override {
    if (signal_ == 0) signal_ = TakeStopSignal();
    return signal_ != 0;
  }
  // The signal that stopped the run (0 when none did).
  int Signal() const { return signal_; }
  void OnProgress(double fraction) override {
    if (quiet_) return;
    const auto now = Clock::now();
    if (now - start_ < std::chrono::milliseconds(500) ||
        now - last_ < std::chrono::milliseconds(200))
      return;
    last_ = now;
    std::fprintf(stderr, "\rProgress: %3d%%", static_cast<int>(fraction * 100.0));
    shown_ = true;
  }
  // Ends the progress line: at 100 % when the run completed, else where it
  // stopped, so that a message after it starts a line of its own.
  void Finish(bool completed = true) {
    if (shown_) std::fputs(completed ? "\rProgress: 100%\n" : "\n", stderr);
    shown_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool quiet_;
  bool shown_ = false;
  int signal_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
};

}  // namespace osc
