#include "ui/run_controller.h"

#include <QCoreApplication>

namespace osc::ui {

namespace {

// Qt's drawing code can leave the upper halves of the AVX registers dirty.
// The integration loop is SSE code, and on many processors every SSE
// instruction then pays a state-transition penalty until the registers are
// cleared: runs from the window were measured 25 % slower without this.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void ClearUpperVectorState() { __builtin_ia32_vzeroupper(); }
void AfterForeignCode() {
  if (__builtin_cpu_supports("avx")) ClearUpperVectorState();
}
#else
void AfterForeignCode() {}
#endif

}  // namespace

RunController::RunController(std::function<void(double)> onProgress)
    : onProgress_(std::move(onProgress)) {
  sinceYield_.start();
}

void RunController::OnProgress(double fraction) {
  started_ = true;
  if (onProgress_) onProgress_(fraction);
}

void RunController::OnRecordTime(double, double, double fraction) {
  started_ = true;
  if (onProgress_) onProgress_(fraction);
}

bool RunController::ShouldStop() {
  started_ = true;
  if (sinceYield_.elapsed() >= kYieldMs) {
    QCoreApplication::processEvents();
    AfterForeignCode();
    sinceYield_.restart();
  }
  return stop_;
}

}  // namespace osc::ui
