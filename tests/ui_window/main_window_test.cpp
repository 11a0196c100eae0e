// The main window driven headless: start-up state, option handlers, the
// commands from keys, menus and buttons, a run on a short record, failures,
// cancelling and exiting during a run, and the input data file round trip.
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

namespace osc::ui {
namespace {

namespace fs = std::filesystem;

struct Message {
  bool failure;
  QString text;
};

class CapturingMessenger : public Messenger {
 public:
  void Inform(QWidget*, const QString& text) override { messages.push_back({false, text}); }
  void Fail(QWidget*, const QString& text) override { messages.push_back({true, text}); }
  std::vector<Message> messages;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    w = std::make_unique<MainWindow>();
    w->setWorkDir(work());
    w->setMessenger(&messenger);
    w->setQuitAction([this] { ++quits; });
  }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  fs::path work() const { return dir.path(); }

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
      const double t = 0.02 * k;
      out << FormatNumber(t) << "," << FormatNumber(amplitude * std::sin(2 * 3.14159 * t / 0.5))
          << "\n";
    }
    return p;
  }

  // Analyse the short record with a coarse time step.
  void UseShortRecord(const char* timeStep = "0.001") {
    const fs::path rec = WriteRecord();
    Opt(6)->click();
    Box("Text10")->setText(QString::fromStdString(rec.string()));
    Box("Text14")->setText(QString::fromLatin1(timeStep));
  }

  // The last message, asserting there is exactly one.
  Message Only() const {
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
    for (int k : {1, 2, 3, 4, 5}) EXPECT_TRUE(Opt(k)->isEnabled()) << k;
  }

  osctest::TempDir dir;  // throws when it cannot be made
  CapturingMessenger messenger;
  std::unique_ptr<MainWindow> w;
  int quits = 0;
};

