// A suite drawn against a target spectrum: its arithmetic mean, the target
// and the 90 % to 110 % band over the fit range; the target and the fit
// choices kept in the setup file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/params.h"
#include "study/study_csv.h"
#include "tests/ui_workbench/quiet_messenger.h"
#include "ui/messenger.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

namespace fs = std::filesystem;

using QuietMessenger = RecordingMessenger<std::string>;

// Drives a workbench window through its named child widgets, as a user would, and reads the result
// back from the curves, means and bands its plot holds. SetUpSuite enters records, periods and
// target, RunAndWait takes the study to a completed end, and ShowQuantity then picks what is
// drawn; the drawing tests call them in that order. The setup test sends the same choices through
// a saved file into a second window and compares the two. The last test skips the helpers and
// feeds hand-written setup files that must be refused.
constexpr const char* kTarget = "asce7-16:sds=1,sd1=0.6,tl=8";

// One record twice, at scales 1 and 3, on the periods 0.06, 0.6 and 1.2 s,
// with the ASCE 7-16 target.
void SetUpSuite(WorkbenchWindow& w, const fs::path& work) {
  // The stream is a temporary, so it is closed and flushed at the end of this statement, before
  // AddRecord reads the file.
  std::ofstream(work / "r.txt") << "0,0\n0.02,0.5\n0.04,1.2\n0.06,-0.4\n0.08,-1.5\n0.1,0\n";
  w.setWorkDir(work);
  // A failed ASSERT returns from this helper only: the test is marked as failed, but its body goes
  // on.
  ASSERT_TRUE(w.AddRecord({(work / "r.txt").string(), false, 1.0}));
  ASSERT_TRUE(w.AddRecord({(work / "r.txt").string(), false, 3.0}));
  w.findChild<QComboBox*>(QStringLiteral("GridMode"))->setCurrentIndex(3);  // a list
  // One period for each branch of the target: 0.06 s lies on the rise below T0 = 0.12 s, 0.6 s is
  // the corner TS, and 1.2 s is on the SD1 / T branch.
  w.findChild<QLineEdit*>(QStringLiteral("PeriodList"))->setText(QStringLiteral("0.06,0.6,1.2"));
  auto* target = w.findChild<QLineEdit*>(QStringLiteral("Target"));
  target->setText(QString::fromLatin1(kTarget));
  // QLineEdit sends editingFinished on Enter or loss of focus, not on setText, so the test sends
  // it itself.
  emit target->editingFinished();
}

void RunAndWait(WorkbenchWindow& w) {
  // The spy records only what is emitted after it is made, so it has to come before Run.
  QSignalSpy ended(&w, &WorkbenchWindow::runEnded);
  ASSERT_TRUE(w.Run());
  ASSERT_TRUE(ended.wait(60000));
  // The signal's one checked argument tells a completed run (true) from one that was cancelled.
  ASSERT_TRUE(ended.at(0).at(0).toBool());
}

void ShowQuantity(WorkbenchWindow& w, const char* name) {
  QComboBox* q = w.quantityBox();
  // findText gives -1 for a caption that is not in the list, which would clear the selection, so
  // the name must match the caption.
  q->setCurrentIndex(q->findText(QString::fromLatin1(name)));
}

