#include "ui/run_controller.h"

#include <QCoreApplication>

namespace osc::ui {

RunController::RunController(std::function<void(double)> onProgress)
    : onProgress_(std::move(onProgress)) {
  sinceYield_.start();
}

void RunController::OnProgress(double fraction) {
  started_ = true;
  if (onProgress_) onProgress_(fraction);
}

bool RunController::ShouldStop() {
  started_ = true;
  if (sinceYield_.elapsed() >= kYieldMs) {
    QCoreApplication::processEvents();
    sinceYield_.restart();
  }
  return stop_;
}

}  // namespace osc::ui
