// The workbench's target spectrum: drawn over PSA at the run's periods with
// its 90 % to 110 % band, and a bad entry named.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/params.h"
#include "ui/messenger.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

namespace fs = std::filesystem;

class QuietMessenger : public Messenger {
 public:
  void Inform(QWidget*, const QString&) override {}
  void Fail(QWidget*, const QString& text) override { failures.push_back(text.toStdString()); }
  std::vector<std::string> failures;
};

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
  EXPECT_TRUE(w.plot()->Means().empty());
  // A bad entry is named once and draws nothing.
  target->setText(QStringLiteral("ec8:type=1,ground=F,ag=0.3"));
  emit target->editingFinished();
  ASSERT_EQ(messenger.failures.size(), 1u);
  EXPECT_NE(messenger.failures[0].find("ground=\"F\""), std::string::npos);
  quantity->setCurrentIndex(quantity->findText(QStringLiteral("PSA")));
  EXPECT_TRUE(w.plot()->Means().empty());
}

}  // namespace
}  // namespace osc::ui
