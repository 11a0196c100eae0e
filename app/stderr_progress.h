// Progress of a long run on standard error, once it has lasted a moment.
#pragma once

#include <chrono>
#include <cstdio>

#include "engine/run_observer.h"

namespace osc {

class StderrProgress : public RunObserver {
 public:
  explicit StderrProgress(bool quiet) : quiet_(quiet) {}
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
  void Finish() {
    if (shown_) std::fprintf(stderr, "\rProgress: 100%%\n");
    shown_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool quiet_;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
};

}  // namespace osc
