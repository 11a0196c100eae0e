// Progress of a long run on standard error, once it has lasted a moment,
// shared by the command-line programs.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

#include "app/stop_signals.h"
#include "engine/run_observer.h"

namespace osc {

class StderrProgress : public RunObserver {
 public:
  // `takeStopSignal` answers the run's stop question: the signal that asks
  // the run to stop, or 0 (by default a pending SIGINT or SIGTERM, blocked by
  // BlockStopSignals).
  explicit StderrProgress(bool quiet, std::function<int()> takeStopSignal = TakeStopSignal)
      : quiet_(quiet), takeStopSignal_(std::move(takeStopSignal)) {}

  bool ShouldStop() override {
    if (signal_ == 0 && takeStopSignal_) signal_ = takeStopSignal_();
    return signal_ != 0;
  }
  // The signal that stopped the run (0 when none did).
  int Signal() const { return signal_; }

  void OnProgress(double fraction) override { Show(fraction, nullptr); }
  void OnRecordTime(double seconds, double recordSeconds, double fraction) override {
    const double t[2] = {seconds, recordSeconds};
    Show(fraction, t);
  }

  // Ends the progress line: at 100 % when the run completed.
  void Finish(bool completed = true) {
    if (!shown_) return;
    if (completed) {
      std::fprintf(stderr, "\rProgress: 100%%%*s\n", 40, "");
    } else {
      std::fprintf(stderr, "\n");
    }
    shown_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Shown once the run has lasted half a second, then every fifth of a
  // second while the run reports, with the record time when it is known;
  // the blanks wipe the end of a longer line shown before.
  void Show(double fraction, const double* recordTime) {
    if (quiet_) return;
    const auto now = Clock::now();
    if (now - start_ < std::chrono::milliseconds(500) ||
        now - last_ < std::chrono::milliseconds(200)) {
      return;
    }
    last_ = now;
    if (recordTime) {
      std::fprintf(stderr, "\rProgress: %5.1f%% (t = %.6g s of %.6g s)   ", fraction * 100.0,
                   recordTime[0], recordTime[1]);
    } else {
      std::fprintf(stderr, "\rProgress: %3d%%%*s", static_cast<int>(fraction * 100.0), 30, "");
    }
    shown_ = true;
  }

  bool quiet_;
  std::function<int()> takeStopSignal_;
  bool shown_ = false;
  int signal_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
};

}  // namespace osc
