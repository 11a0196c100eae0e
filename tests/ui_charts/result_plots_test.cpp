/*
 * Checks how result files become chart windows: Display takes a mode and a folder, reads the files
 * and fills either the three time history windows or the two spectrum windows. The tests look
 * windows up by name and compare their captions, geometry and axis ranges with the extremes of
 * small files written by the fixture. Later tests call Display again on the same object, to show
 * that windows are reused and that a failed load changes none of the charts checked. The last ones
 * compare what a window paints with the image it keeps.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QWidget>

#include "error_message.h"
#include "files.h"
#include "model/error.h"
#include "temp_dir.h"
#include "ui/chart_window.h"
#include "ui/result_plots.h"
#include "ui/twips.h"

namespace osc::ui {
namespace {

using Lines = osctest::Pairs;

class ResultPlotsTest : public ::testing::Test {
 protected:
  // The extremes written here are the axis ranges expected below: displacement -4 to 6,
  // acceleration -0.25 to 0.5, force -80 to 120. The three time history files have equally many
  // lines, which Display needs.
  void SetUp() override {
    // The default locale is shared by the whole process and shapes the range labels, so it is
    // fixed here and put back in TearDown.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    osctest::WritePairFile(dir_ / "dyndisp.dat", {{0.01, 2}, {0.02, -4}, {0.03, 6}});
    osctest::WritePairFile(dir_ / "dynacc.dat", {{0.01, 0.5}, {0.02, -0.25}, {0.03, 0.125}});
    osctest::WritePairFile(dir_ / "dynloops.dat", {{2, 40}, {-4, -80}, {6, 120}});
    osctest::WritePairFile(dir_ / "dispspec.dat", {{0.1, 1}, {0.2, 3}, {0.3, 2}});
    osctest::WritePairFile(dir_ / "accspec.dat", {{0.1, 0.4}, {0.2, 0.9}, {0.3, 0.6}});
  }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  // Gives null for a window that has not been created, since qobject_cast passes null through; the
  // tests rely on this to show that a window is absent.
  ChartWindow* Chart(const char* name) const {
    return qobject_cast<ChartWindow*>(plots_.window(QString::fromLatin1(name)));
  }

  osctest::TempDir dir_;
  ResultPlots plots_;
};

struct WindowCase {
  const char* name;
  const char* caption;
  int left, top, width, height;  // twips
  bool minMaxButtons;
  double xMin, xMax, yMin, yMax;
};

// A failed ASSERT leaves only this helper, so the calling test still goes on to its other windows.
void ExpectWindow(ChartWindow* w, const WindowCase& c) {
  SCOPED_TRACE(c.name);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->objectName(), QString::fromLatin1(c.name));
  EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.caption));
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isWindow());
  EXPECT_EQ(w->parentWidget(), nullptr);
  // Sizes and positions are given in twips and converted for the window itself, so the check does
  // not depend on one screen resolution.
  EXPECT_EQ(w->size(), QSize(TwipsToPixels(c.width, w), TwipsToPixels(c.height, w)));
  EXPECT_EQ(w->pos(), QPoint(TwipsToPixels(c.left, w), TwipsToPixels(c.top, w)));
  EXPECT_EQ(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), c.minMaxButtons);
  ASSERT_TRUE(w->chart().has_value());
  EXPECT_DOUBLE_EQ(w->chart()->xMin, c.xMin);
  EXPECT_DOUBLE_EQ(w->chart()->xMax, c.xMax);
  EXPECT_DOUBLE_EQ(w->chart()->yMin, c.yMin);
  EXPECT_DOUBLE_EQ(w->chart()->yMax, c.yMax);
}

TEST_F(ResultPlotsTest, TimeHistoryModesShowTheThreeTimeHistoryWindows) {
  // Both modes run on the same plots_, so the second pass checks windows that are already open.
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    plots_.Display(mode, dir_.path());
    ExpectWindow(Chart("Form2"), {"Form2", "Displacement-Time History", 7500, 7230, 7230, 2730,
                                  false, 0, 0.03, -4, 6});
    ExpectWindow(Chart("Form4"), {"Form4", "Acceleration - Time History", 7500, 3855, 7245, 2880,
                                  false, 0, 0.03, -0.25, 0.5});
    // Here the horizontal axis takes the displacement range, -4 to 6. The time axes instead start
    // at 0, although the first time in the files is 0.01.
    ExpectWindow(Chart("Form5"),
                 {"Form5", "Force-Displacement ", 7500, 540, 7260, 2805, false, -4, 6, -80, 120});
    EXPECT_EQ(plots_.window("Form7"), nullptr);
    EXPECT_EQ(plots_.window("Form8"), nullptr);
  }
}

TEST_F(ResultPlotsTest, EveryOtherModeShowsTheSpectra) {
  for (int mode : {0, 3, 4, 5, 6}) {
    SCOPED_TRACE(mode);
    plots_.Display(mode, dir_.path());
    // The period axis starts at 0 though the first period is 0.1, while the vertical axis starts
    // at the smallest value, 1, and not at zero.
    ExpectWindow(Chart("Form7"), {"Form7", "Displacement Response Spectrum", 7500, 540, 7230, 2730,
                                  true, 0, 0.3, 1, 3});
    ExpectWindow(Chart("Form8"), {"Form8", "Acceleration Response Spectrum", 7500, 3855, 7230, 2730,
                                  true, 0, 0.3, 0.4, 0.9});
    EXPECT_EQ(plots_.window("Form2"), nullptr);
  }
}

TEST_F(ResultPlotsTest, AnOpenWindowIsRedrawnInPlace) {
  plots_.Display(1, dir_.path());
  ChartWindow* first = Chart("Form2");
  first->hide();  // closed by the user
  // Still three lines, to match dynacc.dat; the next test shows that differing line counts are
  // refused.
  osctest::WritePairFile(dir_ / "dyndisp.dat", {{0.01, 7}, {0.02, 8}, {0.03, 9}});
  plots_.Display(1, dir_.path());
  EXPECT_EQ(Chart("Form2"), first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_DOUBLE_EQ(first->chart()->yMin, 7);
  EXPECT_DOUBLE_EQ(first->chart()->yMax, 9);
}

TEST_F(ResultPlotsTest, AFileProblemLeavesTheWindowsAsTheyWere) {
  // Before any window exists: none is created.
  osctest::WritePairFile(dir_ / "dynacc.dat", {{0.01, 0.5}, {0.02, -0.25}});
  // dynacc.dat is readable but has two lines against three in dyndisp.dat. The displacement window
  // must not appear either, though its own file is good.
  EXPECT_THROW(plots_.Display(1, dir_.path()), osc::Error);
  EXPECT_EQ(plots_.window("Form2"), nullptr);
  EXPECT_EQ(plots_.window("Form5"), nullptr);

  osctest::WritePairFile(dir_ / "dynacc.dat", {{0.01, 0.5}, {0.02, -0.25}, {0.03, 0.125}});
  plots_.Display(1, dir_.path());
  const QImage before = Chart("Form4")->image();
  dir_.Write("dynloops.dat", "2,40\r\n-4,-80\r\nsix,120\r\n");
  // Good new accelerations beside a broken dynloops.dat: if charts were filled as each file was
  // read, Form4 would now reach 7 instead of 0.5.
  osctest::WritePairFile(dir_ / "dynacc.dat", {{0.01, 5}, {0.02, 6}, {0.03, 7}});
  osctest::ExpectErrorNaming([&] { plots_.Display(1, dir_.path()); }, {"dynloops.dat, line 3"});
  EXPECT_DOUBLE_EQ(Chart("Form4")->chart()->yMax, 0.5);
  EXPECT_EQ(Chart("Form4")->image(), before);
}

// Every window, the spectra too, repaints its chart from the kept image.
TEST_F(ResultPlotsTest, WindowsPaintTheirKeptChart) {
  plots_.Display(1, dir_.path());
  // The spectra open beside the time history windows, so all five exist at once.
  plots_.Display(3, dir_.path());
  for (const char* name : {"Form2", "Form4", "Form5", "Form7", "Form8"}) {
    SCOPED_TRACE(name);
    ChartWindow* w = Chart(name);
    // QImage equality also compares the formats, so both pictures are brought to the same one
    // first.
    const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage kept = w->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), kept.size());
    EXPECT_EQ(shown, kept);
    // The frame's left side runs down the window at a sixth of its width.
    const int x = w->width() / 6;
    int black = 0;
    // The frame runs from a sixth to five sixths of the height, and two pixels are left off at
    // each end. At a height of 182 this looks at rows 32 to 148, 117 in all, of which more than 91
    // must be black.
    for (int y = w->height() / 6 + 2; y < w->height() * 5 / 6 - 2; ++y) {
      black += kept.pixelColor(x, y) == Qt::black;
    }
    EXPECT_GT(black, w->height() / 2);
  }
}

TEST_F(ResultPlotsTest, AResizedWindowDrawsItsChartAtTheNewSize) {
  plots_.Display(1, dir_.path());
  ChartWindow* w = Chart("Form2");
  w->resize(600, 300);
  const QImage shown = w->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(600, 300));
  // The old picture stretched to the new size would also have its frame at a sixth of the width,
  // so the kept image's own size is checked too.
  EXPECT_EQ(w->image().size(), QSize(600, 300));
  // The frame's left side at x = 100, from y = 50 to 250.
  int black = 0;
  // Looks at 196 rows, two pixels clear of each corner, and asks for more than 150 black ones.
  for (int y = 52; y < 248; ++y) black += shown.pixelColor(100, y) == Qt::black;
  EXPECT_GT(black, 150);
}

}  // namespace
}  // namespace osc::ui
