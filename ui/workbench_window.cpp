// The spectra workbench window: its layout, the run (start, cancel, rows as
// periods finish, the end) and its events. The records table, the options,
// the curves and the menus with the exports have files of their own:
// workbench_records.cpp, workbench_options.cpp, workbench_curves.cpp and
// workbench_export.cpp.
#include "ui/workbench_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "model/envelope_check.h"
#include "model/error.h"
#include "study/study_task.h"
#include "ui/ida_view.h"
#include "ui/messenger.h"
#include "ui/screen_fit.h"
#include "ui/study_runner.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_text.h"

namespace osc::ui {

// The order of building matters. The records and options come first because the later connections
// use their widgets, and SetRunning comes near the end because it touches the buttons, the menu
// actions and the grid box. A null messenger is allowed and makes the window silent.
WorkbenchWindow::WorkbenchWindow(std::function<ParamSet()> params, Messenger* messenger,
                                 QWidget* parent)
    : QMainWindow(parent, Qt::Window), params_(std::move(params)), messenger_(messenger) {
  setObjectName(QStringLiteral("Workbench"));
  setWindowTitle(QStringLiteral("Spectra Workbench - OSCILAB"));
  runner_ = new StudyRunner(this);
  redraw_ = new QTimer(this);
  // OnPeriod starts the timer only while it is idle, so a steady stream of periods is drawn about
  // every 80 ms instead of pushing the redraw ever further back.
  redraw_->setSingleShot(true);
  redraw_->setInterval(80);  // curves fill in without a replot per period
  connect(redraw_, &QTimer::timeout, this, [this] { Redraw(Running()); });

  auto* split = new QSplitter(Qt::Horizontal, this);
  // The records and options scroll when the screen is too low for them.
  auto* leftScroll = new QScrollArea(split);
  leftScroll->setWidgetResizable(true);
  leftScroll->setFrameShape(QFrame::NoFrame);
  leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* left = new QWidget(leftScroll);
  auto* leftLayout = new QVBoxLayout(left);
  BuildRecords(left);
  BuildOptions(left);
  leftLayout->addStretch(1);
  leftScroll->setWidget(left);
  // The horizontal scroll bar is switched off, so the column must never be narrower than its
  // contents plus the vertical bar, or its right edge would be out of reach.
  leftScroll->setMinimumWidth(left->minimumSizeHint().width() +
                              leftScroll->verticalScrollBar()->sizeHint().width());

  auto* right = new QWidget(split);
  auto* rightLayout = new QVBoxLayout(right);
  auto* controls = new QHBoxLayout;
  quantity_ = new QComboBox(right);
  quantity_->setObjectName(QStringLiteral("Quantity"));
  logX_ = new QCheckBox(QStringLiteral("Log period axis"), right);
  logX_->setObjectName(QStringLiteral("LogX"));
  logY_ = new QCheckBox(QStringLiteral("Log value axis"), right);
  logY_->setObjectName(QStringLiteral("LogY"));
  controls->addWidget(new QLabel(QStringLiteral("Plot:"), right));
  controls->addWidget(quantity_);
  controls->addWidget(logX_);
  controls->addWidget(logY_);
  controls->addStretch(1);
  rightLayout->addLayout(controls);
  // Must stay a direct child of this page, because ShowSliding finds the page to return to as the
  // plot's parent widget.
  plot_ = new WorkbenchPlot(right);
  rightLayout->addWidget(plot_, 1);
  auto* hint =
      new QLabel(QStringLiteral("Wheel: zoom. Drag: pan. Double-click a point: its oscillator; "
                                "elsewhere: whole plot."),
                 right);
  hint->setEnabled(false);
  rightLayout->addWidget(hint);
  // The spectra's plot, or the IDA view (workbench_ida.cpp).
  views_ = new QStackedWidget(split);
  views_->addWidget(right);
  idaView_ = new IdaView(views_);
  views_->addWidget(idaView_);
  split->addWidget(leftScroll);
  split->addWidget(views_);
  split->setStretchFactor(1, 1);
  setCentralWidget(split);

  connect(quantity_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) Redraw(true);
  });
  const auto axes = [this] {
    plot_->SetLogAxes(logX_->isChecked(), logY_->isChecked());
    Redraw(true);
  };
  connect(logX_, &QCheckBox::toggled, this, axes);
  connect(logY_, &QCheckBox::toggled, this, axes);
  connect(plot_, &WorkbenchPlot::pointActivated, this,
          [this](int curve, double x) { OpenOscillator(curve, x); });
  connect(runner_, &StudyRunner::periodDone, this, &WorkbenchWindow::OnPeriod);
  connect(runner_, &StudyRunner::finished, this, &WorkbenchWindow::OnFinished);
  connect(runner_, &StudyRunner::failed, this, &WorkbenchWindow::OnFailed);
  connect(runner_, &StudyRunner::idaFinished, this, &WorkbenchWindow::OnIdaFinished);
  connect(idaView_, &IdaView::runActivated, this,
          [this](int record, int run) { OpenIdaRun(record, run); });
  connect(runner_, &StudyRunner::progress, this, [this](double f, double remaining) {
    // The bar counts in thousandths: a fraction of 0.256 shows as 256, and the finished runs set
    // 1000.
    progress_->setValue(static_cast<int>(std::lround(f * 1000)));
    // A negative time means there is no estimate yet. Otherwise it is rounded up, so 12.3 s reads
    // as 13 and the text does not reach 0 while time is left.
    remaining_->setText(remaining < 0
                            ? QStringLiteral("estimating the time left")
                            : QStringLiteral("about %1 s left").arg(std::ceil(remaining)));
  });
  BuildSlidingView();
  BuildMenus();
  // After the options' own rules, which enable the spectrum's boxes: the IDA
  // study disables them again.
  connect(kind_, &QComboBox::currentIndexChanged, this, &WorkbenchWindow::ShowStudyKind);
  connect(gridMode_, &QComboBox::currentIndexChanged, this, &WorkbenchWindow::ShowStudyKind);
  // Sets the idle state of the buttons and, through the signal it sends for gridMode_, runs the
  // rules connected just above.
  SetRunning(false);
  // Fits 1024 x 768 and smaller screens: the plot shrinks first.
  FitOnScreen(this, QSize(1200, 760));
}

