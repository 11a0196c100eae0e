// The workbench with two-component records: the second component in the
// records table, RotD curves per record, damping and percentile, the CSV of
// the program's same study, and the setup keeping both.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/params.h"
#include "ui/messenger.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

namespace fs = std::filesystem;

class CapturingMessenger : public Messenger {
 public:
  void Inform(QWidget*, const QString&) override {}
  void Fail(QWidget*, const QString& text) override { failures.push_back(text); }
  std::vector<QString> failures;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class WorkbenchRotd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    w = std::make_unique<WorkbenchWindow>([] { return DefaultParams(); }, &messenger);
    w->setWorkDir(work());
  }
  fs::path work() const { return fs::path(dir.path().toStdString()); }

  // n + 1 points at dt of two sines under a sine envelope, "time,acc".
  fs::path WriteRecord(const char* name, int n, double dt, double amplitude) const {
    const fs::path p = work() / name;
    std::ofstream out(p);
    char line[96];
    for (int i = 0; i <= n; ++i) {
      const double t = i * dt;
      const double a = amplitude * std::sin(M_PI * i / n) *
                       (std::sin(2 * M_PI * 1.7 * t) + 0.5 * std::sin(2 * M_PI * 4.3 * t));
      std::snprintf(line, sizeof line, "%.4f,%.10f\n", t, a);
      out << line;
    }
    return p;
  }
  void Set(const char* name, const QString& text) {
    auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(e, nullptr) << name;
    e->setText(text);
  }
  void Choose(const char* name, int index) {
    auto* c = w->findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(c, nullptr) << name;
    c->setCurrentIndex(index);
  }
  bool RunToEnd() {
    QSignalSpy ended(w.get(), &WorkbenchWindow::runEnded);
    if (!w->Run()) return false;
    if (!ended.wait(60000)) return false;
    return ended.front().front().toBool();
  }

  QTemporaryDir dir;
  CapturingMessenger messenger;
  std::unique_ptr<WorkbenchWindow> w;
};

TEST_F(WorkbenchRotd, CurvesOfTwoComponentRecords) {
  const fs::path a = WriteRecord("a.txt", 400, 0.01, 3.0),
                 a2 = WriteRecord("a2.txt", 300, 0.01, 2.0);
  const fs::path coarse = WriteRecord("c.txt", 200, 0.02, 3.0);
  ASSERT_TRUE(w->AddRecord({a.string(), false, 1.5}));
  auto* table = w->findChild<QTableWidget*>(QStringLiteral("Records"));
  ASSERT_NE(table, nullptr);
  // Another spacing is refused and changes nothing; a shorter file is used.
  EXPECT_FALSE(w->SetComponent2(0, coarse.string()));
  ASSERT_FALSE(messenger.failures.empty());
  EXPECT_TRUE(messenger.failures.back().contains(QStringLiteral("share one spacing")))
      << messenger.failures.back().toStdString();
  EXPECT_EQ(table->item(0, 6)->text(), QString());
  ASSERT_TRUE(w->SetComponent2(0, "a2.txt")) << messenger.failures.back().toStdString();
  EXPECT_EQ(table->item(0, 6)->text(), QStringLiteral("a2.txt"));
  EXPECT_TRUE(table->item(0, 6)->toolTip().contains(QStringLiteral("the first 301 of each")))
      << table->item(0, 6)->toolTip().toStdString();

  Set("Dampings", QStringLiteral("2,5"));
  Set("Rotd", QStringLiteral("50,100"));
  Choose("GridMode", 3);
  Set("PeriodList", QStringLiteral("0.2,0.5,1"));
  const std::size_t failuresBefore = messenger.failures.size();
  ASSERT_TRUE(RunToEnd()) << (messenger.failures.size() == failuresBefore
                                  ? ""
                                  : messenger.failures.back().toStdString());
  WorkbenchPlot* plot = w->plot();
  ASSERT_EQ(plot->CurveCount(), 4);  // 2 dampings x 2 percentiles
  EXPECT_EQ(plot->Curves()[0].name, QStringLiteral("a.txt x1.5, 2 %, RotD50"));
  EXPECT_EQ(plot->Curves()[3].name, QStringLiteral("a.txt x1.5, 5 %, RotD100"));
  // RotD100 at or above RotD50, each the result's row.
  for (int p = 0; p < 3; ++p) {
    EXPECT_GE(plot->Curves()[1].y[p], plot->Curves()[0].y[p]);
    EXPECT_EQ(plot->Curves()[1].y[p], w->Result()->SpectrumAt(0, 0, p, 1).sdMm);
  }
  // A point of a RotD curve is no single oscillator's history.
  EXPECT_EQ(w->OpenOscillator(0, 0.5), nullptr);

  const fs::path mine = work() / "workbench.csv";
  ASSERT_TRUE(w->ExportCsv(QString::fromStdString(mine.string())));
  const std::string cmd = "cd '" + work().string() +
                          "' && '" OSCILAB_SPECTRA_EXE
                          "' --record-file a.txt --scale 1.5 --component2 a2.txt --damping 2,5 "
                          "--periods 0.2,0.5,1 --rotd 50,100 --out prog.csv >prog.out 2>prog.err";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Slurp(work() / "prog.err");
  EXPECT_EQ(Slurp(mine), Slurp(work() / "prog.csv"));

  // Without percentiles the second component is left aside: the elastic
  // spectra of the whole first component, as the program gives them.
  Set("Rotd", QString());
  ASSERT_TRUE(RunToEnd());
  ASSERT_TRUE(w->ExportCsv(QString::fromStdString(mine.string())));
  const std::string plain = "cd '" + work().string() +
                            "' && '" OSCILAB_SPECTRA_EXE
                            "' --record-file a.txt --scale 1.5 --damping 2,5 --periods 0.2,0.5,1 "
                            "--out plain.csv >prog.out 2>prog.err";
  ASSERT_EQ(std::system(plain.c_str()), 0) << Slurp(work() / "prog.err");
  EXPECT_EQ(Slurp(mine), Slurp(work() / "plain.csv"));
  Set("Rotd", QStringLiteral("50,100"));

  const QString setup = QString::fromStdString((work() / "setup.json").string());
  ASSERT_TRUE(w->SaveSetup(setup));
  WorkbenchWindow other([] { return DefaultParams(); }, &messenger);
  other.setWorkDir(work());
  ASSERT_TRUE(other.OpenSetup(setup));
  const WorkbenchSetup back = other.CurrentSetup();
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.records[0].component2, (work() / "a2.txt").string());
  EXPECT_EQ(back.rotd, QStringLiteral("50,100"));
}