TEST_F(MainWindowTest, StartUpState) {
  EXPECT_EQ(w->objectName(), QStringLiteral("Form1"));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("OSCILAB"));
  EXPECT_FALSE(w->windowIcon().isNull());
  for (const auto& b : kParamBoxes) {
    EXPECT_EQ(Box(b.box)->text(), QString::fromLatin1(DefaultBoxText(b))) << b.box;
  }
  EXPECT_TRUE(Opt(1)->isChecked());
  EXPECT_FALSE(Opt(2)->isChecked());
  EXPECT_FALSE(Opt(3)->isChecked());
  EXPECT_FALSE(Opt(4)->isChecked());
  EXPECT_TRUE(Opt(5)->isChecked());
  EXPECT_FALSE(Opt(6)->isChecked());
  auto* combo = Get<QComboBox>("Combo1");
  ASSERT_EQ(combo->count(), 20);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(combo->itemText(k), QString::fromLatin1(kCatalogue[k]));
  EXPECT_EQ(combo->currentText(), QStringLiteral("NRIDGE1-60"));
  EXPECT_FALSE(combo->isEditable());
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_TRUE(Box("Text10")->text().isEmpty());
  EXPECT_FALSE(Box("Text10")->isEnabled());
  for (const char* out : {"Text20", "Text21", "Text22"}) {
    EXPECT_TRUE(Box(out)->text().isEmpty()) << out;
    EXPECT_TRUE(Box(out)->isReadOnly()) << out;
  }
  EXPECT_TRUE(Get<QLabel>("Label41")->text().isEmpty());
  EXPECT_TRUE(Get<QLabel>("Label42")->text().isEmpty());
  EXPECT_FALSE(w->helpWindow()->isVisible());
  EXPECT_FALSE(w->progressWindow()->isVisible());
  EXPECT_EQ(w->modeCode(), 0);

  // Geometry in twips, through the screen's DPI.
  EXPECT_EQ(Box("Text1")->size(), QSize(TwipsToPixels(975, w.get()), TwipsToPixels(375, w.get())));
  EXPECT_EQ(Box("Text14")->width(), TwipsToPixels(1095, w.get()));
  EXPECT_EQ(Get("Frame3D4")->geometry(), TwipsRect(3990, 1905, 3435, 4365, w.get()));
  EXPECT_EQ(w->progressWindow()->size(),
            QSize(TwipsToPixels(2415, w.get()), TwipsToPixels(1020, w.get())));
  EXPECT_EQ(w->progressWindow()->objectName(), QStringLiteral("Form9"));
  EXPECT_EQ(w->helpWindow()->objectName(), QStringLiteral("Form6"));
  EXPECT_EQ(w->helpWindow()->windowTitle(), QStringLiteral("Help"));

  // Every named element can be found by its name.
  for (const char* name :
       {"Panel3D1", "Panel3D2", "Panel3D3", "Picture1", "Picture2", "Picture3", "Picture4",
        "Picture5", "Frame3D1", "Frame3D2", "Frame3D3", "Frame3D5", "Frame3D6", "Frame3D7"}) {
    Get(name);
  }
  EXPECT_NE(w->progressWindow()->findChild<QWidget*>(QStringLiteral("Shape1")), nullptr);

  // The toolbar buttons carry their commands' names.
  const std::pair<const char*, const char*> tools[] = {
      {"Command3D1", "Last Input Data File"},     {"Command3D2", "Save Input Data"},
      {"Command3D3", "Display Results"},          {"Command3D4", "Play Animation"},
      {"Command3D5", "Perform Dynamic Analysis"}, {"Command3D6", "Exit"}};
  for (const auto& [button, command] : tools) {
    EXPECT_EQ(Get<QToolButton>(button)->toolTip(), QString::fromLatin1(command)) << button;
  }
  // Menus and shortcuts.
  const std::tuple<const char*, const char*, QKeySequence> entries[] = {
      {"OldFile", "&Last Input Data File", {}},
      {"ChangePara", "&Save Input Data", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {"exit", "E&xit", {}},
      {"DoAna", "&Perform Dynamic Analysis", QKeySequence(Qt::Key_F2)},
      {"SingleTimeHistory", "Single &Time History", QKeySequence(Qt::CTRL | Qt::Key_T)},
      {"DisRes", "&Display Results", QKeySequence(Qt::Key_F3)},
      {"Animation", "Play &Animation", QKeySequence(Qt::Key_F6)},
      {"about", "&About ...", {}},
      {"Energy", "&Energy - Time History", QKeySequence(Qt::CTRL | Qt::Key_E)},
      {"ChooseRecordFile", "&Choose Record File...", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"SpectraWorkbench", "Spectra &Workbench...", QKeySequence(Qt::Key_F7)}};
  for (const auto& [name, caption, key] : entries) {
    EXPECT_EQ(Act(name)->text(), QString::fromLatin1(caption));
    EXPECT_EQ(Act(name)->shortcut(), key) << name;
  }
  QStringList menus;
  for (QAction* a : w->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"&File", "&Analysis", "&Results", "&Help"}));
}

// Each parameter box is captioned by the label of its entry in the parameter
// table; the boxes of a column line up whatever panel holds them, and the Tab
// key visits them column by column, top to bottom.
TEST_F(MainWindowTest, ParameterBoxesAreCaptionedAlignedAndVisitedInOrder) {
  const QList<QLabel*> labels = w->findChildren<QLabel*>();
  for (const auto& b : kParamBoxes) {
    QLineEdit* box = Box(b.box);
    QStringList captions;
    for (const QLabel* l : labels) {
      if (l->buddy() == box) captions << l->text();
    }
    EXPECT_EQ(captions, QStringList{QString::fromLatin1(b.label)}) << b.box;
  }

  const auto leftEdge = [this](const char* box) { return Box(box)->mapTo(w.get(), QPoint()).x(); };
  const std::vector<const char*> left = {"Text1", "Text2", "Text3", "Text4", "Text5",
                                         "Text6", "Text7", "Text8", "Text9"};
  const std::vector<const char*> right = {"Text23", "Text12", "Text13", "Text15",
                                          "Text16", "Text17", "Text18", "Text19"};
  // 2760 and 6330 twips from the window's left edge.
  for (const char* box : left) EXPECT_EQ(leftEdge(box), TwipsToPixels(2760, w.get())) << box;
  for (const char* box : right) EXPECT_EQ(leftEdge(box), TwipsToPixels(6330, w.get())) << box;

  std::vector<std::string> visited;
  QWidget* next = w.get();
  for (int k = 0; k < 200; ++k) {
    next = next->nextInFocusChain();
    if (next == w.get()) break;
    const std::string name = next->objectName().toStdString();
    if (std::any_of(kParamBoxes.begin(), kParamBoxes.end(),
                    [&](const ParamBox& b) { return name == b.box; })) {
      visited.push_back(name);
    }
  }
  std::vector<std::string> expected(left.begin(), left.end());
  expected.insert(expected.end(), right.begin(), right.end());
  expected.push_back("Text14");
  EXPECT_EQ(visited, expected);
}

