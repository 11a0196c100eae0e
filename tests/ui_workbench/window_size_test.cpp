// The workbench and the oscillator window fit a 1024 x 768 screen: their
// smallest layouts are within it (less a title bar and frame), and they open
// no larger than the screen they are on.
#include <gtest/gtest.h>

#include <QScreen>

#include "study/single_oscillator.h"
#include "ui/history_window.h"
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

// 1024 x 768 less a title bar (about 30 px) and frame (about 8 px a side).
const QSize kSmallScreen(1024 - 16, 768 - 40);

void ExpectFits(QWidget& w, const char* name) {
  const QSize min = w.minimumSizeHint().expandedTo(w.minimumSize());
  EXPECT_LE(min.width(), kSmallScreen.width()) << name;
  EXPECT_LE(min.height(), kSmallScreen.height()) << name;
  const QSize free = w.screen()->availableGeometry().size();
  EXPECT_LE(w.width(), std::max(free.width(), min.width())) << name;
  EXPECT_LE(w.height(), std::max(free.height(), min.height())) << name;
}

TEST(WindowSize, WorkbenchAndOscillatorWindowFit1024x768) {
  WorkbenchWindow bench([] { return DefaultParams(); }, nullptr);
  ExpectFits(bench, "workbench");
  OscillatorHistory h;
  h.title = "test";
  h.timeS = {0, 0.01, 0.02};
  h.dispMm = h.accG = h.force = h.inputKj = h.kineticKj = h.dampingKj = h.springKj = {0, 1, 0};
  HistoryWindow history(h);
  ExpectFits(history, "oscillator window");
}

}  // namespace
}  // namespace osc::ui