// Two AT2 files chosen together: one record of two components when their
// second header lines name one station (all but the last item equal, the
// component differing); otherwise each is a record of its own.
TEST_F(WorkbenchRotd, AnAt2PairOfOneStationIsOneRecord) {
  const auto at2 = [&](const char* name, const char* where) {
    const fs::path p = work() / name;
    std::ofstream(p) << "PEER NGA STRONG MOTION DATABASE RECORD\n"
                     << where << "\n"
                     << "ACCELERATION TIME SERIES IN UNITS OF G\n"
                        "NPTS=     10, DT=   .0100 SEC\n"
                        "  .1000E-01 -.2500E-01  0.12345E-00   -1.5E-1  .0000E+00\n"
                        "  2.0E-02  -.1234E-01  .05  -.08  .01\n";
    return p.string();
  };
  const std::string e = at2("e.AT2", "Test Valley, 01/02/2003, Station A, 090");
  const std::string n = at2("n.AT2", "Test Valley, 01/02/2003, Station A, 360");
  const std::string other = at2("o.AT2", "Test Valley, 01/02/2003, Station B, 360");
  const std::string same = at2("s.AT2", "Test Valley, 01/02/2003, Station A, 090");
  w->AddRecordFiles({e, n});
  ASSERT_EQ(w->RecordCount(), 1);
  EXPECT_EQ(w->CurrentSetup().records[0].component2, n);
  auto* table = w->findChild<QTableWidget*>(QStringLiteral("Records"));
  EXPECT_EQ(table->item(0, 6)->text(), QStringLiteral("n.AT2"));
  w->AddRecordFiles({e, other});  // another station
  w->AddRecordFiles({e, same});   // the same component twice
  const std::string txt = WriteRecord("t.txt", 9, 0.01, 1.0).string();
  w->AddRecordFiles({e, txt});  // not both AT2
  ASSERT_EQ(w->RecordCount(), 7);
  for (int i = 1; i < 7; ++i) EXPECT_TRUE(w->CurrentSetup().records[i].component2.empty()) << i;
}

}  // namespace
}  // namespace osc::ui