TEST_F(MainWindowTest, OptionHandlersOnTheWidgets) {
  struct Case {
    const char* name;
    int spectrumOption;  // 3 or 4
  };
  for (const Case& tc : {Case{"LO RES", 3}, Case{"HI RES", 4}}) {
    SCOPED_TRACE(tc.name);
    w = std::make_unique<MainWindow>();
    auto* combo = Get<QComboBox>("Combo1");
    combo->setCurrentText(QStringLiteral("KERN2-18"));

    Opt(6)->click();  // USER-SUPPLIED: list off (keeping its choice), box on
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(combo->currentText(), QStringLiteral("KERN2-18"));
    EXPECT_TRUE(Box("Text10")->isEnabled());
    Box("Text10")->setText(QStringLiteral("C:/records/mine.txt"));

    Opt(tc.spectrumOption)->click();
    EXPECT_EQ(Box("Text10")->text(), QStringLiteral(" "));
    EXPECT_FALSE(Box("Text10")->isEnabled());
    EXPECT_FALSE(Opt(6)->isEnabled());
    EXPECT_FALSE(combo->isEnabled());  // left as it was

    Opt(5)->click();  // CATALOGUE: list on, USER-SUPPLIED stays off
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_FALSE(Box("Text10")->isEnabled());
    EXPECT_FALSE(Opt(6)->isEnabled());

    // A click on the chosen spectrum option goes back to a single time
    // history, with the record options as at start.
    Box("Text10")->setText(QStringLiteral(" "));
    Opt(tc.spectrumOption)->click();
    EXPECT_FALSE(Opt(3)->isChecked());
    EXPECT_FALSE(Opt(4)->isChecked());
    EXPECT_TRUE(Opt(5)->isChecked());
    EXPECT_TRUE(Opt(6)->isEnabled());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(combo->currentText(), QStringLiteral("KERN2-18"));
    EXPECT_FALSE(Box("Text10")->isEnabled());
    EXPECT_TRUE(Box("Text10")->text().isEmpty());

    // Chosen again, then the other: one spectrum option at a time.
    Opt(tc.spectrumOption)->click();
    EXPECT_TRUE(Opt(tc.spectrumOption)->isChecked());
    EXPECT_FALSE(Opt(6)->isEnabled());
    Opt(7 - tc.spectrumOption)->click();
    EXPECT_TRUE(Opt(7 - tc.spectrumOption)->isChecked());
    EXPECT_FALSE(Opt(tc.spectrumOption)->isChecked());

    // The Analysis menu's entry does the same.
    Act("SingleTimeHistory")->trigger();
    EXPECT_FALSE(Opt(3)->isChecked());
    EXPECT_FALSE(Opt(4)->isChecked());
    EXPECT_TRUE(Opt(6)->isEnabled());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(RunOptionsOf(w->analysisControls(), w->recordControls(), work()).sweep,
              SpectrumSweep::None);
  }
}

