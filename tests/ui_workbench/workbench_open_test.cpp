// Open Setup in the workbench: a setup whose values Run would refuse is
// refused when it is opened, with Run's message and nothing changed; a setup
// that opens clears the previous study's curves, legend and exports.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <fstream>

#include "ui/messenger.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

// These tests drive a real WorkbenchWindow through setup files written to a temporary directory
// and check what opening one leaves behind. The messenger handed to the window stores failure
// texts instead of showing them, so a refusal can be read back from its list. The first test opens
// a good setup, then several bad ones, and compares the window's setup with the snapshot taken
// before. The second runs a study to its end, opens another setup and expects the plot, result and
// export to be gone.
class Capturing : public Messenger {
 public:
  void Inform(QWidget*, const QString&) override {}
  void Fail(QWidget*, const QString& text) override { failures.push_back(text); }
  std::vector<QString> failures;
};

class WorkbenchOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    w.setWorkDir(dir.path().toStdString());
    // 101 samples at 0.01 spacing, the value stepping from -1.5 to 1.5 and starting over every
    // seven points.
    std::ofstream rec(dir.filePath(QStringLiteral("r.txt")).toStdString());
    for (int i = 0; i <= 100; ++i) rec << i * 0.01 << ',' << (i % 7 - 3) * 0.5 << '\n';
  }
  // A setup file of one record with these members (JSON text) after it.
  QString Setup(const char* name, const std::string& members) const {
    const QString path = dir.filePath(QString::fromLatin1(name));
    // The stream is a temporary, so it is flushed and closed when this statement ends, before the
    // caller opens the path.
    std::ofstream(path.toStdString())
        << R"({"format": "oscilab-workbench-setup", "version": 1, "records": [{"record": ")"
        << dir.filePath(QStringLiteral("r.txt")).toStdString()
        << R"(", "catalogue": false, "scale": 1}], )" << members << "}";
    return path;
  }
  QTemporaryDir dir;
  Capturing messenger;
  // Declared after messenger because it keeps a pointer to it: members are destroyed in reverse
  // order, so the window goes first.
  WorkbenchWindow w{[] { return DefaultParams(); }, &messenger};
};

TEST_F(WorkbenchOpen, ValuesRunWouldRefuseAreRefusedOnOpenChangingNothing) {
  ASSERT_TRUE(w.OpenSetup(
      Setup("good.json", R"("oscillator": "nonlinear", "dampings": "2,10", "periods": "0.1:2:7",
            "ductility": "3")")));
  const WorkbenchSetup before = w.CurrentSetup();
  // The messages are oscilab-spectra's for the same values (checked by hand
  // with --damping, --periods and --ductility).
  const struct {
    // Pasted in straight after the records array and its comma, so the text has no comma at either
    // end.
    const char* members;
    const char* message;
  } cases[] = {
      {R"("oscillator": "elastic", "dampings": "abc,-5", "periods": "lo")",
       "item 1 \"abc\" is not a number"},
      {R"("oscillator": "elastic", "dampings": "5,-5", "periods": "lo")", "-5 % is outside"},
      {R"("oscillator": "elastic", "dampings": "5", "periods": "0.1:2:abc:log")",
       "N \"abc\" is not a whole number"},
      {R"("oscillator": "elastic", "dampings": "5", "periods": "0.1:2:99999999999")",
       "N must be from 2 to 10000"},
      {R"("oscillator": "nonlinear", "dampings": "5", "periods": "lo", "ductility": "zzz")",
       "item 1 \"zzz\" is not a number"},
      {R"("oscillator": "nonlinear", "dampings": "5", "periods": "lo", "ductility": "0.5")",
       "targets must be > 1"},
  };
  for (const auto& c : cases) {
    messenger.failures.clear();
    EXPECT_FALSE(w.OpenSetup(Setup("bad.json", c.members))) << c.members;
    // One message per refusal, even when two items are bad: "abc,-5" reports item 1 only. The
    // assertion also guards the index below.
    ASSERT_EQ(messenger.failures.size(), 1u) << c.members;
    EXPECT_TRUE(messenger.failures[0].startsWith(QStringLiteral("Open Setup: ")));
    EXPECT_TRUE(messenger.failures[0].contains(QString::fromUtf8(c.message)))
        << messenger.failures[0].toStdString();
    const WorkbenchSetup now = w.CurrentSetup();
    EXPECT_EQ(now.kind, before.kind) << c.members;
    // Every bad case has dampings other than "2,10", so a partly applied setup would show here.
    EXPECT_EQ(now.dampings, before.dampings) << c.members;
    EXPECT_EQ(now.periods, before.periods) << c.members;
    EXPECT_EQ(now.ductility, before.ductility) << c.members;
  }
}

TEST_F(WorkbenchOpen, OpeningASetupClearsThePreviousStudysPlotAndExports) {
  ASSERT_TRUE(w.OpenSetup(
      Setup("a.json", R"("oscillator": "elastic", "dampings": "2,5", "periods": "lo")")));
  // Attached before Run so that the end of the run cannot be missed.
  QSignalSpy ended(&w, &WorkbenchWindow::runEnded);
  ASSERT_TRUE(w.Run());
  ASSERT_TRUE(ended.wait(60000));
  ASSERT_TRUE(ended.front().front().toBool());
  // One record at two dampings gives two curves.
  ASSERT_EQ(w.plot()->CurveCount(), 2);
  ASSERT_GT(w.plot()->LegendEntries(), 0);
  auto* exportCsv = w.findChild<QAction*>(QStringLiteral("ExportCsv"));
  ASSERT_NE(exportCsv, nullptr);
  EXPECT_TRUE(exportCsv->isEnabled());

  ASSERT_TRUE(w.OpenSetup(
      Setup("b.json", R"("oscillator": "elastic", "dampings": "10", "periods": "hi")")));
  EXPECT_EQ(w.plot()->CurveCount(), 0);
  EXPECT_FALSE(w.plot()->legend->visible());
  EXPECT_FALSE(w.plot()->Hint().isEmpty());
  EXPECT_EQ(w.Result(), nullptr);
  EXPECT_FALSE(exportCsv->isEnabled());
  messenger.failures.clear();
  EXPECT_FALSE(w.ExportCsv(dir.filePath(QStringLiteral("stale.csv"))));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("stale.csv"))));
}

}  // namespace
}  // namespace osc::ui