// Both kinds of run must have ended before the members go, since their handlers use them. The
// study is cancelled and waited for; a sliding run is waited for to its end.
WorkbenchWindow::~WorkbenchWindow() {
  runner_->Cancel();
  runner_->Wait();
  EndSliding();
}

void WorkbenchWindow::Fail(const QString& text) {
  if (messenger_) messenger_->Fail(this, text);
}
// A run is either the runner's study or IDA, or the sliding block's own thread; the pointer is set
// only while that thread is in use.
bool WorkbenchWindow::Running() const { return runner_->Running() || slidingThread_; }

// Switches the window between running and idle. Results must be stored before the call with false,
// because Export CSV is enabled here by whether final_ or sliding_ is set.
void WorkbenchWindow::SetRunning(bool running) {
  for (QWidget* w : lockedWhileRunning_) w->setEnabled(!running);
  runButton_->setEnabled(!running);
  actRun_->setEnabled(!running);
  cancelButton_->setEnabled(running);
  actExportCsv_->setEnabled(!running && (final_ != nullptr || sliding_ != nullptr));
  if (!running) {  // the option widgets that depend on each other
    // The loop above enabled every locked widget, even those the chosen options rule out. Setting
    // the same index again would send nothing, so the signal is sent by hand to make the connected
    // rules disable them again.
    gridMode_->currentIndexChanged(gridMode_->currentIndex());
  }
}

// Returns true once a run has started, not when it is done. The IDA study is tested first, so it
// wins over a chosen sliding block.
bool WorkbenchWindow::Run() {
  if (Running()) return false;
  if (IdaChosen()) return RunIdaStudy();
  if (SlidingChosen()) return RunSliding();
  Study s;
  // Read before anything is cleared, so a faulty entry leaves the last curves and their export
  // untouched.
  try {
    s = CurrentStudy();
  } catch (const Error& e) {
    Fail(QStringLiteral("Run: ") + QText(e.what()));
    return false;
  }
  ClearSliding();
  // Kept as a copy because s is moved into the runner below. OnPeriod takes the sizes for its
  // indexes from it.
  shown_ = s;
  final_.reset();
  rows_ = StudyResult{};
  LayOutStudyRows(s, rows_);
  // One flag for each record, damping and period: 2 records, 2 dampings and 100 periods make 400,
  // all 0 at the start.
  done_.assign(s.records.size() * s.dampingsPct.size() * s.periods.size(), 0);
  FillQuantities();
  progress_->setValue(0);
  remaining_->setText(QStringLiteral("starting"));
  remaining_->setToolTip(QString());
  runner_->Start(std::move(s));
  SetRunning(true);
  Redraw(true);
  return true;
}