// Two records in the ratio 1 to 3 make the two kinds of mean differ, so the test can tell which
// one is drawn for PSA and which for SD.
TEST(WorkbenchSuiteTarget, DrawsTheArithmeticMeanAgainstTheTargetAndItsBand) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const fs::path work(tmp.path().toStdString());
  QuietMessenger messenger;
  // The window is given a pointer to the messenger, which is declared first and so is destroyed
  // after the window.
  WorkbenchWindow w([] { return DefaultParams(); }, &messenger);
  SetUpSuite(w, work);
  // This range leaves out 0.06 s, so the band must have fewer points than the target curve.
  w.findChild<QLineEdit*>(QStringLiteral("FitRange"))->setText(QStringLiteral("0.5:1.5"));
  RunAndWait(w);
  ShowQuantity(w, "PSA");

  // A linear oscillator's PSA scales with the record: the curves are a and
  // 3a, so the arithmetic mean is (a + 3a) / 2 = 2a (the lognormal median
  // would be sqrt(3) a = 1.73 a).
  const std::vector<PlotCurve>& curves = w.plot()->Curves();
  // The sizes are asserted, not just expected, because the code below indexes into the curves.
  ASSERT_EQ(curves.size(), 2u);
  ASSERT_EQ(curves[0].y.size(), 3);
  const std::vector<PlotCurve>& means = w.plot()->Means();
  ASSERT_EQ(means.size(), 2u);
  EXPECT_EQ(means[0].name, QStringLiteral("Suite mean (arithmetic)"));
  ASSERT_EQ(means[0].y.size(), 3);
  for (int p = 0; p < 3; ++p) {
    const double a = curves[0].y[p];
    // The tolerances below are multiples of a; at a = 0 they would shrink to nothing and the
    // ratios would hold trivially.
    ASSERT_GT(a, 0) << p;
    EXPECT_NEAR(curves[1].y[p], 3 * a, 1e-12 * a) << p;
    EXPECT_NEAR(means[0].y[p], 2 * a, 1e-12 * a) << p;
  }
  // The target at every period (T0 = 0.12 s, TS = 0.6 s: 0.7 g, 1 g and
  // SD1 / T = 0.5 g), the band over the fit range 0.5 to 1.5 s only.
  EXPECT_EQ(means[1].name,
            QStringLiteral("Target (") + QString::fromLatin1(kTarget) + QStringLiteral(")"));
  // At 0.06 s, half of T0, the target is 0.4 + 0.6 x 0.5 = 0.7 of SDS; at 1.2 s it is 0.6 / 1.2 =
  // 0.5.
  const double target[] = {0.7, 1.0, 0.5};
  ASSERT_EQ(means[1].y.size(), 3);
  for (int p = 0; p < 3; ++p) EXPECT_NEAR(means[1].y[p], target[p], 1e-12) << p;
  ASSERT_EQ(w.plot()->Bands().size(), 1u);
  const PlotBand& band = w.plot()->Bands()[0];
  EXPECT_EQ(band.name, QStringLiteral("90\u2013110 % of target"));
  ASSERT_EQ(band.x.size(), 2);
  // Band point i is target point i + 1, since the first period is outside the range: 0.9 to 1.1 g
  // at 0.6 s and 0.45 to 0.55 g at 1.2 s.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(band.x[i], i == 0 ? 0.6 : 1.2);
    EXPECT_NEAR(band.lo[i], 0.9 * target[i + 1], 1e-12) << i;
    EXPECT_NEAR(band.hi[i], 1.1 * target[i + 1], 1e-12) << i;
  }

  // Other quantities keep the lognormal statistics: median sqrt(3) a.
  ShowQuantity(w, "SD");
  const std::vector<PlotCurve>& sd = w.plot()->Curves();
  // A single entry: the target is not drawn over SD.
  ASSERT_EQ(w.plot()->Means().size(), 1u);
  const PlotCurve& median = w.plot()->Means()[0];
  EXPECT_TRUE(median.name.startsWith(QStringLiteral("suite mean (lognormal)")));
  ASSERT_EQ(median.y.size(), 3);
  for (int p = 0; p < 3; ++p)
    EXPECT_NEAR(median.y[p], std::sqrt(3.0) * sd[0].y[p], 1e-12 * sd[0].y[p]) << p;
}