// F2, F3 and F6 run the same commands as the menu entries and the buttons.
TEST_F(MainWindowTest, KeysMenusAndButtonsRunTheSameCommands) {
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  Box("Text2")->setText(QStringLiteral("heavy"));  // an analysis stops at once on this box

  struct Command {
    const char* action;
    const char* button;
    Qt::Key key;
  };
  const Command commands[] = {{"DoAna", "Command3D5", Qt::Key_F2},
                              {"DisRes", "Command3D3", Qt::Key_F3},
                              {"Animation", "Command3D4", Qt::Key_F6}};
  for (const Command& c : commands) {
    SCOPED_TRACE(c.action);
    const std::function<void()> ways[] = {
        [&] { QTest::keyClick(w.get(), c.key); }, [&] { Act(c.action)->trigger(); },
        [&] { QTest::mouseClick(Get<QToolButton>(c.button), Qt::LeftButton); }};
    std::vector<QString> outcomes;
    for (const auto& way : ways) {
      messenger.messages.clear();
      way();
      QString outcome;
      for (const Message& m : messenger.messages) outcome += m.text;
      if (QWidget* anim = w->animationWindow()) {
        outcome += QStringLiteral("[animation window]");
        anim->close();
        delete anim;
      }
      EXPECT_FALSE(outcome.isEmpty());
      outcomes.push_back(outcome);
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
    EXPECT_EQ(outcomes[0], outcomes[2]);
  }
  // The analysis did run: it named the box.
  messenger.messages.clear();
  QTest::keyClick(w.get(), Qt::Key_F2);
  EXPECT_TRUE(Only().failure);
  EXPECT_TRUE(Only().text.contains(QStringLiteral("Mass (kg)")));
}

TEST_F(MainWindowTest, RunFillsTheFieldsInTheUsersLocale) {
  struct Case {
    QLocale locale;
    const char* period;
  };
  for (const Case& tc : {Case{QLocale::c(), "1.75"}, Case{QLocale(QLocale::German), "1,75"}}) {
    SCOPED_TRACE(tc.locale.name().toStdString());
    QLocale::setDefault(tc.locale);
    messenger.messages.clear();
    UseShortRecord();
    w->OnPerformAnalysis();

    // A time history's message: "Analysis completed", then the energy
    // balance of the run, with a period as decimal separator in any locale.
    const QStringList lines = Only().text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << Only().text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Analysis completed"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Energy balance error = ")))
        << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains(QLatin1Char(','))) << lines[1].toStdString();
    EXPECT_FALSE(Only().failure);
    ExpectIdle();
    EXPECT_EQ(w->modeCode(), 1);
    EXPECT_TRUE(fs::exists(work() / "dynenergy.dat"));

    // The same run straight through the engine gives the shown values.
    const RunResult r =
        RunAnalysis(ReadParamSet(w->paramTexts()),
                    RunOptionsOf(w->analysisControls(), w->recordControls(), work()));
    EXPECT_EQ(Get<QLabel>("Label41")->text(), FormatFixed2(r.RespDisp, tc.locale));
    ASSERT_TRUE(r.Ductility.has_value());
    EXPECT_EQ(Get<QLabel>("Label42")->text(), FormatFixed2(*r.Ductility, tc.locale));
    EXPECT_GT(r.RespDisp, 0.0);
    // Defaults: T = 1.75 s, f = 0.57 Hz, 3.59 rad/s.
    EXPECT_EQ(Box("Text22")->text(), QString::fromLatin1(tc.period));
    EXPECT_EQ(Box("Text21")->text(), FormatFixed2(0.57, tc.locale));
    EXPECT_EQ(Box("Text20")->text(), FormatFixed2(3.59, tc.locale));
    EXPECT_TRUE(fs::exists(work() / "dyndisp.dat"));
  }
}

// A linear run has no ductility demand: the value of an earlier nonlinear
// run is cleared rather than shown beside the new results.
TEST_F(MainWindowTest, LinearRunClearsTheDuctility) {
  UseShortRecord();
  w->OnPerformAnalysis();
  ASSERT_EQ(Only().text.split(QLatin1Char('\n')).first(), QStringLiteral("Analysis completed"));
  ASSERT_FALSE(Get<QLabel>("Label42")->text().isEmpty());
  messenger.messages.clear();
  Opt(2)->click();
  w->OnPerformAnalysis();
  ASSERT_TRUE(Only().text.startsWith(QStringLiteral("Analysis completed\nEnergy balance error = ")))
      << Only().text.toStdString();
  EXPECT_EQ(w->modeCode(), 2);
  EXPECT_FALSE(Get<QLabel>("Label41")->text().isEmpty());
  EXPECT_TRUE(Get<QLabel>("Label42")->text().isEmpty());
  EXPECT_EQ(Box("Text22")->text(), QStringLiteral("1.75"));

  // Results > Energy - Time History charts the run's energies.
  messenger.messages.clear();
  Act("Energy")->trigger();
  EXPECT_TRUE(messenger.messages.empty()) << Only().text.toStdString();
  QWidget* chart = w->resultPlots().window(QStringLiteral("Form9"));
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->isVisible());
  EXPECT_EQ(chart->windowTitle(), QStringLiteral("Energy - Time History"));
}

