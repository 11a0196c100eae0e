// The Record window driven headless: it shows the measures of the record it
// opens, recomputes them when a processing control changes, says why a
// processing it cannot apply is left out, and hands a processed record file
// to the analysis.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <numbers>

#include "data/record.h"
#include "motion/intensity_measures.h"
#include "motion/processing.h"
#include "ui/main_window.h"
#include "ui/record_window.h"
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

class RecordWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two sines under a rising and decaying envelope, 20 s at 0.01 s.
    std::ofstream rec(file().toStdString());
    rec.precision(17);
    for (int i = 0; i <= 2000; ++i) {
      const double t = i * 0.01;
      rec << t << ',' << 3 * std::sin(t / 20 * 3.14159) * (std::sin(7 * t) + 0.4 * std::sin(31 * t))
          << '\n';
    }
  }
  QString file() const { return dir.filePath(QStringLiteral("r.txt")); }
  QTemporaryDir dir;
  QString handedOver;
  RecordWindow w{[this](const QString& p) { handedOver = p; }};
};

double TableValue(const RecordWindow& w, const char* name) {
  auto* t = w.findChild<QTableWidget*>(QStringLiteral("RecordMeasures"));
  for (int r = 0; r < t->rowCount(); ++r)
    if (t->item(r, 0)->text() == QString::fromLatin1(name)) return t->item(r, 1)->text().toDouble();
  return NAN;
}

TEST_F(RecordWindowTest, ShowsTheMeasuresOfTheRecordAndFollowsTheControls) {
  ASSERT_TRUE(w.openRecord(file().toStdString(), file()));
  const RawRecord raw = ReadRecordFile(file().toStdString());
  const IntensityMeasures m = ComputeMeasures(raw);
  EXPECT_NEAR(TableValue(w, "pga_g"), m.pgaG, 1e-5 * m.pgaG);  // 6 digits shown
  EXPECT_NEAR(TableValue(w, "arias_m_s"), m.ariasMS, 1e-5 * m.ariasMS);

  // A band-pass set in the controls is the library's band-pass.
  w.findChild<QComboBox*>(QStringLiteral("RecordFilter"))->setCurrentIndex(3);
  w.findChild<QDoubleSpinBox*>(QStringLiteral("RecordHighPassCorner"))->setValue(0.5);
  w.findChild<QDoubleSpinBox*>(QStringLiteral("RecordLowPassCorner"))->setValue(10);
  Processing p;
  p.filter.kind = FilterKind::BandPass;
  p.filter.highPassHz = 0.5;
  p.filter.lowPassHz = 10;
  const ProcessedRecord expected = ApplyProcessing(raw, p);
  EXPECT_EQ(w.processed().record.acc, expected.record.acc);
  ASSERT_TRUE(w.measures().has_value());
  EXPECT_EQ(w.measures()->pgdM, ComputeMeasures(expected.record).pgdM);
  EXPECT_TRUE(w.status().startsWith(QStringLiteral("Processed: filter: Butterworth band-pass")))
      << w.status().toStdString();
}

TEST_F(RecordWindowTest, ACornerAboveNyquistIsNamedAndLeftOut) {
  ASSERT_TRUE(w.openRecord(file().toStdString(), file()));
  w.findChild<QComboBox*>(QStringLiteral("RecordFilter"))->setCurrentIndex(2);  // low-pass
  w.findChild<QDoubleSpinBox*>(QStringLiteral("RecordLowPassCorner"))->setValue(60);
  EXPECT_TRUE(w.status().contains(QStringLiteral("Nyquist frequency 50 Hz")))
      << w.status().toStdString();
  EXPECT_EQ(w.processed().record.acc, ReadRecordFile(file().toStdString()).acc);
}

TEST_F(RecordWindowTest, UseForAnalysisWritesARecordTheReadersTake) {
  ASSERT_TRUE(w.openRecord(file().toStdString(), file()));
  w.setWorkDir(dir.path().toStdString());
  w.findChild<QComboBox*>(QStringLiteral("RecordBaseline"))->setCurrentIndex(2);  // order 1
  w.nameBox()->setText(QStringLiteral("p.txt"));
  ASSERT_TRUE(w.useForAnalysis());
  EXPECT_EQ(handedOver, dir.filePath(QStringLiteral("p.txt")));
  const RawRecord back = ReadRecordFile(handedOver.toStdString());
  EXPECT_EQ(back.acc, w.processed().record.acc);
  EXPECT_EQ(back.time, w.processed().record.time);
  // The record shown cannot be overwritten by its own processed version.
  w.nameBox()->setText(QStringLiteral("r.txt"));
  EXPECT_FALSE(w.useForAnalysis());
}

TEST(WorkbenchMeasures, TableShowsAriasAndDurationAndTheButtonEveryMeasure) {
  // The triangle pulse 0, 1, 0 m/s^2 at 0, 1, 2 s: Arias pi / (2 g) =
  // 3.14159 / 19.62 = 0.160122 m/s and D5-95 1.8 s (worked in the measures'
  // tests); scale 2 makes the Arias intensity four times larger, 0.640488.
  QTemporaryDir dir;
  std::ofstream(dir.filePath(QStringLiteral("tri.txt")).toStdString()) << "0,0\n1,1\n2,0\n";
  WorkbenchWindow bench([] { return DefaultParams(); }, nullptr);
  bench.setWorkDir(dir.path().toStdString());
  ASSERT_TRUE(bench.AddRecord({dir.filePath(QStringLiteral("tri.txt")).toStdString(), false, 2.0}));
  auto* table = bench.findChild<QTableWidget*>(QStringLiteral("Records"));
  EXPECT_EQ(table->horizontalHeaderItem(7)->text(), QStringLiteral("Arias (m/s)"));
  EXPECT_EQ(table->item(0, 7)->text(), QStringLiteral("0.6405"));
  EXPECT_EQ(table->item(0, 8)->text(), QStringLiteral("1.8"));

  table->selectRow(0);
  bench.findChild<QPushButton*>(QStringLiteral("Measures"))->click();
  auto* dialog = bench.findChild<QDialog*>(QStringLiteral("MeasuresDialog"));
  ASSERT_NE(dialog, nullptr);
  auto* t = dialog->findChild<QTableWidget*>(QStringLiteral("MeasuresTable"));
  EXPECT_EQ(t->horizontalHeaderItem(4)->text(), QStringLiteral("arias_m_s"));
  EXPECT_NEAR(t->item(0, 4)->text().toDouble(), 4 * std::numbers::pi / (2 * 9.81), 1e-5);
}

TEST(RecordWindowEntry, TheAnalysisMenuOpensItWithF8) {
  MainWindow main;
  auto* a = main.findChild<QAction*>(QStringLiteral("RecordWindowAction"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->shortcut(), QKeySequence(Qt::Key_F8));
  EXPECT_EQ(a->text(), QStringLiteral("&Record..."));
}

}  // namespace
}  // namespace osc::ui
