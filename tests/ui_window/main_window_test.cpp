// The main window driven headless: start-up state, option handlers, the
// commands from keys, menus and buttons, and runs on a short record.
#include "main_window_fixture.h"

namespace osc::ui {
namespace {

using namespace testing_main_window;
namespace fs = std::filesystem;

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

}  // namespace
}  // namespace osc::ui