// Open chart windows follow the runs: a later run redraws them from its own
// files, a run of the other kind closes them; new windows are cascaded, not
// opened exactly on top of an open one.
TEST_F(MainWindowTest, OpenChartsFollowEachRunAndNewOnesAreCascaded) {
  UseShortRecord();
  w->OnPerformAnalysis();
  const int history = w->modeCode();  // a time history: 1 or 2
  ASSERT_TRUE(history == 1 || history == 2) << history;
  Act("DisRes")->trigger();
  Act("Energy")->trigger();
  auto* loops = dynamic_cast<ChartWindow*>(w->resultPlots().window(QStringLiteral("Form5")));
  auto* energy = dynamic_cast<ChartWindow*>(w->resultPlots().window(QStringLiteral("Form9")));
  ASSERT_NE(loops, nullptr);
  ASSERT_NE(energy, nullptr);
  ASSERT_TRUE(loops->isVisible() && energy->isVisible());
  EXPECT_NE(energy->pos(), loops->pos());
  ASSERT_TRUE(energy->chart().has_value());
  const std::vector<double> before = *energy->chart()->ys;

  // A stiffer oscillator: other energies, drawn without reopening the window.
  Box("Text1")->setText(QStringLiteral("8"));
  messenger.messages.clear();
  w->OnPerformAnalysis();
  ASSERT_EQ(w->modeCode(), history);
  EXPECT_TRUE(energy->isVisible());
  EXPECT_NE(*energy->chart()->ys, before);
  // The files on disk are what the window shows now.
  const std::vector<double> after = *energy->chart()->ys;
  Act("Energy")->trigger();
  EXPECT_EQ(*energy->chart()->ys, after);

  // A spectrum run closes the time-history and energy windows.
  std::error_code ec;
  fs::copy_file(WriteRecord(), work() / "KERN1-16.DAT", ec);
  ASSERT_FALSE(ec);
  Get<QComboBox>("Combo1")->setCurrentText(QStringLiteral("KERN1-16"));
  Box("Text14")->setText(QStringLiteral("0.002"));
  Opt(3)->click();
  w->OnPerformAnalysis();
  ASSERT_EQ(w->modeCode(), 3);
  EXPECT_FALSE(loops->isVisible());
  EXPECT_FALSE(energy->isVisible());
}

TEST_F(MainWindowTest, SpectrumRunLeavesThePeakFieldsAlone) {
  // The catalogue name is looked for in the working folder first.
  std::error_code ec;
  fs::copy_file(WriteRecord(), work() / "KERN1-16.DAT", ec);
  ASSERT_FALSE(ec);
  Get<QComboBox>("Combo1")->setCurrentText(QStringLiteral("KERN1-16"));
  Box("Text14")->setText(QStringLiteral("0.002"));
  Opt(3)->click();
  w->OnPerformAnalysis();
  ASSERT_EQ(Only().text, QStringLiteral("Analysis completed"));
  EXPECT_EQ(w->modeCode(), 3);
  EXPECT_TRUE(Get<QLabel>("Label41")->text().isEmpty());
  EXPECT_TRUE(Box("Text22")->text().isEmpty());
  EXPECT_TRUE(fs::exists(work() / "dispspec.dat"));
  // A sweep writes no energies: the energy chart says which file is missing.
  messenger.messages.clear();
  Act("Energy")->trigger();
  EXPECT_TRUE(Only().failure);
  EXPECT_TRUE(Only().text.contains(QStringLiteral("dynenergy.dat"))) << Only().text.toStdString();
}

