// The main window driven headless: failed runs, cancelling and exiting during
// a run, function keys from the other windows, the input data file round
// trip, About and the manual.
#include "main_window_fixture.h"

namespace osc::ui {
namespace {

using namespace testing_main_window;
namespace fs = std::filesystem;

// The sweep decides, not the analysis type: with a sweep even an error of 0.5 goes unmentioned.
// Otherwise the fraction is shown as a percentage with four decimals, so 1.2e-5 becomes 0.0012 %.
// The warning starts above 1 %, and the row with exactly 0.01 expects none.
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
    // The warning quotes this step, so it must agree with the 0.01 in the last expected text.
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
  // The lambdas look their widgets up through w when they are called, so they act on the window
  // made in the loop, not on the one from SetUp.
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
    // A new window brings back the default boxes, so one case's bad input cannot cause the next
    // one's message. The folder and the messenger belong to the window and must be set again.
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
    // A failed run leaves the mode code at its start-up value and shows no peak displacement.
    EXPECT_EQ(w->modeCode(), 0);
    EXPECT_TRUE(Get<QLabel>("Label41")->text().isEmpty());
  }
}

// A run long enough to be interrupted: a fine time step on the short record.
TEST_F(MainWindowTest, EscCancelsTheRunAndKeepsItsFiles) {
  // The record lasts 2 s, so this step asks for about 20 million steps, which leaves time for the
  // timer below to fire during the run.
  UseShortRecord("1e-7");
  bool checked = false;
  // OnPerformAnalysis returns only when the run is over, so the checks are queued first and fire
  // when the run lets events through. The flag proves that they ran at all.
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
  // Exactly one message also means that the refused second run reported nothing. Cancelling counts
  // as information, not as a failure.
  const Message m = Only();
  EXPECT_FALSE(m.failure);
  EXPECT_TRUE(m.text.contains(QStringLiteral("cancelled"))) << m.text.toStdString();
  ExpectIdle();
  EXPECT_TRUE(Opt(6)->isEnabled());  // the options come back as they were
  EXPECT_TRUE(Box("Text10")->isEnabled());
  // The list was already off before the run, because option 6 was chosen. The run must restore
  // that state rather than enable everything.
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
    // A failed ASSERT leaves only this lambda, before the Esc that cancels, so the run would go on
    // to its end. The flags checked after the run then stay false.
    ASSERT_NE(menu, nullptr);
    // popup returns at once, unlike exec, so the key can be sent from this same callback.
    menu->popup(w->mapToGlobal(QPoint(10, 10)));
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    menuClosed = !menu->isVisible();
    // Cancelling need not take effect inside the key event. The pause gives an Esc wrongly passed
    // on to the run time to end it, and stillRunning would then stay false.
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
  // The fixture's quit action only counts, so control comes back here. Exit must ask to quit once
  // and, unlike Esc, report no cancellation.
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(messenger.messages.empty());
  EXPECT_FALSE(w->isRunning());
}

// F2, F3 and F6 work from the chart and animation windows too.
TEST_F(MainWindowTest, FunctionKeysWorkFromTheChartAndAnimationWindows) {
  UseShortRecord();
  w->show();
  w->OnPerformAnalysis();
  // Only the first line is compared, since the energy balance that follows it depends on the run.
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
  // Keys must come from the window that is active, or the test would not show that the shortcuts
  // work outside the main window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(chart));
  QTest::keyClick(chart, Qt::Key_F6);
  QWidget* anim = w->animationWindow();
  ASSERT_NE(anim, nullptr);
  anim->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(anim));
  Box("Text2")->setText(QStringLiteral("heavy"));  // an analysis stops at once on this box
  QTest::keyClick(anim, Qt::Key_F2);
  // The messages were cleared after the run, so a single one here also shows that F3's command and
  // F6 reported nothing.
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
  // The bar is a share of the full 2175 twips, 1087.5 at one half. The 105 twips it starts with
  // are not an offset added to that.
  EXPECT_EQ(p->bar()->width(), TwipsToPixels(2175 * 0.5, p));
  p->setFraction(1.0);
  EXPECT_EQ(p->bar()->width(), TwipsToPixels(2175, p));
  p->hide();
}

TEST_F(MainWindowTest, SaveChangeLoadRoundTrip) {
  // Values other than the defaults, with a stiffness text that keeps its blanks.
  int k = 0;
  for (const auto& b : kParamBoxes) {
    // Each box gets a number of its own, 0.25, 1.25 and so on, so two values swapped by saving or
    // loading would show.
    Box(b.box)->setText(QString::number(0.25 + k++));
  }
  Box("Text1")->setText(QStringLiteral(" 4.5 "));
  Box("Text23")->setText(QStringLiteral("0.007"));
  const ParamTexts saved = w->paramTexts();
  Act("ChangePara")->trigger();
  // The text after << is evaluated only when the check fails, and then the list has a first
  // message.
  ASSERT_TRUE(messenger.messages.empty()) << messenger.messages[0].text.toStdString();

  // No box was saved as 9, so a box that still shows 9 after loading was not filled from the file.
  for (const auto& b : kParamBoxes) Box(b.box)->setText(QStringLiteral("9"));
  Act("OldFile")->trigger();
  ASSERT_TRUE(messenger.messages.empty()) << messenger.messages[0].text.toStdString();
  EXPECT_EQ(Box("Text1")->text(), QStringLiteral(" 4.5 "));
  for (const auto& b : kParamBoxes) {
    const std::string box = b.box;
    if (box == "Text1" || box == "Text23") continue;
    // Values are compared as numbers because the file may write the same value in another form.
    // Text1 is compared as text above, blanks included.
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
  // This save with the default boxes makes the file that the failing save below must leave alone.
  Act("ChangePara")->trigger();
  ASSERT_TRUE(messenger.messages.empty());
  QFile file(QString::fromStdString((work() / "indat.dat").string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  // The text starts with a valid number, so a parser that stopped at the x would accept it. The
  // whole box has to be a number.
  Box("Text19")->setText(QStringLiteral("1e-12x"));
  Act("ChangePara")->trigger();
  m = Only();
  EXPECT_TRUE(m.failure);
  EXPECT_TRUE(m.text.contains(QStringLiteral("Pinching # 5"))) << m.text.toStdString();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Byte for byte the same: the boxes have to be checked before the existing file is touched.
  EXPECT_EQ(file.readAll(), before);
}

TEST_F(MainWindowTest, AboutAndManual) {
  Act("about")->trigger();
  EXPECT_TRUE(w->helpWindow()->isVisible());
  // The main window has a Text1 too, a parameter box, so the search starts from the help window
  // and asks for another widget type.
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
  // Both files are needed, one for each spectrum chart; the first attempt above named the
  // displacement one as missing.
  for (const char* name : {"dispspec.dat", "accspec.dat"}) {
    std::ofstream out(work() / name, std::ios::binary);
    out << "0.1,12.5\r\n0.2,30\r\n0.3,22.25\r\n";
  }
  Act("DisRes")->trigger();
  EXPECT_TRUE(messenger.messages.empty());
  ASSERT_NE(w->resultPlots().window(QStringLiteral("Form7")), nullptr);
  EXPECT_TRUE(w->resultPlots().window(QStringLiteral("Form7"))->isVisible());
  EXPECT_TRUE(w->resultPlots().window(QStringLiteral("Form8"))->isVisible());
  // With no run in this session, only the spectra may open, not the time-history charts.
  EXPECT_EQ(w->resultPlots().window(QStringLiteral("Form2")), nullptr);
}

}  // namespace
}  // namespace osc::ui
