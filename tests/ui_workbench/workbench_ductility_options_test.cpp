// The workbench's constant-ductility options (scan step, acceptance of
// non-monotonic rows, loop shape): they reach the study, its command line
// and the setup file, and they are live only for the nonlinear oscillator.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include "model/params.h"
#include "study/study_csv.h"
#include "tests/ui_workbench/quiet_messenger.h"
#include "ui/messenger.h"
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

using QuietMessenger = RecordingMessenger<QString>;

TEST(WorkbenchDuctilityOptions, ReachTheStudyAndTheSetupFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QuietMessenger messenger;
  WorkbenchWindow w([] { return DefaultParams(); }, &messenger);
  ASSERT_TRUE(w.AddRecord({"NRIDGE1-60", true, 1.0}));
  auto* kind = w.findChild<QComboBox*>(QStringLiteral("Oscillator"));
  auto* step = w.findChild<QDoubleSpinBox*>(QStringLiteral("ScanStep"));
  auto* accept = w.findChild<QCheckBox*>(QStringLiteral("AcceptNonmonotonic"));
  auto* keep = w.findChild<QCheckBox*>(QStringLiteral("KeepLoopShape"));
  ASSERT_TRUE(kind && step && accept && keep);
  // The defaults are the command line's: steps of 5 %, both switches off.
  EXPECT_EQ(step->value(), 5.0);
  EXPECT_FALSE(accept->isChecked());
  EXPECT_FALSE(keep->isChecked());

  for (int k : {0, 1}) {
    kind->setCurrentIndex(k);
    EXPECT_FALSE(step->isEnabled()) << k;
    EXPECT_FALSE(accept->isEnabled()) << k;
    EXPECT_FALSE(keep->isEnabled()) << k;
  }
  kind->setCurrentIndex(2);
  EXPECT_TRUE(step->isEnabled() && accept->isEnabled() && keep->isEnabled());
  w.findChild<QLineEdit*>(QStringLiteral("Ductility"))->setText(QStringLiteral("2,4"));
  step->setValue(1.5);
  accept->setChecked(true);
  keep->setChecked(true);

  const Study s = w.CurrentStudy();
  EXPECT_EQ(s.ductilityRules.scanStepPct, 1.5);
  EXPECT_EQ(s.ductilityRules.scanStep, 1 - 1.5 / 100);  // a step of 1.5 % down
  EXPECT_TRUE(s.ductilityRules.acceptNonmonotonic);
  EXPECT_TRUE(s.keepLoopShape);
  const std::string command = StudyCommandLine(s);
  EXPECT_NE(command.find("--scan-step 1.5 --accept-nonmonotonic --keep-loop-shape"),
            std::string::npos)
      << command;

  const QString path = dir.filePath(QStringLiteral("setup.json"));
  ASSERT_TRUE(w.SaveSetup(path));
  WorkbenchWindow other([] { return DefaultParams(); }, &messenger);
  ASSERT_TRUE(other.OpenSetup(path));
  const WorkbenchSetup back = other.CurrentSetup();
  EXPECT_EQ(back.scanStepPct, 1.5);
  EXPECT_TRUE(back.acceptNonmonotonic);
  EXPECT_TRUE(back.keepLoopShape);
  EXPECT_EQ(StudyCommandLine(other.CurrentStudy()), command);
  EXPECT_TRUE(messenger.failures.empty());
}

}  // namespace
}  // namespace osc::ui