// Only asks the runner to stop. The window stays in its running state until OnFailed arrives with
// cancelled set.
void WorkbenchWindow::Cancel() {
  if (!Running() || slidingThread_) return;  // the sliding block ends by itself
  runner_->Cancel();
  remaining_->setText(QStringLiteral("cancelling"));
}
// Files the rows of one finished period in their place in rows_, so periods may arrive in any
// order. Without a shown study there is no layout to put them in, and they are dropped.
void WorkbenchWindow::OnPeriod(const PeriodRows& rows) {
  if (!shown_) return;
  const std::size_t M = shown_->ductilityTargets.size();
  // No ductility targets means an elastic-style spectrum, with a row for each rotd entry;
  // otherwise there is one row per target.
  if (M == 0) {
    for (const SpectrumRow& row : rows.spectrum)
      rows_.SpectrumAt(rows.record, rows.damping, rows.period, row.rotd) = row;
  } else {
    for (std::size_t t = 0; t < M; ++t)
      rows_.DuctilityAt(rows.record, rows.damping, t, rows.period) = rows.ductility[t];
  }
  // Record is the slowest index and period the fastest. With 2 dampings and 100 periods, record 1,
  // damping 0, period 7 is flag (1 * 2 + 0) * 100 + 7 = 207.
  done_[(rows.record * shown_->dampingsPct.size() + rows.damping) * shown_->periods.size() +
        rows.period] = 1;
  if (!redraw_->isActive()) redraw_->start();
}

void WorkbenchWindow::OnFinished(std::shared_ptr<const StudyResult> result) {
  final_ = std::move(result);
  // The complete result replaces the rows gathered so far, and every flag is set, so the last
  // drawing does not depend on which period signals came in.
  rows_ = *final_;
  std::fill(done_.begin(), done_.end(), 1);
  progress_->setValue(1000);
  QString status =
      final_->unconverged
          ? QStringLiteral("done; %1 rows without a converged strength").arg(final_->unconverged)
          : QStringLiteral("done");
  // The envelope check only concerns studies that run the entered oscillator;
  // the run has gone on as entered, so this is a note beside the result.
  const std::string warning =
      shown_ && shown_->kind != OscillatorKind::Elastic ? EnvelopeWarning(shown_->params) : "";
  if (!warning.empty()) status += QStringLiteral("; warning: ") + QString::fromStdString(warning);
  remaining_->setText(status);
  remaining_->setToolTip(warning.empty() ? QString() : status);
  SetRunning(false);
  // A redraw still pending from OnPeriod is pointless now, as the full one follows at once.
  redraw_->stop();
  Redraw(true);
  // Comes after final_ is set, and the path is cleared so that it serves one run only.
  if (!autoExport_.isEmpty()) {
    ExportCsv(autoExport_);
    autoExport_.clear();
  }
  emit runEnded(true);
}

// Ends a run that failed or was cancelled; a cancel is no error, so it brings no message. The rows
// that had arrived stay in rows_, but a spectrum run leaves final_ empty, so its partial result
// cannot be exported as CSV.
void WorkbenchWindow::OnFailed(const QString& message, bool cancelled) {
  SetRunning(false);
  autoExport_.clear();
  remaining_->setText(cancelled ? QStringLiteral("cancelled") : QStringLiteral("failed"));
  if (!cancelled) Fail(QStringLiteral("Run: ") + message);
  if (IdaChosen()) idaView_->ShowEmpty(cancelled ? QStringLiteral("Cancelled.") : message);
  Redraw(false);
  emit runEnded(false);
}
// Opens a setup, runs it and arranges its export. The file is loaded a second time here to get
// exportCsv.
void WorkbenchWindow::AutoRun(const QString& setupPath) {
  if (!OpenSetup(setupPath)) return;
  WorkbenchSetup s;
  try {
    s = LoadSetupFile(setupPath);
  } catch (const Error&) {
    return;
  }
  if (!Run()) return;
  if (!s.exportCsv.isEmpty()) {
    // Set only once the run has started, so a refused run leaves no path behind. "out.csv" lands
    // beside the setup file, while an absolute path is kept as it is.
    autoExport_ = QFileInfo(setupPath).dir().absoluteFilePath(s.exportCsv);
  }
}

void WorkbenchWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Once the window manager has placed the frame.
  QTimer::singleShot(200, this, [this] { KeepOnScreen(this); });
  // A window can be shown many times, but the automatic run is considered only the first time.
  if (autoRunChecked_) return;
  autoRunChecked_ = true;
  const QString setup = qEnvironmentVariable("OSCILAB_WORKBENCH_AUTORUN");
  // The zero delay lets the show event finish before the setup is opened and run.
  if (!setup.isEmpty()) QTimer::singleShot(0, this, [this, setup] { AutoRun(setup); });
}

// Escape is taken only during a run; otherwise it goes on to the base class like any other key.
void WorkbenchWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && Running()) {
    Cancel();
    return;
  }
  QMainWindow::keyPressEvent(e);
}

void WorkbenchWindow::closeEvent(QCloseEvent* e) {
  if (Running()) {
    // Cleared first, so a run that still ends well after the close writes no file.
    autoExport_.clear();
    runner_->Cancel();
    // This waits for the runner alone. A sliding run goes on and is waited for in the destructor
    // if it has not ended by then.
    runner_->Wait();
  }
  QMainWindow::closeEvent(e);
}

}  // namespace osc::ui
