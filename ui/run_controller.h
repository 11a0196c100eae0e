// Keeps the window alive while an analysis runs on the GUI thread: the run
// asks it every few hundred substeps whether to stop, and it lets the window
// process its events about every 20 ms (not at every substep, which would
// multiply the run time).
#pragma once

#include <QElapsedTimer>
#include <functional>

#include "engine/analysis.h"

namespace osc::ui {

class RunController : public RunObserver {
 public:
  static constexpr int kYieldMs = 20;

  explicit RunController(std::function<void(double)> onProgress);

  void OnProgress(double fraction) override;
  // Inside long record intervals too, so the bar never stands still.
  void OnRecordTime(double seconds, double recordSeconds, double fraction) override;
  bool ShouldStop() override;

  // Asks the run to stop at its next look (Esc, Exit).
  void RequestStop() { stop_ = true; }
  bool isStopRequested() const { return stop_; }
  // True once the run has asked anything: it has got past its checks and
  // created its result files.
  bool hasStarted() const { return started_; }

 private:
  std::function<void(double)> onProgress_;
  QElapsedTimer sinceYield_;
  bool stop_ = false;
  bool started_ = false;
};

}  // namespace osc::ui
