// The workbench's sliding block: its options (yield coefficients, one-way
// sliding), the run on a worker thread, the results view in place of the
// spectrum plot, and the CSV and picture taken out of it.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QThread>
#include <memory>

#include "model/error.h"
#include "study/csv_writer.h"
#include "ui/history_window.h"
#include "ui/messenger.h"
#include "ui/workbench_sliding.h"
#include "ui/workbench_text.h"
#include "ui/workbench_window.h"

namespace osc::ui {

// The item is appended, so its index depends on what kind_ already holds. It has to land on
// kSlidingIndex, which SlidingChosen compares with.
void WorkbenchWindow::BuildSlidingOptions(QWidget* box, QFormLayout* form) {
  kind_->addItem(QStringLiteral("Sliding block (rigid-plastic)"));
  yieldCoefficients_ = new QLineEdit(QStringLiteral("0.05,0.1,0.2"), box);
  yieldCoefficients_->setObjectName(QStringLiteral("YieldCoefficients"));
  yieldCoefficients_->setToolTip(
      QStringLiteral("Sliding block: the yield accelerations k_y in g (each > 0), a comma "
                     "list: 0.05,0.1,0.2"));
  form->addRow(QStringLiteral("k_y (g):"), yieldCoefficients_);
  oneWay_ = new QCheckBox(QStringLiteral("One-way (downslope) sliding"), box);
  oneWay_->setObjectName(QStringLiteral("OneWay"));
  oneWay_->setToolTip(
      QStringLiteral("Sliding block: the block slides only while the ground acceleration "
                     "exceeds +k_y g, never back"));
  form->addRow(oneWay_);
  // SetRunning disables the widgets in this list during a run, so the entries cannot change under
  // it.
  lockedWhileRunning_.insert(lockedWhileRunning_.end(), {yieldCoefficients_, oneWay_});
}

void WorkbenchWindow::BuildSlidingView() {
  // A page of the right-hand views, beside the spectra's plot and the IDA view.
  slidingView_ = new SlidingView(views_);
  views_->addWidget(slidingView_);
}

bool WorkbenchWindow::SlidingChosen() const { return kind_->currentIndex() == kSlidingIndex; }

// Switching off changes the page only when the sliding view is the one in front, so an IDA view on
// show stays there.
void WorkbenchWindow::ShowSliding(bool on) {
  if (on) views_->setCurrentWidget(slidingView_);
  else if (views_->currentWidget() == slidingView_) views_->setCurrentWidget(plot_->parentWidget());
}

// Drops the result together with its page, so that no export can take a run that is no longer
// shown.
void WorkbenchWindow::ClearSliding() {
  sliding_.reset();
  ShowSliding(false);
}

// Starts the run and returns at once: true means started, and the outcome comes later through
// OnSlidingDone. The options are read before anything is cleared, so a bad entry leaves the
// earlier results in place.
bool WorkbenchWindow::RunSliding() {
  // Shared by the worker and the finished handler, so it lives until the last of them lets go of
  // it.
  auto outcome = std::make_shared<SlidingOutcome>();
  try {
    const WorkbenchSetup setup = CurrentSetup();
    outcome->study = StudyOf(setup, params_);
    outcome->sliding.yieldCoefficients = YieldCoefficientsOf(setup.yieldCoefficients);
    outcome->sliding.oneWay = setup.oneWay;
  } catch (const Error& e) {
    Fail(QStringLiteral("Run: ") + QText(e.what()));
    return false;
  }
  // The results of an earlier run of either sort go, since the CSV must not come from a run other
  // than the one shown.
  shown_.reset();
  final_.reset();
  sliding_.reset();
  if (history_) history_->close();
  ShowSliding(true);
  progress_->setValue(0);
  remaining_->setText(QStringLiteral("sliding block: running"));
  remaining_->setToolTip(QString());
  // The worker fills `outcome` alone; the window reads it once the thread
  // has finished.
  slidingThread_ = QThread::create([outcome] {
    // An exception must not leave the thread's function, as that would end the program. Its text
    // is kept and reported later on the window's thread.
    try {
      outcome->rows = RunSlidingStudy(outcome->study, outcome->sliding);
    } catch (const std::exception& e) {
      outcome->error = e.what();
    }
  });
  connect(slidingThread_, &QThread::finished, this, [this, outcome] {
    slidingThread_->deleteLater();
    // Running() tests this pointer, so it is cleared first: a receiver of runEnded then already
    // finds the window idle and may start another run.
    slidingThread_ = nullptr;
    OnSlidingDone(outcome);
  });
  slidingThread_->start();
  SetRunning(true);
  return true;
}

void WorkbenchWindow::OnSlidingDone(std::shared_ptr<const SlidingOutcome> outcome) {
  const bool ok = outcome->error.empty();
  if (ok) {
    // Set before SetRunning(false), which enables Export CSV only if there is a result to export.
    sliding_ = outcome;
    slidingView_->Show(*outcome);
    progress_->setValue(1000);
    remaining_->setText(QStringLiteral("done"));
  } else {
    remaining_->setText(QStringLiteral("failed"));
  }
  SetRunning(false);
  if (!ok) {
    // The path belongs to this run; left set, it would make a later successful run write there.
    autoExport_.clear();
    Fail(QStringLiteral("Run: ") + QText(outcome->error));
  } else if (!autoExport_.isEmpty()) {
    ExportCsv(autoExport_);
    autoExport_.clear();
  }
  emit runEnded(ok);
}

// Called from the window's destructor. The wait has to come first, because destroying a QThread
// that still runs aborts the program.
void WorkbenchWindow::EndSliding() {
  if (!slidingThread_) return;
  slidingThread_->wait();  // the block is fast: it is not cancelled
  delete slidingThread_;   // its queued end goes with the window
  slidingThread_ = nullptr;
}

// Needs a finished run in sliding_, which is used without a test. Returns false after telling the
// user when the file cannot be written.
bool WorkbenchWindow::ExportSlidingCsv(const QString& path) {
  try {
    std::string all = SlidingCsvText(*sliding_);
    all.pop_back();  // WriteLine adds the last line feed
    StagedCsvWriter w(path.toStdString());
    w.WriteLine(all);
    w.Commit();
    return true;
  } catch (const Error& e) {
    Fail(QStringLiteral("Export CSV: ") + QText(e.what()));
    return false;
  }
}

// Offers the chart and the CSV text as two forms of one clipboard entry, and the program pasted
// into picks the one it can use. The clipboard takes ownership of data. Like the export, this
// needs sliding_ to be set.
void WorkbenchWindow::CopySliding() {
  auto* data = new QMimeData;
  data->setImageData(slidingView_->chart()->toPixmap().toImage());
  data->setText(QText(SlidingCsvText(*sliding_)));
  QApplication::clipboard()->setMimeData(data);
}

}  // namespace osc::ui
