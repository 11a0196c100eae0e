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
  messenger_ = ownMessenger_.get();
  quit_ = [] { QCoreApplication::quit(); };
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("OSCILAB"));
  setWindowIcon(MakeWindowIcon());
  setFont(FormFont(8.25, true));

  BuildActions();
  BuildMenuBar();
  BuildSurface();
  FillCatalogue();
  AddWorkbenchCommands();

  // A click on the spectrum option already chosen goes back to a single
  // time history; whether it was chosen is noted when the press begins.
  for (int k : {3, 4}) {
    connect(option_[k], &QRadioButton::pressed, this,
            [this, k] { spectrumOptionWasChecked_ = option_[k]->isChecked(); });
    connect(option_[k], &QRadioButton::clicked, this, [this](bool checked) {
      if (!checked) return;
      if (spectrumOptionWasChecked_) {
        spectrumOptionWasChecked_ = false;
        SingleTimeHistory_Click();
        return;
      }
      RecordControls c = recordControls();
      OnSpectrumOptionChosen(c);
      ApplyRecordControls(c);
    });
  }
  connect(option_[5], &QRadioButton::clicked, this, [this] {
    RecordControls c = recordControls();
    OnCatalogueChosen(c);
    ApplyRecordControls(c);
  });
  connect(option_[6], &QRadioButton::clicked, this, [this] {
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

MainWindow::~MainWindow() {
  if (animation_) delete animation_.data();
  if (workbench_) delete workbench_.data();
}

void MainWindow::setMessenger(Messenger* m) { messenger_ = m ? m : ownMessenger_.get(); }

QLineEdit* MainWindow::box(const char* name) const { return boxes_.at(name); }

BoxTexts MainWindow::boxTexts() const {
  BoxTexts texts;
  for (const auto& info : kParamBoxes) texts[info.box] = box(info.box)->text().toStdString();
  return texts;
}

RecordControls MainWindow::recordControls() const {
  RecordControls c;
  c.catalogueSelected = option_[5]->isChecked();
  c.userSelected = option_[6]->isChecked();
  c.userOptionEnabled = option_[6]->isEnabled();
  c.listEnabled = combo1_->isEnabled();
  c.fileBoxEnabled = text10_->isEnabled();
  c.fileBoxText = text10_->text();
  c.listText = combo1_->currentText();
  return c;
}

AnalysisControls MainWindow::analysisControls() const {
  AnalysisControls a;
  a.nonlinear = option_[1]->isChecked();
  a.loRes = option_[3]->isChecked();
  a.hiRes = option_[4]->isChecked();
  return a;
}

void MainWindow::ApplyRecordControls(const RecordControls& c) {
  if (c.catalogueSelected) option_[5]->setChecked(true);
  if (c.userSelected) option_[6]->setChecked(true);
  option_[6]->setEnabled(c.userOptionEnabled);
  combo1_->setEnabled(c.listEnabled);
  text10_->setEnabled(c.fileBoxEnabled);
  if (text10_->text() != c.fileBoxText) text10_->setText(c.fileBoxText);
}

void MainWindow::ApplyCommandStates(const CommandStates& s) {
  actDoAna_->setEnabled(s.analyse);
  actOldFile_->setEnabled(s.load);
  actChangePara_->setEnabled(s.save);
  actDisRes_->setEnabled(s.display);
  actAnimation_->setEnabled(s.animate);
  actEnergy_->setEnabled(s.display);
  actAbout_->setEnabled(s.about);
  actExit_->setEnabled(s.exit);
  actSingle_->setEnabled(s.analyse);
  if (!s.recordInputs) {
    if (combo1_->isEnabled() || text10_->isEnabled()) {
      listEnabledBeforeRun_ = combo1_->isEnabled();
      fileBoxEnabledBeforeRun_ = text10_->isEnabled();
    }
    combo1_->setEnabled(false);
    text10_->setEnabled(false);
  } else if (!combo1_->isEnabled() && !text10_->isEnabled()) {
    combo1_->setEnabled(listEnabledBeforeRun_);
    text10_->setEnabled(fileBoxEnabledBeforeRun_);
  }
  for (int k = 1; k <= 6; ++k) {
    if (!s.options) {
      optionEnabledBeforeRun_[k] = option_[k]->isEnabled();
      option_[k]->setEnabled(false);
    } else if (!option_[k]->isEnabled()) {
      option_[k]->setEnabled(optionEnabledBeforeRun_[k]);
    }
  }
}

void MainWindow::DoAna_Click() {
  if (running_) return;
  const BoxTexts boxes = boxTexts();
  const RunOptions options = RunOptionsOf(analysisControls(), recordControls(), workDir_);

  running_ = true;
  exitRequested_ = false;
  ApplyCommandStates(CommandStatesFor(true));
  progress_->Start();
  RunController controller([this](double f) { progress_->setFraction(f); });
  run_ = &controller;
  qApp->installEventFilter(this);     // Esc, from any window of the program
  QCoreApplication::processEvents();  // paint the progress window now

  std::optional<RunResult> result;
  QString failure;
  bool cancelled = false;
  try {
    result = RunAnalysis(ReadParamSet(boxes), options, &controller);
  } catch (const Error& e) {
    failure = QString::fromStdString(e.what());
    cancelled = e.kind() == Error::Kind::Cancelled;
  } catch (const std::exception& e) {
    failure =
        QStringLiteral("Perform Dynamic Analysis failed: ") + QString::fromStdString(e.what());
  }

  qApp->removeEventFilter(this);
  if (result || controller.hasStarted()) plots_->SetNotes(RunNotes(options, boxes));
  run_ = nullptr;
  progress_->hide();
  running_ = false;
  // The result files on disk now belong to this run's mode, even when it
  // stopped half way; a run that could not start left them as they were.
  if (result) {
    modeCode_ = result->ModeCode;
  } else if (controller.hasStarted()) {
    modeCode_ = ModeCodeFor(options.type, options.sweep);
  }
  ApplyCommandStates(CommandStatesFor(false));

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

void MainWindow::SingleTimeHistory_Click() {
  if (running_) return;
  // The spectrum options share an exclusive group: it lets go of its choice
  // only while not exclusive.
  QButtonGroup* group = option_[3]->group();
  if (group) group->setExclusive(false);
  option_[3]->setChecked(false);
  option_[4]->setChecked(false);
  if (group) group->setExclusive(true);
  RecordControls c = recordControls();
  OnSingleTimeHistoryChosen(c);
  ApplyRecordControls(c);
}

void MainWindow::ShowRunResult(const RunResult& r) {
  if (r.ModeCode != 1 && r.ModeCode != 2) return;  // a sweep leaves the fields alone
  label41_->setText(FormatFixed2(r.RespDisp));
  // A linear run has no ductility demand: an earlier run's must not stand
  // beside its results.
  if (r.Ductility) {
    label42_->setText(FormatFixed2(*r.Ductility));
  } else {
    label42_->clear();
  }
  text22_->setText(FormatFixed2(r.NatPeriod));
  text21_->setText(FormatFixed2(r.Frequency));
  text20_->setText(FormatFixed2(r.CircFrequency));
}

void MainWindow::Energy_Click() {
  if (running_) return;
  try {
    plots_->DisplayEnergy(workDir_);
  } catch (const Error& e) {
    messenger_->Fail(this,
                     QStringLiteral("Energy - Time History: ") + QString::fromStdString(e.what()));
  }
}

void MainWindow::DisRes_Click() {
  if (running_) return;
  // Before the first run of this session (ModeCode 0) the spectra left in the
  // working folder by an earlier session are shown.
  try {
    plots_->Display(modeCode_, workDir_);
  } catch (const Error& e) {
    messenger_->Fail(this, QStringLiteral("Display Results: ") + QString::fromStdString(e.what()));
  }
}

void MainWindow::Animation_Click() {
  if (running_) return;
  if (animation_) {
    animation_->show();
    animation_->raise();
    animation_->activateWindow();
    return;
  }
  try {
    auto* w = new AnimationWindow((workDir_ / kDynDispFile).lexically_normal(), messenger_);
    w->setAttribute(Qt::WA_DeleteOnClose);
    animation_ = w;
    w->show();
  } catch (const Error& e) {
    messenger_->Fail(this, QStringLiteral("Play Animation: ") + QString::fromStdString(e.what()));
  }
}

void MainWindow::OldFile_Click() {
  if (running_) return;
  try {
    const BoxTexts loaded = LoadInputFile((workDir_ / kInputDataFile).lexically_normal());
    // The In-Cycle box has no item in the file and keeps its text.
    for (const auto& [name, text] : loaded)
      box(name.c_str())->setText(QString::fromStdString(text));
  } catch (const Error& e) {
    messenger_->Fail(this,
                     QStringLiteral("Last Input Data File: ") + QString::fromStdString(e.what()));
  }
}

void MainWindow::ChangePara_Click() {
  try {
    SaveInputFile((workDir_ / kInputDataFile).lexically_normal(), boxTexts());
  } catch (const Error& e) {
    messenger_->Fail(this, QStringLiteral("Save Input Data: ") + QString::fromStdString(e.what()));
  }
}

void MainWindow::exit_Click() {
  if (running_) {  // the run stops at its next look and then the program ends
    exitRequested_ = true;
    run_->RequestStop();
    return;
  }
  Quit();
}

void MainWindow::Quit() {
  for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
  quit_();
}

void MainWindow::about_Click() { help_->ShowText(AboutText()); }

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
    if (!manual_->isVisible()) {  // beside the main window, where there is room
      const QRect main = frameGeometry();
      QPoint at = main.topRight() + QPoint(8, 0);
      if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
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
  e->ignore();
  exit_Click();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  // While a menu, a list or another popup is open, Esc closes it and
  // leaves the run alone.
  if (run_ && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && !QApplication::activePopupWidget()) {
    run_->RequestStop();
    return true;
  }
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace osc::ui
