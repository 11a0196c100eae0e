// The workbench's sliding block: the options that apply, the table and bar
// chart of a run, its CSV against oscilab-spectra --oscillator sliding, and
// its setup saved and reopened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "model/params.h"
#include "tests/ui_workbench/quiet_messenger.h"
#include "ui/messenger.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_sliding.h"
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

namespace fs = std::filesystem;

using QuietMessenger = RecordingMessenger<std::string>;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// n + 1 points at 0.01 s, m/s^2: two sines under a sine envelope.
void WriteRecord(const fs::path& p, int n, double amplitude, double f1, double f2) {
  std::ofstream out(p);
  for (int i = 0; i <= n; ++i) {
    const double t = i * 0.01;
    out << t << ','
        << amplitude * std::sin(M_PI * i / n) *
               (std::sin(2 * M_PI * f1 * t) + 0.5 * std::sin(2 * M_PI * f2 * t))
        << '\n';
  }
}

// a.txt peaks near 0.46 g, b.txt (at scale 1.5) near 0.31 g: the block slides
// at k_y 0.05 and 0.1 g and never at 0.6 g (an empty sliding time).
constexpr const char* kKy = "0.05,0.1,0.6";

void SetUpSliding(WorkbenchWindow& w, const fs::path& work, bool oneWay) {
  WriteRecord(work / "a.txt", 400, 3.0, 1.7, 4.3);
  WriteRecord(work / "b.txt", 300, 1.4, 0.9, 2.2);
  w.setWorkDir(work);
  ASSERT_TRUE(w.AddRecord({(work / "a.txt").string(), false, 1.0}));
  ASSERT_TRUE(w.AddRecord({(work / "b.txt").string(), false, 1.5}));
  auto* kind = w.findChild<QComboBox*>(QStringLiteral("Oscillator"));
  kind->setCurrentIndex(kind->findText(QStringLiteral("Sliding block (rigid-plastic)")));
  ASSERT_EQ(kind->currentIndex(), 3);
  w.findChild<QLineEdit*>(QStringLiteral("YieldCoefficients"))->setText(QString::fromLatin1(kKy));
  w.findChild<QCheckBox*>(QStringLiteral("OneWay"))->setChecked(oneWay);
}

bool RunAndWait(WorkbenchWindow& w) {
  QSignalSpy ended(&w, &WorkbenchWindow::runEnded);
  if (!w.Run() || !ended.wait(60000)) return false;
  return ended.at(0).at(0).toBool();
}

TEST(WorkbenchSliding, OnlyTheBlocksOptionsApply) {
  QuietMessenger messenger;
  WorkbenchWindow w([] { return DefaultParams(); }, &messenger);
  auto* kind = w.findChild<QComboBox*>(QStringLiteral("Oscillator"));
  const auto enabled = [&w](const char* name) {
    QWidget* x = w.findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(x, nullptr) << name;
    return x && x->isEnabled();
  };
  struct Row {
    const char* name;
    bool forSpectra, forSliding;  // enabled with Elastic, with the block
  } rows[] = {
      {"Dampings", true, false}, {"GridMode", true, false},   {"PeriodList", false, false},
      {"Rotd", true, false},     {"Ductility", false, false}, {"YieldCoefficients", false, true},
      {"OneWay", false, true},
  };
  for (int k : {3, 0}) {  // the block, then back to elastic
    kind->setCurrentIndex(k);
    for (const Row& r : rows)
      EXPECT_EQ(enabled(r.name), k == 3 ? r.forSliding : r.forSpectra)
          << r.name << " with oscillator " << k;
  }
  // A list of periods is editable again only away from the block.
  w.findChild<QComboBox*>(QStringLiteral("GridMode"))->setCurrentIndex(3);
  EXPECT_TRUE(enabled("PeriodList"));
  kind->setCurrentIndex(3);
  EXPECT_FALSE(enabled("PeriodList"));
}

