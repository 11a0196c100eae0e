/*
 * Ties the window's widgets to the logic that decides what they may do. Handlers copy widget state
 * into plain structs, let a function change the copy and write it back. An analysis runs inside
 * OnPerformAnalysis, on the caller's stack: running_ keeps a second one out, and run_ lets Exit
 * and Esc ask it to stop. Its outcome sets modeCode_, which later tells Display Results what kind
 * of files lie in workDir_.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <algorithm>

#include "data/input_file.h"
#include "ui/animation_window.h"
#include "ui/chart_export.h"
#include "ui/fonts.h"
#include "ui/help_window.h"
#include "ui/icons.h"
#include "ui/manual_window.h"
#include "ui/messenger.h"
#include "ui/param_boxes.h"
#include "ui/progress_window.h"
#include "ui/result_plots.h"
#include "ui/run_controller.h"
#include "ui/twips.h"
#include "ui/workbench_window.h"

namespace osc::ui {

namespace fs = std::filesystem;

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      ownMessenger_(std::make_unique<Messenger>()),
      plots_(std::make_unique<ResultPlots>()) {
  // Set in the body because messenger_ is declared before ownMessenger_: in the initializer list
  // it would read the pointer before it was built.
  messenger_ = ownMessenger_.get();
  quit_ = [] { QCoreApplication::quit(); };
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("OSCILAB"));
  setWindowIcon(MakeWindowIcon());
  setFont(FormFont(8.25, true));

  // The order matters: the menu bar and the toolbar take the action pointers made by BuildActions,
  // and FillCatalogue needs the list that BuildSurface creates.
  BuildActions();
  BuildMenuBar();
  BuildSurface();
  FillCatalogue();
  AddWorkbenchCommands();
  AddRecordCommands();

  // A click on the spectrum option already chosen goes back to a single
  // time history; whether it was chosen is noted when the press begins.
  for (QRadioButton* spectrum : {loResOption_, hiResOption_}) {
    // Qt emits pressed before the click changes the button, so this still sees the old state. By
    // the time clicked arrives the option is checked either way.
    connect(spectrum, &QRadioButton::pressed, this,
            [this, spectrum] { spectrumOptionWasChecked_ = spectrum->isChecked(); });
    connect(spectrum, &QRadioButton::clicked, this, [this](bool checked) {
      if (!checked) return;
      if (spectrumOptionWasChecked_) {
        spectrumOptionWasChecked_ = false;
        OnSingleTimeHistory();
        return;
      }
      RecordControls c = recordControls();
      OnSpectrumOptionChosen(c);
      ApplyRecordControls(c);
    });
  }
  connect(catalogueOption_, &QRadioButton::clicked, this, [this] {
    RecordControls c = recordControls();
    OnCatalogueChosen(c);
    ApplyRecordControls(c);
  });
  connect(userFileOption_, &QRadioButton::clicked, this, [this] {
    RecordControls c = recordControls();
    OnUserSuppliedChosen(c);
    ApplyRecordControls(c);
  });

  help_ = new HelpWindow(this);
  progress_ = new ProgressWindow(this);
  manual_ = new ManualWindow(this);

  // The window keeps the size of its surface plus the menu bar.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  move(TwipsToPixels(90, this), TwipsToPixels(810, this));
}

// The animation window was created without a parent, so Qt does not delete it along with this one.
// It was also handed messenger_, and deleting it here ends it while ownMessenger_ still exists. A
// QPointer is null once its window is gone, so a closed window is not deleted twice.
MainWindow::~MainWindow() {
  if (animation_) delete animation_.data();
  if (workbench_) delete workbench_.data();
}

// The window does not own `m`: the caller must keep it alive for as long as it is set.
void MainWindow::setMessenger(Messenger* m) { messenger_ = m ? m : ownMessenger_.get(); }

// Throws std::out_of_range for a name that no panel has entered in boxes_.
QLineEdit* MainWindow::box(const char* name) const { return boxes_.at(name); }

ParamTexts MainWindow::paramTexts() const {
  ParamTexts texts;
  for (const ParamBox& b : kParamBoxes) texts[b.name] = box(b.box)->text().toStdString();
  return texts;
}

RecordControls MainWindow::recordControls() const {
  RecordControls c;
  c.catalogueSelected = catalogueOption_->isChecked();
  c.userSelected = userFileOption_->isChecked();
  c.userOptionEnabled = userFileOption_->isEnabled();
  c.listEnabled = catalogueList_->isEnabled();
  c.fileBoxEnabled = recordFileBox_->isEnabled();
  c.fileBoxText = recordFileBox_->text();
  c.listText = catalogueList_->currentText();
  return c;
}

AnalysisControls MainWindow::analysisControls() const {
  AnalysisControls a;
  a.nonlinear = nonlinearOption_->isChecked();
  a.loRes = loResOption_->isChecked();
  a.hiRes = hiResOption_->isChecked();
  return a;
}

// Options are only ever switched on here, since checking one of an exclusive pair releases the
// other. The list's text is not written back. The file text is set only when it differs, because
// setText moves the cursor and clears the undo history.
void MainWindow::ApplyRecordControls(const RecordControls& c) {
  if (c.catalogueSelected) catalogueOption_->setChecked(true);
  if (c.userSelected) userFileOption_->setChecked(true);
  userFileOption_->setEnabled(c.userOptionEnabled);
  catalogueList_->setEnabled(c.listEnabled);
  recordFileBox_->setEnabled(c.fileBoxEnabled);
  if (recordFileBox_->text() != c.fileBoxText) recordFileBox_->setText(c.fileBoxText);
}

void MainWindow::ApplyCommandStates(const CommandStates& s) {
  actPerformAnalysis_->setEnabled(s.analyse);
  actLastInputData_->setEnabled(s.load);
  actSaveInputData_->setEnabled(s.save);
  actDisplayResults_->setEnabled(s.display);
  actAnimation_->setEnabled(s.animate);
  actEnergy_->setEnabled(s.display);
  actAbout_->setEnabled(s.about);
  actExit_->setEnabled(s.exit);
  actSingleTimeHistory_->setEnabled(s.analyse);
  if (!s.recordInputs) {
    // Saved only while one of the two is still enabled, so a repeated call during a run cannot
    // overwrite the remembered states with two falses.
    if (catalogueList_->isEnabled() || recordFileBox_->isEnabled()) {
      listEnabledBeforeRun_ = catalogueList_->isEnabled();
      fileBoxEnabledBeforeRun_ = recordFileBox_->isEnabled();
    }
    catalogueList_->setEnabled(false);
    recordFileBox_->setEnabled(false);
  } else if (!catalogueList_->isEnabled() && !recordFileBox_->isEnabled()) {
    catalogueList_->setEnabled(listEnabledBeforeRun_);
    recordFileBox_->setEnabled(fileBoxEnabledBeforeRun_);
  }
  const auto all = options();
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (!s.options) {
      // Each option's own state is kept, so one that was already disabled before the run is still
      // disabled after it.
      optionEnabledBeforeRun_[k] = all[k]->isEnabled();
      all[k]->setEnabled(false);
    } else if (!all[k]->isEnabled()) {
      all[k]->setEnabled(optionEnabledBeforeRun_[k]);
    }
  }
}

void MainWindow::OnPerformAnalysis() {
  if (running_) return;
  // Inputs are read before ApplyCommandStates greys the controls, because recordControls also
  // reports which of them are enabled.
  const ParamTexts texts = paramTexts();
  const RunOptions options = RunOptionsOf(analysisControls(), recordControls(), workDir_);

  running_ = true;
  exitRequested_ = false;
  ApplyCommandStates(CommandStatesFor(true));
  progress_->Start();
  RunController controller([this](double f) { progress_->setFraction(f); });
  // Points to a local object, so it must be null again before this function returns. It is set
  // before processEvents, where an Exit or Esc may already need it.
  run_ = &controller;
  qApp->installEventFilter(this);     // Esc, from any window of the program
  QCoreApplication::processEvents();  // paint the progress window now

  std::optional<RunResult> result;
  QString failure;
  bool cancelled = false;
  try {
    // ReadParamSet runs before RunAnalysis is entered, so a text it rejects ends the attempt
    // before the controller has been used, and modeCode_ stays as it was.
    result = RunAnalysis(ReadParamSet(texts), options, &controller);
  } catch (const Error& e) {
    failure = QString::fromStdString(e.what());
    cancelled = e.kind() == Error::Kind::Cancelled;
  } catch (const std::exception& e) {
    failure =
        QStringLiteral("Perform Dynamic Analysis failed: ") + QString::fromStdString(e.what());
  }

  qApp->removeEventFilter(this);
  if (result || controller.hasStarted()) plots_->SetNotes(RunNotes(options, texts));
  run_ = nullptr;
  progress_->hide();
  running_ = false;
  // The result files on disk now belong to this run's mode, even when it
  // stopped half way; a run that could not start left them as they were.
  if (result) {
    modeCode_ = ModeCodeFor(result->type, result->sweep);
  } else if (controller.hasStarted()) {
    modeCode_ = ModeCodeFor(options.type, options.sweep);
  }
  ApplyCommandStates(CommandStatesFor(false));
  // Open chart windows show this run's files, not the last run's.
  if (result) plots_->Refresh(modeCode_, workDir_);

  // Exit was chosen during the run: the program ends now, without showing a result or a message.
  if (exitRequested_) {
    Quit();
    return;
  }
  if (result) {
    ShowRunResult(*result);
    messenger_->Inform(this, CompletionMessage(*result));
  } else if (cancelled) {
    messenger_->Inform(this, failure);
  } else {
    messenger_->Fail(this, failure);
  }
}

void MainWindow::OnSingleTimeHistory() {
  if (running_) return;
  // The spectrum options share an exclusive group: it lets go of its choice
  // only while not exclusive.
  QButtonGroup* group = loResOption_->group();
  if (group) group->setExclusive(false);
  // setChecked does not emit clicked, so the handlers connected in the constructor do not run.
  // With the group exclusive again, it may still have no choice, which means a single time
  // history.
  loResOption_->setChecked(false);
  hiResOption_->setChecked(false);
  if (group) group->setExclusive(true);
  RecordControls c = recordControls();
  OnSingleTimeHistoryChosen(c);
  ApplyRecordControls(c);
}

void MainWindow::ShowRunResult(const RunResult& r) {
  if (!r.IsTimeHistory()) return;  // a sweep leaves the fields alone
  displacementLabel_->setText(FormatFixed2(r.RespDisp));
  // A linear run has no ductility demand: an earlier run's must not stand
  // beside its results.
  if (r.Ductility) {
    ductilityLabel_->setText(FormatFixed2(*r.Ductility));
  } else {
    ductilityLabel_->clear();
  }
  periodBox_->setText(FormatFixed2(r.NatPeriod));
  frequencyBox_->setText(FormatFixed2(r.Frequency));
  circFrequencyBox_->setText(FormatFixed2(r.CircFrequency));
}

void MainWindow::OnEnergyHistory() {
  if (running_) return;
  try {
    plots_->DisplayEnergy(workDir_);
  } catch (const Error& e) {
    messenger_->Fail(this,
                     QStringLiteral("Energy - Time History: ") + QString::fromStdString(e.what()));
  }
}

void MainWindow::OnDisplayResults() {
  if (running_) return;
  // Before the first run of this session (ModeCode 0) the spectra left in the
  // working folder by an earlier session are shown.
  try {
    plots_->Display(modeCode_, workDir_);
  } catch (const Error& e) {
    messenger_->Fail(this, QStringLiteral("Display Results: ") + QString::fromStdString(e.what()));
  }
}

void MainWindow::OnPlayAnimation() {
  if (running_) return;
  // One animation window at a time: a second call brings the open one forward. WA_DeleteOnClose
  // makes animation_ null on closing, so the next call builds a new window from the file.
  if (animation_) {
    animation_->show();
    animation_->raise();
    animation_->activateWindow();
    return;
  }
  try {
    // lexically_normal drops a leading "./", so with the default folder "." the path is the bare
    // file name. If the constructor throws, animation_ stays null.
    auto* w = new AnimationWindow((workDir_ / kDynDispFile).lexically_normal(), messenger_);
    w->setAttribute(Qt::WA_DeleteOnClose);
    animation_ = w;
    w->show();
  } catch (const Error& e) {
    messenger_->Fail(this, QStringLiteral("Play Animation: ") + QString::fromStdString(e.what()));
  }
}

void MainWindow::OnLastInputDataFile() {
  if (running_) return;
  try {
    // The whole file is loaded before a box is touched, so a file that fails to load leaves the
    // texts as they were.
    const ParamTexts loaded = LoadInputFile((workDir_ / kInputDataFile).lexically_normal());
    // The In-Cycle box has no item in the file and keeps its text.
    for (const auto& [name, text] : loaded)
      box(ParamBoxOfName(name).box)->setText(QString::fromStdString(text));
  } catch (const Error& e) {
    messenger_->Fail(this,
                     QStringLiteral("Last Input Data File: ") + QString::fromStdString(e.what()));
  }
}

void MainWindow::OnSaveInputData() {
  try {
    SaveInputFile((workDir_ / kInputDataFile).lexically_normal(), paramTexts());
  } catch (const Error& e) {
    messenger_->Fail(this, QStringLiteral("Save Input Data: ") + QString::fromStdString(e.what()));
  }
}

void MainWindow::OnExit() {
  if (running_) {  // the run stops at its next look and then the program ends
    exitRequested_ = true;
    // This only asks. OnPerformAnalysis sees exitRequested_ after the run has unwound and calls
    // Quit itself.
    run_->RequestStop();
    return;
  }
  Quit();
}

void MainWindow::Quit() {
  // Hidden, not closed: closing this window would go through closeEvent and OnExit back to here.
  for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
  quit_();
}

void MainWindow::OnAbout() { help_->ShowText(AboutText()); }

void MainWindow::ShowManual() {
  const fs::path file = FindManual();
  if (file.empty()) {
    QString where;
    for (const auto& p : ManualCandidates())
      where += QStringLiteral("\n") + QString::fromStdString(p.string());
    messenger_->Fail(this,
                     QStringLiteral("The manual was not found. It is looked for in:") + where);
    return;
  }
  try {
    manual_->Open(file);
    // Placed only when it was hidden, so a manual already on screen stays where the user put it.
    if (!manual_->isVisible()) {  // beside the main window, where there is room
      const QRect main = frameGeometry();
      QPoint at = main.topRight() + QPoint(8, 0);
      if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        // With a right edge of 1919, a manual 600 wide wanted at x = 1508 moves to 1319. The left
        // limit comes last, so a manual wider than the screen starts at the left edge.
        if (at.x() + manual_->width() > room.right()) at.setX(room.right() - manual_->width());
        at.setX(std::max(at.x(), room.left()));
      }
      manual_->move(at);
    }
    manual_->show();
    manual_->raise();
    manual_->activateWindow();
  } catch (const Error& e) {
    messenger_->Fail(this, QString::fromStdString(e.what()));
  }
}

void MainWindow::closeEvent(QCloseEvent* e) {
  // Ignored so that Qt does not close the window itself: during a run it has to stay until the
  // analysis has stopped.
  e->ignore();
  OnExit();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  // While a menu, a list or another popup is open, Esc closes it and
  // leaves the run alone.
  if (run_ && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && !QApplication::activePopupWidget()) {
    run_->RequestStop();
    // Swallows the key, so that a dialog or other window that has the focus does not act on the
    // same Esc.
    return true;
  }
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace osc::ui
