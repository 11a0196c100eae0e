/*
 * Checks how the result files of a run become chart specifications. Tests write small pair files
 * into a temporary folder, load them with LoadTimeHistory or LoadSpectra, pass the series to
 * TimeHistoryCharts or SpectrumCharts, and compare windows, captions and axis limits.
 * MakeDrawableRange, which orders two limits and widens them when they lie too close, is also
 * called directly.
 */
#include <gtest/gtest.h>

#include "data/result_files.h"
#include "files.h"
#include "model/error.h"
#include "temp_dir.h"
#include "ui/result_charts.h"

namespace osc::ui {
namespace {

using Lines = osctest::Pairs;

// The result refers into the list passed in, so the caller must keep that list alive. A window
// that is not there throws, which fails the test with its name.
const ChartSpec& Find(const std::vector<ChartSpec>& charts, const std::string& window) {
  for (const ChartSpec& c : charts) {
    if (c.window == window) return c;
  }
  throw std::runtime_error("no chart " + window);
}

void ExpectRange(const ChartSpec& c, double xMin, double xMax, double yMin, double yMax) {
  SCOPED_TRACE(c.window);
  EXPECT_DOUBLE_EQ(c.xMin, xMin);
  EXPECT_DOUBLE_EQ(c.xMax, xMax);
  EXPECT_DOUBLE_EQ(c.yMin, yMin);
  EXPECT_DOUBLE_EQ(c.yMax, yMax);
}

TEST(ResultSeriesTest, TimeHistoryChartsTakeTheirRangesFromTheData) {
  osctest::TempDir dir;
  // Values beyond 1000 in both directions stay inside the ranges.
  osctest::WritePairFile(dir / "dyndisp.dat", {{0.01, 1.5}, {0.02, -2000}, {0.03, 1500}});
  // These times lie 0.001 after those of dyndisp.dat, and both history charts are expected to end
  // at 0.031, the last time here, not at 0.03.
  osctest::WritePairFile(dir / "dynacc.dat", {{0.011, 0.1}, {0.021, 0.2}, {0.031, -0.3}});
  // The 9s must not reach a chart: Form5 takes its x limits, -2000 to 1500, from the displacements
  // in dyndisp.dat.
  osctest::WritePairFile(dir / "dynloops.dat", {{9, 10}, {9, 20}, {9, -30}});

  const TimeHistorySeries s = LoadTimeHistory(dir.path());
  const auto charts = TimeHistoryCharts(s);
  ASSERT_EQ(charts.size(), 3u);
  EXPECT_EQ(charts[0].window, "Form2");
  EXPECT_EQ(charts[1].window, "Form4");
  EXPECT_EQ(charts[2].window, "Form5");
  ExpectRange(charts[0], 0, 0.031, -2000, 1500);
  ExpectRange(charts[1], 0, 0.031, -0.3, 0.2);
  ExpectRange(charts[2], -2000, 1500, -30, 20);
  // The loops pair each displacement with the force of the same line.
  EXPECT_EQ(*charts[2].xs, s.disp);
  EXPECT_EQ(*charts[2].ys, s.force);
  EXPECT_EQ(charts[0].caption, "Displacement-Time History");
  EXPECT_EQ(charts[1].caption, "Acceleration - Time History");
  EXPECT_EQ(charts[2].caption, "Force-Displacement ");
  EXPECT_EQ(charts[0].yCaption, " Displ.(mm)");
  EXPECT_EQ(charts[1].yCaption, " Floor acc.(g)");
  EXPECT_EQ(charts[2].xCaption, " Displacement (mm)");
  EXPECT_EQ(charts[2].yCaption, " Force (kN)");
  for (const ChartSpec& c : charts) EXPECT_EQ(c.title, " ");
}

// Negative displacement and acceleration maxima are raised to 0; minima and
// the force maximum stay as read; a range of zero height is widened.
TEST(ResultSeriesTest, MaximaClampAndFlatRangesWiden) {
  struct Case {
    const char* name;
    Lines disp, acc, loops;
    double dispMin, dispMax, accMin, accMax, forceMin, forceMax;
  };
  // In the first row the maxima read are -3, -0.1 and -2; the first two become 0 and the force
  // keeps its -2.
  const Case cases[] = {
      {"all negative",
       {{1, -5}, {2, -3}},
       {{1, -0.2}, {2, -0.1}},
       {{0, -7}, {0, -2}},
       -5,
       0,
       -0.2,
       0,
       -7,
       -2},
      {"all above 1000",
       {{1, 1500}, {2, 2500}},
       {{1, 0.1}, {2, 0.3}},
       {{0, 1200}, {0, 1300}},
       1500,
       2500,
       0.1,
       0.3,
       1200,
       1300},
      // Constant 50 widens by a tenth, constant 0.25 and 0 by 1.
      {"constant",
       {{1, 50}, {2, 50}},
       {{1, 0.25}, {2, 0.25}},
       {{0, 0}, {0, 0}},
       45,
       55,
       -0.75,
       1.25,
       -1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    osctest::TempDir dir;
    osctest::WritePairFile(dir / "dyndisp.dat", c.disp);
    osctest::WritePairFile(dir / "dynacc.dat", c.acc);
    osctest::WritePairFile(dir / "dynloops.dat", c.loops);
    const auto charts = TimeHistoryCharts(LoadTimeHistory(dir.path()));
    ExpectRange(Find(charts, "Form2"), 0, 2, c.dispMin, c.dispMax);
    ExpectRange(Find(charts, "Form4"), 0, 2, c.accMin, c.accMax);
    // The loops chart has the clamped and widened displacement limits on its x axis, so the
    // constant row expects 45 to 55 here too.
    ExpectRange(Find(charts, "Form5"), c.dispMin, c.dispMax, c.forceMin, c.forceMax);
  }
}

TEST(ResultSeriesTest, SpectraStartAtTheFirstPeriodOnAnAxisFromZero) {
  osctest::TempDir dir;
  Lines disp, acc;
  // Displacement rises from 2 to 40 while acceleration falls from 1 to 0.05, so limits taken from
  // the first and last lines would come out reversed in one chart.
  for (int j = 1; j <= 20; ++j) {
    disp.push_back({0.1 * j, 2.0 * j});
    acc.push_back({0.1 * j, 1.0 / j});
  }
  osctest::WritePairFile(dir / "dispspec.dat", disp);
  osctest::WritePairFile(dir / "accspec.dat", acc);
  const SpectrumSeries s = LoadSpectra(dir.path());
  ASSERT_EQ(s.period.size(), 20u);
  // Only the axis starts at 0; the series itself gets no extra point there.
  EXPECT_DOUBLE_EQ(s.period.front(), 0.1);
  const auto charts = SpectrumCharts(s);
  ASSERT_EQ(charts.size(), 2u);
  EXPECT_EQ(charts[0].window, "Form7");
  EXPECT_EQ(charts[0].caption, "Displacement Response Spectrum");
  EXPECT_EQ(charts[0].xCaption, " Period (s)");
  EXPECT_EQ(charts[0].yCaption, " Spec Disp.(mm)");
  EXPECT_EQ(charts[1].xCaption, " Period (s)");
  EXPECT_EQ(charts[1].window, "Form8");
  EXPECT_EQ(charts[1].caption, "Acceleration Response Spectrum");
  EXPECT_EQ(charts[1].yCaption, " Spec Acc.(g)");
  ExpectRange(charts[0], 0, 2.0, 2, 40);
  ExpectRange(charts[1], 0, 2.0, 0.05, 1);
  EXPECT_EQ(charts[0].xs->size(), 20u);
}

TEST(ResultSeriesTest, SingleSpectrumLineGetsADrawableRange) {
  osctest::TempDir dir;
  osctest::WritePairFile(dir / "dispspec.dat", {{0.1, 3}});
  osctest::WritePairFile(dir / "accspec.dat", {{0.1, 0.25}});
  const auto charts = SpectrumCharts(LoadSpectra(dir.path()));
  // A tenth of 3 would be 0.3, but the range widens by 1 each way, giving 2 to 4. The period axis
  // already runs from 0 to 0.1 and stays.
  ExpectRange(charts[0], 0, 0.1, 2, 4);
  ExpectRange(charts[1], 0, 0.1, -0.75, 1.25);
}

TEST(ResultSeriesTest, RangeEndsComeInOrder) {
  double lo = 3, hi = -2;
  MakeDrawableRange(lo, hi);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 3);
  // The widening takes a tenth of the magnitude, 10, so a negative value still gets its lower end
  // first.
  lo = hi = -100;
  MakeDrawableRange(lo, hi);
  EXPECT_EQ(lo, -110);
  EXPECT_EQ(hi, -90);
}

// An all-zero record leaves a response near 1e-101: a flat line at zero in
// a frame from -1 to 1, not a frame too narrow for float coordinates.
TEST(ResultSeriesTest, AResponseTooSmallToDrawIsAFlatLine) {
  const struct {
    double lo, hi, wantLo, wantHi;
  } cases[] = {
      {-1e-101, 0, -1, 1},
      {-3e-101, 2e-101, -1, 1},
      {500, 500 + 1e-10, 450, 550},    // narrower than a float can tell apart
      {-0.004, 0.002, -0.004, 0.002},  // small but drawable: kept
  };
  for (const auto& c : cases) {
    double lo = c.lo, hi = c.hi;
    MakeDrawableRange(lo, hi);
    // The tolerance absorbs the 1e-10 between the limits of the third row, which may survive the
    // widening.
    EXPECT_NEAR(lo, c.wantLo, 1e-9) << c.lo << " " << c.hi;
    EXPECT_NEAR(hi, c.wantHi, 1e-9) << c.lo << " " << c.hi;
    EXPECT_LT(lo, hi);
  }
  osctest::TempDir dir;
  osctest::WritePairFile(dir / "dyndisp.dat", {{0.01, -1e-101}, {0.02, 2e-102}});
  osctest::WritePairFile(dir / "dynacc.dat", {{0.01, 3e-103}, {0.02, -1e-103}});
  osctest::WritePairFile(dir / "dynloops.dat", {{-1e-101, 5e-99}, {2e-102, -1e-99}});
  for (const auto& chart : TimeHistoryCharts(LoadTimeHistory(dir.path()))) {
    // Exact comparison holds because 1 added to a value near 1e-99 is still exactly 1 in a double.
    EXPECT_EQ(chart.yMin, -1) << chart.window;
    EXPECT_EQ(chart.yMax, 1) << chart.window;
  }
}
}  // namespace
}  // namespace osc::ui
