#include <gtest/gtest.h>

#include <QLocale>

#include "recording_surface.h"
#include "ui/plot_primitives.h"

namespace osc::ui {
namespace {

using test::Mark;
using test::RecordingSurface;

constexpr double kTol = 1e-4;

class PlotPrimitivesTest : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

void ExpectLine(const Mark& m, double x1, double y1, double x2, double y2) {
  EXPECT_EQ(m.kind, Mark::Line);
  EXPECT_NEAR(m.x1, x1, kTol);
  EXPECT_NEAR(m.y1, y1, kTol);
  EXPECT_NEAR(m.x2, x2, kTol);
  EXPECT_NEAR(m.y2, y2, kTol);
}

// Range 0..10 by -100..80, one character 0.25 units wide, a line -10 high.
TEST_F(PlotPrimitivesTest, AxesOfAKnownRangeLandWhereTheFormulasPutThem) {
  RecordingSurface s;
  PlotAxes(s, 0, 10, -100, 80, " ", " Time (s)", " Displ.(mm)");

  // Edges: a quarter of the range beyond the data on every side.
  EXPECT_DOUBLE_EQ(s.scaleLeft(), -2.5);
  EXPECT_DOUBLE_EQ(s.scaleLeft() + s.scaleWidth(), 12.5);
  EXPECT_DOUBLE_EQ(s.scaleTop(), 125);
  EXPECT_DOUBLE_EQ(s.scaleTop() + s.scaleHeight(), -145);

  ASSERT_GE(s.marks.size(), 2u);
  EXPECT_EQ(s.marks[0].kind, Mark::Clear);
  EXPECT_EQ(s.marks[1].kind, Mark::Box);
  EXPECT_FLOAT_EQ(s.marks[1].x1, 0);
  EXPECT_FLOAT_EQ(s.marks[1].y1, -100);
  EXPECT_FLOAT_EQ(s.marks[1].x2, 10);
  EXPECT_FLOAT_EQ(s.marks[1].y2, 80);

  const auto lines = s.Of(Mark::Line);
  ASSERT_EQ(lines.size(), 42u);
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    // Ticks 0.2 long on the left and right sides at y = -82, -64, ..., 80.
    const double y = -100 + 18.0 * k;
    ExpectLine(lines[2 * (k - 1)], 0, y, 0.2, y);
    ExpectLine(lines[2 * (k - 1) + 1], 10, y, 9.8, y);
    // Ticks 5.4 long on the bottom and top sides at x = 1, ..., 10.
    ExpectLine(lines[20 + 2 * (k - 1)], k, -100, k, -94.6);
    ExpectLine(lines[20 + 2 * (k - 1) + 1], k, 80, k, 74.6);
  }
  ExpectLine(lines[40], 0, 0, 10, 0);
  ExpectLine(lines[41], 0, 80, 0, -100);

  struct Expected {
    QString text;
    double x;
    double y;
  };
  // Worked by hand: a line 10 high, a gap of a fifth of a line (2); the
  // caption " Displ.(mm)" (2.75 wide) is wider than the 2.5 margin, so it
  // goes on the line above the frame: its bottom 2 above 80, its top 92.
  const Expected texts[] = {
      {" ", -2.5 + 7.5 - 0.25 * 2 / 2, 125},  // title, centred, at the top edge
      {" Displ.(mm)", -2.5, 92},              // above the frame, at the left edge
      {" Time (s)", 5 - 0.25 * 9 / 2, -102},  // centred, 2 under the frame
      {"-100.00", 0 - 0.25 * 7, -90},      // ends at the frame's left side, level with its bottom
      {"80.00", 0 - 0.25 * 5, 70},         // a line under the top
      {"0.00", 0 - 0.25 * 4 / 2, -102},    // centred on the left side, 2 under the frame
      {"10.00", 10 - 0.25 * 5 / 2, -102},  // centred on the right side
  };
  const auto printed = s.Of(Mark::Text);
  ASSERT_EQ(printed.size(), std::size(texts));
  for (std::size_t i = 0; i < printed.size(); ++i) {
    SCOPED_TRACE(texts[i].text.toStdString());
    EXPECT_EQ(printed[i].text, texts[i].text);
    EXPECT_NEAR(printed[i].x1, texts[i].x, kTol);
    EXPECT_NEAR(printed[i].y1, texts[i].y, kTol);
  }
  EXPECT_FLOAT_EQ(s.currentX(), 0);
  EXPECT_FLOAT_EQ(s.currentY(), 0);
}

TEST_F(PlotPrimitivesTest, AxesAreDrawnEvenWhenZeroIsOutsideTheRange) {
  RecordingSurface s;
  PlotAxes(s, 1, 3, 50, 60, " ", " ", " ");
  const auto lines = s.Of(Mark::Line);
  ASSERT_EQ(lines.size(), 42u);
  ExpectLine(lines[40], 1, 0, 3, 0);
  ExpectLine(lines[41], 0, 60, 0, 50);
}

TEST_F(PlotPrimitivesTest, RangeLabelsGroupThousandsWithTwoDecimals) {
  struct Case {
    QLocale locale;
    double value;
    const char* text;
  };
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QLocale de(QLocale::German, QLocale::Germany);
  const Case cases[] = {
      {us, 0, "0.00"},
      {us, 1234.5, "1,234.50"},
      {us, -1234.5, "-1,234.50"},
      {us, -0.5, "-0.50"},
      {us, 1e6, "1,000,000.00"},
      {us, -0.004, "0.00"},  // no minus on a value that rounds to zero
      {de, 1234.5, "1.234,50"},
      {de, -1234.5, "-1.234,50"},
      {QLocale::c(), 12345.678, "12,345.68"},  // grouped even where the locale omits it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString() + " " + std::to_string(c.value));
    QLocale::setDefault(c.locale);
    EXPECT_EQ(FormatRangeLabel(c.value), QString::fromUtf8(c.text));
  }
}

TEST_F(PlotPrimitivesTest, CurveIsOnePolylineInTheGivenStyleAndLeavesTheSurfaceStyle) {
  const std::vector<double> xs = {0, 1, 2, 3};
  const std::vector<double> ys = {5, -1, 4, 2};
  struct Case {
    std::size_t count;
    std::size_t lines;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{4, 3}}) {
    SCOPED_TRACE(c.count);
    RecordingSurface s;
    s.setLineStyle(2);
    PlotCurve(s, xs, ys, c.count, 0);
    EXPECT_EQ(s.lineStyle(), 2);
    EXPECT_EQ(s.Of(Mark::Point).size(), c.count == 0 ? 0u : 1u);
    const auto lines = s.Of(Mark::Line);
    ASSERT_EQ(lines.size(), c.lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ExpectLine(lines[i], xs[i], ys[i], xs[i + 1], ys[i + 1]);
      EXPECT_EQ(lines[i].style, 0);
    }
  }
}

}  // namespace
}  // namespace osc::ui
