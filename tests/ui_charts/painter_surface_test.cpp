#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "ui/fonts.h"
#include "ui/painter_surface.h"
#include "ui/plot_primitives.h"

namespace osc::ui {
namespace {

const QColor kGreen(0, 192, 0);

QImage Canvas(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

bool IsBlack(const QImage& image, int x, int y) { return image.pixelColor(x, y) == Qt::black; }

int BlackInColumn(const QImage& image, int x, int y0, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) n += IsBlack(image, x, y);
  return n;
}

TEST(PainterSurfaceTest, MapsUserCoordinatesOntoTheImage) {
  QImage image = Canvas(200, 100);
  {
    PainterSurface s(image, ChartFont(8.25, true), kGreen, Qt::black);
    s.setScale(0, 10, 20, 0);  // y grows upward
    s.Clear();
    s.Line(2, 5, 18, 5);  // pixels 20..180 on row 50
    s.Point(10, 2);       // pixel (100, 80)
  }
  EXPECT_EQ(image.pixelColor(5, 5), kGreen);
  EXPECT_TRUE(IsBlack(image, 20, 50));
  EXPECT_TRUE(IsBlack(image, 100, 50));
  EXPECT_TRUE(IsBlack(image, 179, 50));
  EXPECT_FALSE(IsBlack(image, 100, 40));
  EXPECT_TRUE(IsBlack(image, 100, 80));
}

TEST(PainterSurfaceTest, TextHeightTakesTheSignOfTheVerticalScale) {
  QImage image = Canvas(200, 100);
  PainterSurface s(image, ChartFont(8.25, true), kGreen, Qt::black);
  s.setScale(0, 10, 20, 0);
  const double up = s.TextHeight("Xg");
  EXPECT_LT(up, 0);
  EXPECT_GT(s.TextWidth("Xg"), 0);
  EXPECT_LT(s.TextWidth("X"), s.TextWidth("XXXX"));
  s.setScale(0, 0, 20, 10);
  EXPECT_DOUBLE_EQ(s.TextHeight("Xg"), -up);
}

TEST(PainterSurfaceTest, LinesFarOutsideTheWindowAreCutToIt) {
  QImage image = Canvas(200, 100);
  {
    PainterSurface s(image, ChartFont(8.25, true), kGreen, Qt::black);
    s.setScale(0, 10, 20, 0);
    s.Clear();
    s.Line(-1e30f, 5, 1e30f, 5);        // across the whole window
    s.Line(-1e30f, -1e30f, -1e29f, 3);  // nowhere near it
  }
  EXPECT_TRUE(IsBlack(image, 0, 50));
  EXPECT_TRUE(IsBlack(image, 199, 50));
  EXPECT_EQ(BlackInColumn(image, 100, 0, 99), 1);
}

TEST(PainterSurfaceTest, FrameFillsTheMiddleTwoThirds) {
  QImage image = Canvas(600, 300);
  {
    PainterSurface s(image, ChartFont(8.25, true), kGreen, Qt::black);
    PlotAxes(s, 0, 10, -100, 80, " ", " ", " ");
  }
  // Frame sides at x = 100 and 500, top and bottom at y = 50 and 250.
  EXPECT_GE(BlackInColumn(image, 100, 50, 250), 199);
  EXPECT_GE(BlackInColumn(image, 500, 50, 250), 199);
  EXPECT_TRUE(IsBlack(image, 300, 250));
  EXPECT_TRUE(IsBlack(image, 300, 50));
  EXPECT_EQ(image.pixelColor(300, 20), kGreen);
  EXPECT_EQ(image.pixelColor(50, 150), kGreen);
}

// A curve of a million points, a zigzag over the whole width, is drawn with
// no gap: every pixel column between its ends holds some of it.
TEST(PainterSurfaceTest, MillionPointCurveLeavesNoGaps) {
  const std::size_t n = 1'000'000;
  std::vector<double> xs(n), ys(n);
  for (std::size_t i = 0; i < n; ++i) {
    xs[i] = static_cast<double>(i) / (n - 1);
    ys[i] = (i % 2 == 0) ? 0.25 : 0.75;
  }
  QImage image = Canvas(400, 100);
  {
    PainterSurface s(image, ChartFont(8.25, true), kGreen, Qt::black);
    s.setScale(0, 1, 1, 0);
    s.Clear();
    PlotCurve(s, xs, ys, n, 0);
  }
  for (int x = 0; x < 400; ++x) {
    ASSERT_GE(BlackInColumn(image, x, 0, 99), 40) << "column " << x;
  }
}

// A long polyline is painted in pieces; the pieces join without a gap.
TEST(PainterSurfaceTest, LongPolylineIsContinuous) {
  const int n = 20001;  // points 2 pixels apart
  std::vector<double> xs(n), ys(n, 5);
  for (int i = 0; i < n; ++i) xs[i] = 2.0 * i + 0.5;
  QImage image = Canvas(2 * n, 10);
  {
    PainterSurface s(image, ChartFont(8.25, true), kGreen, Qt::black);
    s.setScale(0, 0, 2 * n, 10);
    s.Clear();
    PlotCurve(s, xs, ys, n, 0);
  }
  for (int x = 1; x < 2 * (n - 1); ++x) ASSERT_TRUE(IsBlack(image, x, 5)) << "pixel " << x;
}

}  // namespace
}  // namespace osc::ui