TEST(CompletionMessage, AddsTheEnergyBalanceToTimeHistoriesOnly) {
  const struct {
    AnalysisType type;
    SpectrumSweep sweep;
    double error;
    const char* text;
  } cases[] = {
      {AnalysisType::Nonlinear, SpectrumSweep::LoRes, 0.5, "Analysis completed"},
      {AnalysisType::Linear, SpectrumSweep::HiRes, 0.5, "Analysis completed"},
      {AnalysisType::Nonlinear, SpectrumSweep::None, 1.2e-5,
       "Analysis completed\nEnergy balance error = 0.0012 %"},
      {AnalysisType::Linear, SpectrumSweep::None, 0.01,
       "Analysis completed\nEnergy balance error = 1.0000 %"},
      {AnalysisType::Nonlinear, SpectrumSweep::None, 0.0234,
       "Analysis completed\nEnergy balance error = 2.3400 %\nThe energy balance error exceeds "
       "1 %: the Time Step (sec) 0.01 is too coarse for this record and structure. Run again "
       "with a smaller time step, for example 0.001 s."},
  };
  for (const auto& c : cases) {
    RunResult r;
    r.type = c.type;
    r.sweep = c.sweep;
    r.EnergyBalanceError = c.error;
    r.params.TimeStep = 0.01;
    EXPECT_EQ(CompletionMessage(r).toStdString(), c.text)
        << static_cast<int>(c.type) << "/" << static_cast<int>(c.sweep);
  }
}

TEST_F(MainWindowTest, FailedRunsReportAndLeaveTheWindowUsable) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* mustName;
  };
  const Case cases[] = {
      {"a box that is not a number", [&] { Box("Text3")->setText(QStringLiteral("five")); },
       "Damping Ratio"},
      {"an empty box", [&] { Box("Text8")->clear(); }, "Shape Property # 1"},
      {"a missing user-supplied record",
       [&] {
         Opt(6)->click();
         Box("Text10")->setText(QStringLiteral("no-such-record.txt"));
       },
       "no-such-record.txt"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    w = std::make_unique<MainWindow>();
    w->setWorkDir(work());
    w->setMessenger(&messenger);
    messenger.messages.clear();
    tc.arrange();
    w->OnPerformAnalysis();
    const Message m = Only();
    EXPECT_TRUE(m.failure);
    EXPECT_TRUE(m.text.contains(QString::fromLatin1(tc.mustName))) << m.text.toStdString();
    ExpectIdle();
    EXPECT_EQ(w->modeCode(), 0);
    EXPECT_TRUE(Get<QLabel>("Label41")->text().isEmpty());
  }
}

// A run long enough to be interrupted: a fine time step on the short record.
TEST_F(MainWindowTest, EscCancelsTheRunAndKeepsItsFiles) {
  UseShortRecord("1e-7");
  bool checked = false;
  QTimer::singleShot(0, w.get(), [&] {
    checked = true;
    EXPECT_TRUE(w->isRunning());
    EXPECT_TRUE(w->progressWindow()->isVisible());
    for (const char* a : {"DoAna", "OldFile", "DisRes", "Animation"}) {
      EXPECT_FALSE(Act(a)->isEnabled()) << a;
    }
    for (const char* a : {"ChangePara", "exit", "about"}) EXPECT_TRUE(Act(a)->isEnabled()) << a;
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(Opt(k)->isEnabled()) << k;
    EXPECT_FALSE(Get<QComboBox>("Combo1")->isEnabled());
    EXPECT_FALSE(Box("Text10")->isEnabled());
    EXPECT_FALSE(Act("SingleTimeHistory")->isEnabled());
    w->OnPerformAnalysis();  // a second run is refused while one is under way
    QTest::keyClick(w.get(), Qt::Key_Escape);
  });
  w->OnPerformAnalysis();
  EXPECT_TRUE(checked);
  const Message m = Only();
  EXPECT_FALSE(m.failure);
  EXPECT_TRUE(m.text.contains(QStringLiteral("cancelled"))) << m.text.toStdString();
  ExpectIdle();
  EXPECT_TRUE(Opt(6)->isEnabled());  // the options come back as they were
  EXPECT_TRUE(Box("Text10")->isEnabled());
  EXPECT_FALSE(Get<QComboBox>("Combo1")->isEnabled());
  EXPECT_TRUE(fs::exists(work() / "dyndisp.dat"));
  EXPECT_EQ(w->modeCode(), 1);
  EXPECT_TRUE(Get<QLabel>("Label41")->text().isEmpty());
}