TEST(WorkbenchSliding, TableChartAndCsvAreThoseOfTheProgram) {
  for (const bool oneWay : {false, true}) {
    SCOPED_TRACE(oneWay ? "one-way" : "both ways");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path work = fs::canonical(tmp.path().toStdString());
    QuietMessenger messenger;
    WorkbenchWindow w([] { return DefaultParams(); }, &messenger);
    SetUpSliding(w, work, oneWay);
    ASSERT_TRUE(RunAndWait(w)) << (messenger.failures.empty() ? "" : messenger.failures.back());
    ASSERT_TRUE(w.ExportCsv(QString::fromStdString((work / "wb.csv").string())));

    const std::string cmd = "cd '" + work.string() +
                            "' && '" OSCILAB_SPECTRA_EXE
                            "' --record-file a.txt --record-file b.txt --scale 1.5"
                            " --oscillator sliding --yield-coefficients " +
                            std::string(kKy) + (oneWay ? " --one-way" : "") +
                            " --out cl.csv --quiet >out.txt 2>err.txt";
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << cmd << Slurp(work / "err.txt");
    const std::string file = Slurp(work / "cl.csv");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Slurp(work / "wb.csv"), file);
    // Copy gives the same text; the picture is the bar chart.
    w.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), file);
    const QString png = QString::fromStdString((work / "bars.png").string());
    ASSERT_TRUE(w.ExportImage(png));
    const QImage picture(png);
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), w.slidingView()->chart()->size());

    // The table holds the file's rows, cell for cell.
    std::istringstream in(file.substr(file.find("record,scale,ky_g,")));
    std::string line;
    std::getline(in, line);
    const QTableWidget* table = w.slidingView()->table();
    ASSERT_EQ(table->rowCount(), 6);  // 2 records x 3 k_y
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), QStringLiteral("displacement (mm)"));
    const std::vector<PlotCurve>& bars = w.slidingView()->Bars();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].name, QStringLiteral("k_y = 0.05 g"));
    int emptyTimes = 0;
    for (int row = 0; row < 6; ++row) {
      ASSERT_TRUE(std::getline(in, line)) << row;
      QStringList cells;
      for (int c = 0; c < 5; ++c) {
        cells << table->item(row, c)->data(Qt::UserRole).toString();
        // What is shown rounds the file's number (4 digits, 0.01 s).
        const QString shown = table->item(row, c)->text();
        if (c == 0 || cells[c].isEmpty()) {
          EXPECT_EQ(shown, cells[c]) << row << ',' << c;
        } else {
          const double exact = cells[c].toDouble();
          EXPECT_NEAR(shown.toDouble(), exact, c == 4 ? 0.005 : 5e-4 * exact) << row << ',' << c;
        }
      }
      EXPECT_EQ(cells.join(QLatin1Char(',')).toStdString(), line) << row;
      // Bar k of group r is the row's displacement.
      const int r = row / 3, k = row % 3;
      EXPECT_EQ(bars[k].x[r], r + 1);
      EXPECT_EQ(bars[k].y[r], std::stod(cells[3].toStdString())) << row;
      emptyTimes += cells[4].isEmpty();
    }
    EXPECT_FALSE(std::getline(in, line) && !line.empty());
    // Both records slide at 0.05 and 0.1 g, neither at 0.6 g.
    EXPECT_EQ(emptyTimes, 2);
    EXPECT_EQ(bars[2].y, (QVector<double>{0, 0}));
    EXPECT_GT(bars[0].y[0], bars[1].y[0]);  // a weaker block slides further
    EXPECT_TRUE(messenger.failures.empty());
  }
}

TEST(WorkbenchSliding, TheSetupKeepsTheBlockAndBadYieldCoefficientsAreRefused) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const fs::path work = fs::canonical(tmp.path().toStdString());
  QuietMessenger messenger;
  WorkbenchWindow w([] { return DefaultParams(); }, &messenger);
  SetUpSliding(w, work, true);
  const QString setup = QString::fromStdString((work / "setup.json").string());
  ASSERT_TRUE(w.SaveSetup(setup));
  EXPECT_NE(Slurp(work / "setup.json").find("\"oscillator\": \"sliding\""), std::string::npos);

  WorkbenchWindow again([] { return DefaultParams(); }, &messenger);
  again.setWorkDir(work);
  ASSERT_TRUE(again.OpenSetup(setup)) << messenger.failures.back();
  EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("Oscillator"))->currentIndex(), 3);
  EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("YieldCoefficients"))->text(),
            QString::fromLatin1(kKy));
  EXPECT_TRUE(again.findChild<QCheckBox*>(QStringLiteral("OneWay"))->isChecked());
  EXPECT_FALSE(again.findChild<QWidget*>(QStringLiteral("Dampings"))->isEnabled());
  EXPECT_EQ(again.RecordCount(), 2);
  // Scale to Target needs spectra: refused by name with the block chosen.
  again.findChild<QLineEdit*>(QStringLiteral("Target"))
      ->setText(QStringLiteral("asce7-16:sds=1,sd1=0.6,tl=8"));
  EXPECT_FALSE(again.ScaleToTarget(QStringLiteral("0.2:1")));
  ASSERT_FALSE(messenger.failures.empty());
  EXPECT_NE(messenger.failures.back().find("sliding block has no spectrum"), std::string::npos);

  // A k_y that is not above 0 stops the run by name.
  for (const char* bad : {"0.1,0", "0.1,-0.2", "x"}) {
    messenger.failures.clear();
    again.findChild<QLineEdit*>(QStringLiteral("YieldCoefficients"))
        ->setText(QString::fromLatin1(bad));
    EXPECT_FALSE(again.Run()) << bad;
    ASSERT_EQ(messenger.failures.size(), 1u) << bad;
    EXPECT_NE(messenger.failures[0].find("Yield coefficients"), std::string::npos)
        << messenger.failures[0];
  }
}

}  // namespace
}  // namespace osc::ui