TEST(WorkbenchSuiteTarget, TheSetupKeepsTheTargetAndTheFitChoices) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const fs::path work(tmp.path().toStdString());
  QuietMessenger messenger;
  WorkbenchWindow w([] { return DefaultParams(); }, &messenger);
  SetUpSuite(w, work);
  w.findChild<QComboBox*>(QStringLiteral("SuiteRule"))->setCurrentIndex(1);  // ec8
  // Scale to Target keeps the range and the scales file it was given.
  const QString scales = QString::fromStdString((work / "scales.csv").string());
  // The range must hold at least three grid periods, and with its ends counted this one holds
  // exactly three; 0.5:1.5 would hold only two.
  ASSERT_TRUE(w.ScaleToTarget(QStringLiteral("0.06:1.2"), scales))
      << (messenger.failures.empty() ? "" : messenger.failures.back());
  EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("FitRange"))->text(),
            QStringLiteral("0.06:1.2"));
  const QString setup = QString::fromStdString((work / "setup.json").string());
  // Saved after the scaling, so that the file carries the new scales, and before the run, so that
  // it cannot carry results.
  ASSERT_TRUE(w.SaveSetup(setup));
  RunAndWait(w);
  ShowQuantity(w, "PSA");

  // The first window stays open, because its plot is what the second one's is compared with.
  WorkbenchWindow again([] { return DefaultParams(); }, &messenger);
  again.setWorkDir(work);
  ASSERT_TRUE(again.OpenSetup(setup)) << messenger.failures.back();
  EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("Target"))->text(),
            QString::fromLatin1(kTarget));
  EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("FitRange"))->text(),
            QStringLiteral("0.06:1.2"));
  EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("SuiteRule"))->currentIndex(), 1);
  EXPECT_EQ(again.CurrentSetup().scalesFile, scales);
  // The scaled records too: the same command line.
  EXPECT_NE(w.CurrentStudy().records[0].scale, 1.0);
  // The check above, that the first scale is no longer 1, keeps this from passing on records that
  // were never scaled.
  EXPECT_EQ(StudyCommandLine(again.CurrentStudy()), StudyCommandLine(w.CurrentStudy()));
  RunAndWait(again);
  ShowQuantity(again, "PSA");
  ASSERT_EQ(again.plot()->Means().size(), w.plot()->Means().size());
  for (std::size_t i = 0; i < w.plot()->Means().size(); ++i) {
    EXPECT_EQ(again.plot()->Means()[i].name, w.plot()->Means()[i].name);
    // Compared without a tolerance: the same study computed twice must give the same numbers to
    // the last bit.
    EXPECT_EQ(again.plot()->Means()[i].y, w.plot()->Means()[i].y);
  }
  EXPECT_EQ(again.plot()->Bands()[0].x, w.plot()->Bands()[0].x);
  EXPECT_TRUE(messenger.failures.empty());
}

TEST(WorkbenchSuiteTarget, ABadTargetOrFitInTheSetupIsNamedWithItsKey) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const fs::path work(tmp.path().toStdString());
  // The record is a good one, so the member added by each case is the only reason to refuse the
  // setup.
  std::ofstream(work / "r.txt") << "0,0\n0.02,0.5\n0.04,1.2\n0.06,-0.4\n0.08,0\n";
  struct Case {
    const char* member;  // added to a valid setup
    const char* named;   // in the message
  } cases[] = {
      {R"("target": "ec8:type=1,ground=F,ag=0.3")", "\"target\": "},
      {R"("target": "asce7-16:sds=0,sd1=0.6,tl=8")", "\"target\": "},
      {R"("fitRange": "1.5:0.5")", "\"fitRange\": "},
      {R"("fitRange": "short")", "\"fitRange\": "},
      {R"("suiteRule": "nehrp")", "\"suiteRule\" \"nehrp\""},
      {R"("oscillator": "sliding", "yieldCoefficients": "0.1,-0.2")", "\"yieldCoefficients\": "},
  };
  for (const Case& c : cases) {
    const fs::path file = work / "bad.json";
    const std::string member = c.member;
    // The sliding case brings its own "oscillator" member; the elastic one is then left out, so
    // that the key does not stand twice in the object.
    const bool ownKind = member.find("\"oscillator\"") != std::string::npos;
    std::ofstream(file) << R"({"format": "oscilab-workbench-setup", "version": 1,
      "records": [{"record": "r.txt", "catalogue": false, "scale": 1}],)"
                        << (ownKind ? "" : R"("oscillator": "elastic",)")
                        << R"("dampings": "5", "periods": "lo", )" << member << "}";
    // A new messenger and window for each case, so that the count of one failure and the count of
    // no records belong to this case alone.
    QuietMessenger messenger;
    WorkbenchWindow w([] { return DefaultParams(); }, &messenger);
    w.setWorkDir(work);
    EXPECT_FALSE(w.OpenSetup(QString::fromStdString(file.string()))) << c.member;
    ASSERT_EQ(messenger.failures.size(), 1u) << c.member;
    EXPECT_NE(messenger.failures[0].find(file.string()), std::string::npos)
        << messenger.failures[0];
    EXPECT_NE(messenger.failures[0].find(c.named), std::string::npos) << messenger.failures[0];
    EXPECT_EQ(w.RecordCount(), 0) << c.member;  // nothing changed
  }
}

}  // namespace
}  // namespace osc::ui