// Esc meant for an open menu closes the menu and leaves the run alone.
TEST_F(MainWindowTest, EscClosesAnOpenMenuWithoutCancelling) {
  UseShortRecord("1e-7");
  w->show();
  bool menuClosed = false, stillRunning = false;
  QTimer::singleShot(0, w.get(), [&] {
    auto* menu = w->findChild<QMenu*>(QStringLiteral("Analyse"));
    ASSERT_NE(menu, nullptr);
    menu->popup(w->mapToGlobal(QPoint(10, 10)));
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    menuClosed = !menu->isVisible();
    QTimer::singleShot(50, w.get(), [&] {
      stillRunning = w->isRunning();
      QTest::keyClick(w.get(), Qt::Key_Escape);  // now it cancels
    });
  });
  w->OnPerformAnalysis();
  EXPECT_TRUE(menuClosed);
  EXPECT_TRUE(stillRunning);
  EXPECT_TRUE(Only().text.contains(QStringLiteral("cancelled"))) << Only().text.toStdString();
}

TEST_F(MainWindowTest, ExitDuringARunEndsTheProgramAtOnce) {
  UseShortRecord("1e-7");
  QTimer::singleShot(0, w.get(), [&] { Act("exit")->trigger(); });
  w->OnPerformAnalysis();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(messenger.messages.empty());
  EXPECT_FALSE(w->isRunning());
}

// F2, F3 and F6 work from the chart and animation windows too.
TEST_F(MainWindowTest, FunctionKeysWorkFromTheChartAndAnimationWindows) {
  UseShortRecord();
  w->show();
  w->OnPerformAnalysis();
  ASSERT_EQ(Only().text.split(QLatin1Char('\n')).first(), QStringLiteral("Analysis completed"));
  messenger.messages.clear();
  const QWidgetList before = QApplication::topLevelWidgets();
  Act("DisRes")->trigger();
  QWidget* chart = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets()) {
    if (t->isVisible() && t != w.get() && t->windowTitle().contains(QStringLiteral("History"))) {
      chart = t;
    }
  }
  ASSERT_NE(chart, nullptr);
  chart->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(chart));
  QTest::keyClick(chart, Qt::Key_F6);
  QWidget* anim = w->animationWindow();
  ASSERT_NE(anim, nullptr);
  anim->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(anim));
  Box("Text2")->setText(QStringLiteral("heavy"));  // an analysis stops at once on this box
  QTest::keyClick(anim, Qt::Key_F2);
  EXPECT_TRUE(Only().failure);
  EXPECT_TRUE(Only().text.contains(QStringLiteral("Mass (kg)")));
  anim->close();
  delete anim;
  for (QWidget* t : QApplication::topLevelWidgets()) {
    if (t != w.get()) t->hide();
  }
}

TEST_F(MainWindowTest, ProgressBarFollowsTheRun) {
  ProgressWindow* p = w->progressWindow();
  p->Start();
  EXPECT_EQ(p->bar()->width(), TwipsToPixels(105, p));
  p->setFraction(0.5);
  EXPECT_EQ(p->bar()->width(), TwipsToPixels(2175 * 0.5, p));
  p->setFraction(1.0);
  EXPECT_EQ(p->bar()->width(), TwipsToPixels(2175, p));
  p->hide();
}

