// The workbench's target spectrum: drawn over PSA at the run's periods with
// its 90 % to 110 % band, and a bad entry named.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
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
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

namespace fs = std::filesystem;

using QuietMessenger = RecordingMessenger<std::string>;

// Checks what the workbench does with a target spectrum: drawing it over PSA with its band, and
// scaling the records to it. Both tests fill the window's boxes by object name and look at what
// comes out, the first in the plot, the second in a scales file and in the records' scales. The
// expected values come from outside the window, worked out by hand in the first test and written
// by the command-line program in the second.
TEST(WorkbenchTarget, DrawnOverPsaWithItsBand) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const fs::path work(tmp.path().toStdString());
  std::ofstream(work / "r.txt") << "0,0\n0.02,0.5\n0.04,1.2\n0.06,-0.4\n0.08,-1.5\n0.1,0\n";
  QuietMessenger messenger;
  WorkbenchWindow w([] { return DefaultParams(); }, &messenger);
  w.setWorkDir(work);
  ASSERT_TRUE(w.AddRecord({(work / "r.txt").string(), false, 1.0}));
  w.findChild<QComboBox*>(QStringLiteral("GridMode"))->setCurrentIndex(3);  // a list
  w.findChild<QLineEdit*>(QStringLiteral("PeriodList"))->setText(QStringLiteral("0.06,0.6,1.2"));
  auto* target = w.findChild<QLineEdit*>(QStringLiteral("Target"));
  ASSERT_NE(target, nullptr);
  target->setText(QStringLiteral("asce7-16:sds=1,sd1=0.6,tl=8"));
  // setText alone does not send editingFinished, so it is sent by hand here and again after the
  // bad entry below.
  emit target->editingFinished();
  QSignalSpy ended(&w, &WorkbenchWindow::runEnded);
  ASSERT_TRUE(w.Run());
  ASSERT_TRUE(ended.wait(60000));
  auto* quantity = w.findChild<QComboBox*>(QStringLiteral("Quantity"));
  quantity->setCurrentIndex(quantity->findText(QStringLiteral("PSA")));
  // T0 = 0.12 s, TS = 0.6 s: 0.4 + 0.6 x 0.5 = 0.7 g at 0.06 s, SDS = 1 g
  // at TS, SD1 / T = 0.5 g at 1.2 s.
  ASSERT_EQ(w.plot()->Means().size(), 1u);
  const PlotCurve& curve = w.plot()->Means()[0];
  // No fit range is entered in this test, and the band has a point at all three periods, the first
  // from 0.63 to 0.77 g.
  const PlotBand& band = w.plot()->Bands()[0];
  const double expected[] = {0.7, 1.0, 0.5};
  ASSERT_EQ(curve.y.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(curve.y[i], expected[i], 1e-12) << i;
    EXPECT_NEAR(band.lo[i], 0.9 * expected[i], 1e-12) << i;
    EXPECT_NEAR(band.hi[i], 1.1 * expected[i], 1e-12) << i;
  }
  // Not over another quantity.
  quantity->setCurrentIndex(quantity->findText(QStringLiteral("SD")));
  // With one record there is no suite mean either, so without the target the list is empty.
  EXPECT_TRUE(w.plot()->Means().empty());
  // A bad entry is named once and draws nothing.
  target->setText(QStringLiteral("ec8:type=1,ground=F,ag=0.3"));
  emit target->editingFinished();
  // F is not a ground type of EC8. The message must be there as soon as the signal returns, as no
  // event loop runs in between.
  ASSERT_EQ(messenger.failures.size(), 1u);
  EXPECT_NE(messenger.failures[0].find("ground=\"F\""), std::string::npos);
  quantity->setCurrentIndex(quantity->findText(QStringLiteral("PSA")));
  EXPECT_TRUE(w.plot()->Means().empty());
}

