// The energy chart: its window, its four curves in four line styles over the
// energies of dynenergy.dat, the legend, and a file fault.
#include <gtest/gtest.h>

#include <QLocale>
#include <set>

#include "files.h"
#include "model/error.h"
#include "recording_surface.h"
#include "temp_dir.h"
#include "ui/chart_window.h"
#include "ui/result_plots.h"
#include "ui/twips.h"

namespace osc::ui {
namespace {

using test::Mark;
using test::RecordingSurface;

class EnergyChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    osctest::WritePairFile(dir_ / "dyndisp.dat", {{0.01, 2}, {0.02, -4}, {0.03, 6}});
    // time, input, kinetic, damping, spring (kJ)
    dir_.Write("dynenergy.dat", "0.01,1,0.5,0.25,0.25\r\n0.02,3,-0.5,1,2.5\r\n0.03,4,1,2,1\r\n");
  }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  ChartWindow* Chart() const { return qobject_cast<ChartWindow*>(plots_.window("Form9")); }

  osctest::TempDir dir_;
  ResultPlots plots_;
};

TEST_F(EnergyChartTest, ShowsTheFourEnergiesAgainstTime) {
  plots_.DisplayEnergy(dir_.path());
  ChartWindow* w = Chart();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Energy - Time History"));
  EXPECT_EQ(w->pos(), QPoint(TwipsToPixels(7500, w), TwipsToPixels(540, w)));
  ASSERT_TRUE(w->chart().has_value());
  const ChartSpec& c = *w->chart();
  EXPECT_EQ(c.xCaption, " Time (s)");
  EXPECT_EQ(c.yCaption, " Energy (kJ)");
  // The time axis from 0 to the last time; the energy axis over every
  // energy of the file (the kinetic -0.5 the lowest, the input 4 the highest).
  EXPECT_DOUBLE_EQ(c.xMin, 0);
  EXPECT_DOUBLE_EQ(c.xMax, 0.03);
  EXPECT_DOUBLE_EQ(c.yMin, -0.5);
  EXPECT_DOUBLE_EQ(c.yMax, 4);
  // Each curve starts at rest and follows its column.
  EXPECT_EQ(*c.xs, (std::vector<double>{0, 0.01, 0.02, 0.03}));
  EXPECT_EQ(*c.ys, (std::vector<double>{0, 1, 3, 4}));
  ASSERT_EQ(c.moreCurves.size(), 3u);
  EXPECT_EQ(*c.moreCurves[0].ys, (std::vector<double>{0, 0.5, -0.5, 1}));
  EXPECT_EQ(*c.moreCurves[1].ys, (std::vector<double>{0, 0.25, 1, 2}));
  EXPECT_EQ(*c.moreCurves[2].ys, (std::vector<double>{0, 0.25, 2.5, 1}));
  EXPECT_EQ(c.legend, (std::vector<std::string>{"Input", "Kinetic", "Damping", "Spring"}));
}

TEST_F(EnergyChartTest, DrawsEachCurveInItsOwnStyleWithALegend) {
  plots_.DisplayEnergy(dir_.path());
  RecordingSurface s;
  DrawChart(s, *Chart()->chart());
  // Curve segments lie inside the frame; legend samples to its right.
  std::set<int> curveStyles, legendStyles;
  for (const Mark& m : s.Of(Mark::Line)) {
    if (m.x1 > 0.03f) legendStyles.insert(m.style);
    else if (m.style != 0 || m.x1 != m.x2) curveStyles.insert(m.style);
  }
  EXPECT_EQ(curveStyles, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(legendStyles, (std::set<int>{0, 1, 2, 3}));
  QStringList texts;
  for (const Mark& m : s.Of(Mark::Text)) texts << m.text;
  for (const char* label : {"Input", "Kinetic", "Damping", "Spring", " Energy (kJ)"}) {
    EXPECT_TRUE(texts.contains(QString::fromLatin1(label))) << label;
  }
  // The whole legend stands in the right margin, below the frame's top.
  for (const Mark& m : s.Of(Mark::Text)) {
    if (m.text == QStringLiteral("Spring")) {
      EXPECT_GT(m.x1, 0.03f);
      EXPECT_LT(m.y1, 4.0f);
    }
  }
}

TEST_F(EnergyChartTest, AStaleOrMissingFileOpensNoWindow) {
  osctest::WritePairFile(dir_ / "dyndisp.dat", {{0.01, 2}, {0.02, -4}});
  try {
    plots_.DisplayEnergy(dir_.path());
    ADD_FAILURE() << "no error";
  } catch (const osc::Error& e) {
    EXPECT_NE(std::string(e.what()).find("dynenergy.dat has 3 lines, but dyndisp.dat has 2"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Chart(), nullptr);
  std::filesystem::remove((dir_ / "dynenergy.dat"));
  EXPECT_THROW(plots_.DisplayEnergy(dir_.path()), osc::Error);
  EXPECT_EQ(Chart(), nullptr);
}

}  // namespace
}  // namespace osc::ui