TEST_F(MainWindowTest, SaveChangeLoadRoundTrip) {
  // Values other than the defaults, with a stiffness text that keeps its blanks.
  int k = 0;
  for (const auto& b : kParamBoxes) {
    Box(b.box)->setText(QString::number(0.25 + k++));
  }
  Box("Text1")->setText(QStringLiteral(" 4.5 "));
  Box("Text23")->setText(QStringLiteral("0.007"));
  const ParamTexts saved = w->paramTexts();
  Act("ChangePara")->trigger();
  ASSERT_TRUE(messenger.messages.empty()) << messenger.messages[0].text.toStdString();

  for (const auto& b : kParamBoxes) Box(b.box)->setText(QStringLiteral("9"));
  Act("OldFile")->trigger();
  ASSERT_TRUE(messenger.messages.empty()) << messenger.messages[0].text.toStdString();
  EXPECT_EQ(Box("Text1")->text(), QStringLiteral(" 4.5 "));
  for (const auto& b : kParamBoxes) {
    const std::string box = b.box;
    if (box == "Text1" || box == "Text23") continue;
    EXPECT_EQ(ParseNumber(Box(b.box)->text().toStdString()), ParseNumber(saved.at(b.name))) << box;
  }
  EXPECT_EQ(Box("Text23")->text(), QStringLiteral("9"));  // a load leaves In-Cycle as it is
  EXPECT_TRUE(Box("Text22")->text().isEmpty());           // and computes nothing
}

TEST_F(MainWindowTest, InputFileFailuresReportAndChangeNothing) {
  // Load without a file: a message naming it, boxes as they were.
  Act("OldFile")->trigger();
  Message m = Only();
  EXPECT_TRUE(m.failure);
  EXPECT_TRUE(m.text.contains(QStringLiteral("indat.dat"))) << m.text.toStdString();
  for (const auto& b : kParamBoxes)
    EXPECT_EQ(Box(b.box)->text(), QString::fromLatin1(DefaultBoxText(b)));

  // A save with a box that is not a number names it and keeps the old file.
  messenger.messages.clear();
  Act("ChangePara")->trigger();
  ASSERT_TRUE(messenger.messages.empty());
  QFile file(QString::fromStdString((work() / "indat.dat").string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  Box("Text19")->setText(QStringLiteral("1e-12x"));
  Act("ChangePara")->trigger();
  m = Only();
  EXPECT_TRUE(m.failure);
  EXPECT_TRUE(m.text.contains(QStringLiteral("Pinching # 5"))) << m.text.toStdString();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

TEST_F(MainWindowTest, AboutAndManual) {
  Act("about")->trigger();
  EXPECT_TRUE(w->helpWindow()->isVisible());
  auto* text = w->helpWindow()->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_EQ(text->toPlainText(), AboutText());
  w->helpWindow()->hide();

  Act("Manual")->trigger();
  ASSERT_TRUE(messenger.messages.empty()) << messenger.messages[0].text.toStdString();
  EXPECT_TRUE(w->manualWindow()->isVisible());
  EXPECT_TRUE(w->manualWindow()->browser()->toPlainText().contains(QStringLiteral("OSCILAB")));
  w->manualWindow()->hide();
}

// Before the first run of a session, Display Results shows the spectra an
// earlier session left in the working folder, or names the missing file.
TEST_F(MainWindowTest, DisplayResultsBeforeAnyRunShowsEarlierSpectra) {
  Act("DisRes")->trigger();
  const Message m = Only();
  EXPECT_TRUE(m.failure);
  EXPECT_TRUE(m.text.contains(QStringLiteral("dispspec.dat"))) << m.text.toStdString();

  messenger.messages.clear();
  for (const char* name : {"dispspec.dat", "accspec.dat"}) {
    std::ofstream out(work() / name, std::ios::binary);
    out << "0.1,12.5\r\n0.2,30\r\n0.3,22.25\r\n";
  }
  Act("DisRes")->trigger();
  EXPECT_TRUE(messenger.messages.empty());
  ASSERT_NE(w->resultPlots().window(QStringLiteral("Form7")), nullptr);
  EXPECT_TRUE(w->resultPlots().window(QStringLiteral("Form7"))->isVisible());
  EXPECT_TRUE(w->resultPlots().window(QStringLiteral("Form8"))->isVisible());
  EXPECT_EQ(w->resultPlots().window(QStringLiteral("Form2")), nullptr);
}

}  // namespace
}  // namespace osc::ui