// n + 1 points at 0.01 s: two sines under a sine envelope, "time,acc".
void WriteRecord(const fs::path& p, int n, double amplitude, double f1, double f2) {
  std::ofstream out(p);
  // The envelope is zero at i = 0 and i = n, so the record starts and ends at zero; n divides and
  // must not be 0.
  for (int i = 0; i <= n; ++i) {
    const double t = i * 0.01;
    // The stream writes six significant digits by default; the rounding does no harm, as window
    // and program read the same file.
    out << t << ','
        << amplitude * std::sin(M_PI * i / n) *
               (std::sin(2 * M_PI * f1 * t) + 0.5 * std::sin(2 * M_PI * f2 * t))
        << '\n';
  }
}

// The window and the program must agree on the whole scales file, and the window must then put
// those scales on its own records.
TEST(WorkbenchTarget, ScaleToTargetWritesTheProgramsScalesFileAndSetsTheScales) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  // Links in the temporary path are resolved, so that the window and the shell's cd work from the
  // same real directory.
  const fs::path work = fs::canonical(tmp.path().toStdString());
  WriteRecord(work / "a.txt", 400, 3.0, 1.7, 4.3);
  WriteRecord(work / "b.txt", 300, 2.0, 0.9, 2.2);
  QuietMessenger messenger;
  WorkbenchWindow w([] { return DefaultParams(); }, &messenger);
  w.setWorkDir(work);
  for (const char* name : {"a.txt", "b.txt"})
    ASSERT_TRUE(w.AddRecord({(work / name).string(), false, 1.0})) << name;
  w.findChild<QComboBox*>(QStringLiteral("GridMode"))->setCurrentIndex(3);  // a list
  w.findChild<QLineEdit*>(QStringLiteral("PeriodList"))
      ->setText(QStringLiteral("0.1,0.2,0.4,0.6,0.8,1,1.5"));
  const char* spec = "ec8:type=1,ground=B,ag=0.25";
  // No editingFinished is sent here, so ScaleToTarget has to take the target from the box's text
  // as it stands.
  w.findChild<QLineEdit*>(QStringLiteral("Target"))->setText(QString::fromLatin1(spec));
  // A range without three grid periods is refused by name.
  EXPECT_FALSE(w.ScaleToTarget(QStringLiteral("0.5:0.7")));
  // Of the grid only 0.6 s lies within 0.5 to 0.7 s. The range used next, 0.2 to 1 s, holds five
  // periods.
  ASSERT_FALSE(messenger.failures.empty());
  EXPECT_NE(messenger.failures.back().find("at least 3"), std::string::npos);
  ASSERT_TRUE(
      w.ScaleToTarget(QStringLiteral("0.2:1"), QString::fromStdString((work / "wb.csv").string())))
      << (messenger.failures.empty() ? "" : messenger.failures.back());
  // The command line's file for the same study, byte for byte.
  const std::string cmd = "cd '" + work.string() +
                          "' && '" OSCILAB_SPECTRA_EXE
                          "' --record-file a.txt --record-file b.txt"
                          " --periods 0.1,0.2,0.4,0.6,0.8,1,1.5 --target " +
                          std::string(spec) +
                          " --fit 0.2:1 --scales cl.csv --quiet >out.txt 2>err.txt";
  ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << cmd;
  const auto slurp = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string file = slurp(work / "wb.csv");
  EXPECT_EQ(file, slurp(work / "cl.csv"));
  // The records now carry the file's scales.
  const Study scaled = w.CurrentStudy();
  // Skips whatever comes before the column header; if the header were absent, substr would throw
  // and the test would fail.
  std::istringstream rows(file.substr(file.find("path,scale,")));
  std::string line;
  // Reads past the header line, so that the loop starts at the first record's row.
  std::getline(rows, line);
  for (const StudyRecord& r : scaled.records) {
    // Rows are matched with records by position, so the file must list them in the order in which
    // they were added.
    ASSERT_TRUE(std::getline(rows, line));
    EXPECT_EQ(line.substr(0, line.find(',')), r.given);
    const std::string rest = line.substr(line.find(',') + 1);
    // The second cell is the scale: the text after the first comma, up to the next. Exact equality
    // requires the file to write enough digits to read back the same double.
    EXPECT_EQ(std::stod(rest.substr(0, rest.find(','))), r.scale);
  }
}

}  // namespace
}  // namespace osc::ui
