// The fixture of the main-window tests: the window in a private working
// folder, its messages captured, and a short record to analyse.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

#include "data/record.h"
#include "engine/analysis.h"
#include "model/number_text.h"
#include "temp_dir.h"
#include "ui/chart_window.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/manual_window.h"
#include "ui/messenger.h"
#include "ui/param_boxes.h"
#include "ui/progress_window.h"
#include "ui/result_plots.h"
#include "ui/twips.h"

namespace osc::ui::testing_main_window {

namespace fs = std::filesystem;

struct Message {
  bool failure;
  QString text;
};

// Keeps the messages in order instead of showing them, so a headless test never waits for somebody
// to close a box.
class CapturingMessenger : public Messenger {
 public:
  void Inform(QWidget*, const QString& text) override { messages.push_back({false, text}); }
  void Fail(QWidget*, const QString& text) override { messages.push_back({true, text}); }
  std::vector<Message> messages;
};

class MainWindowTest : public ::testing::Test {
 protected:
  // The locale is set before the window exists, so numbers start out with a period as decimal
  // separator. TearDown sets it again because a test may change it.
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    w = std::make_unique<MainWindow>();
    w->setWorkDir(work());
    w->setMessenger(&messenger);
    w->setQuitAction([this] { ++quits; });
  }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  fs::path work() const { return dir.path(); }

  // A missing widget is reported but null is still returned, so the test goes on; names must match
  // before the result is used. The lookup goes through the current w, which tests may replace.
  template <class T = QWidget>
  T* Get(const char* name) const {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QLineEdit* Box(const char* name) const { return Get<QLineEdit>(name); }
  QAction* Act(const char* name) const { return Get<QAction>(name); }
  QRadioButton* Opt(int k) const {
    return Get<QRadioButton>(("Option" + std::to_string(k)).c_str());
  }

  // A short record: 101 points of a sine at 0.02 s, "time,acceleration".
  fs::path WriteRecord(const char* name = "short.txt", double amplitude = 3.0) const {
    const fs::path p = work() / name;
    std::ofstream out(p);
    for (int k = 0; k <= 100; ++k) {
      // Times run from 0 to 2.0 s and the sine has a period of 0.5 s, which makes four cycles.
      const double t = 0.02 * k;
      out << FormatNumber(t) << "," << FormatNumber(amplitude * std::sin(2 * 3.14159 * t / 0.5))
          << "\n";
    }
    return p;
  }

  // Analyse the short record with a coarse time step.
  void UseShortRecord(const char* timeStep = "0.001") {
    const fs::path rec = WriteRecord();
    // Choosing the user-supplied record comes first, as it enables Text10 for the path.
    Opt(6)->click();
    Box("Text10")->setText(QString::fromStdString(rec.string()));
    Box("Text14")->setText(QString::fromLatin1(timeStep));
  }

  // The last message, asserting there is exactly one.
  Message Only() const {
    // The count check does not stop the test: with no message an empty one is returned, with
    // several the last.
    EXPECT_EQ(messenger.messages.size(), 1u);
    return messenger.messages.empty() ? Message{} : messenger.messages.back();
  }

  void ExpectIdle() const {
    EXPECT_FALSE(w->isRunning());
    EXPECT_FALSE(w->progressWindow()->isVisible());
    for (const char* a :
         {"DoAna", "OldFile", "ChangePara", "DisRes", "Animation", "Energy", "exit"}) {
      EXPECT_TRUE(Act(a)->isEnabled()) << a;
    }
    // Option 6 is left out because it stays disabled while a spectrum option is chosen, even with
    // no run under way.
    for (int k : {1, 2, 3, 4, 5}) EXPECT_TRUE(Opt(k)->isEnabled()) << k;
  }

  // Members are destroyed in reverse order, so the window goes first, before the messenger it
  // points to and the folder it works in. Keep w declared after both.
  osctest::TempDir dir;  // throws when it cannot be made
  CapturingMessenger messenger;
  std::unique_ptr<MainWindow> w;
  int quits = 0;
};

}  // namespace osc::ui::testing_main_window
