// The workbench's status line after a finished run names an envelope whose
// inputs contradict each other, for the studies that run the entered
// oscillator; the run itself goes on and completes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>

#include "model/params.h"
#include "tests/ui_workbench/quiet_messenger.h"
#include "ui/messenger.h"
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

using QuietMessenger = RecordingMessenger<QString>;

TEST(WorkbenchWarning, StatusNamesContradictingEnvelopeAfterTheRun) {
  // Hand-worked: Displacement @ Yield 0.118 m and Peak Resistance 0.623 MN by
  // default; 8 MN/m x 0.118 m = 0.944 MN > 0.623 MN warns, the default
  // 3.92 MN/m x 0.118 m = 0.46256 MN does not. The elastic study never reads
  // the entered oscillator, so it never warns.
  const struct {
    int kind;  // index in the Oscillator box: 0 elastic, 1 linear, 2 nonlinear
    double stiffness;
    bool warns;
  } cases[] = {
      {1, 8.0, true}, {2, 8.0, true}, {1, 3.92, false}, {2, 3.92, false}, {0, 8.0, false},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string record = dir.filePath(QStringLiteral("r.txt")).toStdString();
  {
    std::ofstream out(record);
    for (int i = 0; i <= 200; ++i)
      out << i * 0.01 << ',' << 2.0 * std::sin(M_PI * i / 200) * std::sin(2 * M_PI * 2.0 * i * 0.01)
          << '\n';
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", stiffness " << c.stiffness);
    QuietMessenger messenger;
    WorkbenchWindow w(
        [&c] {
          ParamSet p = DefaultParams();
          p.Stiffness = c.stiffness;
          return p;
        },
        &messenger);
    w.setWorkDir(dir.path().toStdString());
    ASSERT_TRUE(w.AddRecord({record, false, 1.0}));
    w.findChild<QComboBox*>(QStringLiteral("Oscillator"))->setCurrentIndex(c.kind);
    w.findChild<QComboBox*>(QStringLiteral("GridMode"))->setCurrentIndex(3);
    w.findChild<QLineEdit*>(QStringLiteral("PeriodList"))->setText(QStringLiteral("0.5,1"));
    QSignalSpy ended(&w, &WorkbenchWindow::runEnded);
    ASSERT_TRUE(w.Run()) << (messenger.failures.empty() ? ""
                                                        : messenger.failures.back().toStdString());
    ASSERT_TRUE(ended.wait(60000));
    ASSERT_TRUE(ended.front().front().toBool());
    EXPECT_TRUE(messenger.failures.empty());  // a warning, not a refusal
    const QString status = w.findChild<QLabel*>(QStringLiteral("Remaining"))->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("done"))) << status.toStdString();
    if (c.warns) {
      EXPECT_TRUE(status.contains(QStringLiteral("; warning: "))) << status.toStdString();
      EXPECT_TRUE(status.contains(QStringLiteral("0.944 MN"))) << status.toStdString();
      EXPECT_TRUE(status.contains(QStringLiteral("0.623 MN"))) << status.toStdString();
    } else {
      EXPECT_FALSE(status.contains(QStringLiteral("warning"))) << status.toStdString();
    }
  }
}

}  // namespace
}  // namespace osc::ui
