// The workbench's suite curve and band are the statistics file's numbers:
// the program run from the command line on the same study writes the file,
// and the curve on screen must give its median, p16 and p84 at every period,
// also where some records found no strength.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

// n + 1 points at 0.01 s: two sines under a sine envelope, "time,acc".
void WriteRecord(const fs::path& p, int n, double amplitude, double f1, double f2) {
  std::ofstream out(p);
  char line[96];
  for (int i = 0; i <= n; ++i) {
    const double t = i * 0.01;
    const double a = amplitude * std::sin(M_PI * i / n) *
                     (std::sin(2 * M_PI * f1 * t) + 0.5 * std::sin(2 * M_PI * f2 * t));
    std::snprintf(line, sizeof line, "%.4f,%.10f\n", t, a);
    out << line;
  }
}

struct StatsLine {
  double median, p16, p84;
  int n;
};

// The statistics file's lines by quantity and period (one damping, one
// target): "damping_pct,period_s,mu_target,quantity,mean,std,median,
// sigma_ln,p16,p84,n" after the "# " block.
std::map<std::pair<std::string, double>, StatsLine> ReadStats(const fs::path& p) {
  std::ifstream in(p);
  std::map<std::pair<std::string, double>, StatsLine> out;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, ',');) f.push_back(cell);
    if (f.size() != 11) continue;
    const auto num = [](const std::string& s) {
      return s.empty() ? NAN : std::strtod(s.c_str(), nullptr);
    };
    out[{f[3], num(f[1])}] = {num(f[6]), num(f[8]), num(f[9]), std::atoi(f[10].c_str())};
  }
  return out;
}

TEST(WorkbenchSuite, TheSuiteCurveIsTheStatisticsFile) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const fs::path work(tmp.path().toStdString());
  // Two records that move and one that does not: no strength gives the
  // still record any ductility, so its rows have no strength and the
  // statistics are taken over the other two.
  WriteRecord(work / "a.txt", 300, 3.0, 1.7, 4.3);
  WriteRecord(work / "b.txt", 250, 4.0, 1.1, 3.2);
  WriteRecord(work / "still.txt", 200, 0.0, 1.0, 2.0);
  QuietMessenger messenger;
  WorkbenchWindow w([] { return DefaultParams(); }, &messenger);
  w.setWorkDir(work);
  for (const char* name : {"a.txt", "b.txt", "still.txt"})
    ASSERT_TRUE(w.AddRecord({(work / name).string(), false, 1.0})) << name;
  w.findChild<QComboBox*>(QStringLiteral("Oscillator"))->setCurrentIndex(2);  // nonlinear
  w.findChild<QComboBox*>(QStringLiteral("GridMode"))->setCurrentIndex(3);    // a list
  w.findChild<QLineEdit*>(QStringLiteral("PeriodList"))->setText(QStringLiteral("0.3,0.6,0.9"));
  w.findChild<QLineEdit*>(QStringLiteral("Ductility"))->setText(QStringLiteral("2"));
  QSignalSpy ended(&w, &WorkbenchWindow::runEnded);
  ASSERT_TRUE(w.Run()) << (messenger.failures.empty() ? "" : messenger.failures.back());
  ASSERT_TRUE(ended.wait(60000));
  ASSERT_TRUE(ended.front().front().toBool());

  const std::string cmd = "cd '" + work.string() +
                          "' && '" OSCILAB_SPECTRA_EXE
                          "' --record-file a.txt --record-file b.txt --record-file still.txt"
                          " --oscillator nonlinear --periods 0.3,0.6,0.9 --ductility 2"
                          " --out rows.csv --stats stats.csv --quiet >out.txt 2>err.txt";
  ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 3)  // unconverged rows, files written
      << cmd;
  const auto stats = ReadStats(work / "stats.csv");
  ASSERT_FALSE(stats.empty());

  auto* quantity = w.findChild<QComboBox*>(QStringLiteral("Quantity"));
  ASSERT_NE(quantity, nullptr);
  // The list's captions and the file's quantity names.
  const std::pair<const char*, const char*> shown[] = {
      {"Cy", "cy"}, {"R", "r"}, {"\u03b7", "eta"}, {"Peak displacement", "um_mm"}, {"SA", "sa_g"}};
  for (const auto& [label, column] : shown) {
    SCOPED_TRACE(column);
    const int i = quantity->findText(QString::fromUtf8(label));
    ASSERT_GE(i, 0);
    quantity->setCurrentIndex(i);
    ASSERT_EQ(w.plot()->Means().size(), 1u);
    const PlotCurve& mean = w.plot()->Means()[0];
    const PlotBand& band = w.plot()->Bands()[0];
    ASSERT_EQ(mean.x.size(), 3);  // every period, from the records that have it
    ASSERT_EQ(band.x.size(), 3);
    for (int p = 0; p < 3; ++p) {
      const StatsLine& s = stats.at({column, mean.x[p]});
      EXPECT_EQ(s.n, 2) << mean.x[p];  // the still record has no strength
      EXPECT_EQ(mean.y[p], s.median) << mean.x[p];
      EXPECT_EQ(band.lo[p], s.p16) << mean.x[p];
      EXPECT_EQ(band.hi[p], s.p84) << mean.x[p];
    }
  }
}

}  // namespace
}  // namespace osc::ui
