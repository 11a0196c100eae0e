// The workbench's menus, and what leaves it: CSV files, plot images, setup
// files and the clipboard.
#include "ui/workbench_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>

#include "model/error.h"
#include "study/study_csv.h"
#include "ui/history_window.h"
#include "ui/ida_view.h"
#include "ui/window_logic.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_sliding.h"
#include "ui/workbench_text.h"

namespace osc::ui {

// Builds the menus and carries out their commands: writing CSV, images and setups, reading a setup
// back and filling the clipboard. For an image or a copy the IDA code comes first while IDA is
// selected, then the sliding code while sliding_ is set, then the spectra plot; the CSV export
// asks sliding_ first and otherwise needs shown_ and final_. The methods that return bool pass an
// Error on to Fail and return false. OpenSetup makes its checks before it touches the window, then
// drops the results of the last run.
void WorkbenchWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  // The window is the context of the connection, so callbacks that capture it are disconnected
  // when it is destroyed. The object name lets an action be found without relying on its text.
  const auto add = [this](QMenu* m, const char* name, const QString& text, QKeySequence key,
                          std::function<void()> f) {
    QAction* a = m->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, std::move(f));
    return a;
  };
  add(file, "OpenSetup", QStringLiteral("&Open Setup..."), QKeySequence::Open, [this] {
    // A dismissed dialog returns an empty string, and then nothing is done; the other file
    // commands test for the same.
    const QString p =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open Setup"), {},
                                     QStringLiteral("Workbench setups (*.json);;All files (*)"));
    if (!p.isEmpty()) OpenSetup(p);
  });
  add(file, "SaveSetup", QStringLiteral("&Save Setup..."), QKeySequence::Save, [this] {
    const QString p = QFileDialog::getSaveFileName(this, QStringLiteral("Save Setup"),
                                                   QStringLiteral("setup.json"),
                                                   QStringLiteral("Workbench setups (*.json)"));
    if (!p.isEmpty()) SaveSetup(p);
  });
  file->addSeparator();
  actExportCsv_ = add(file, "ExportCsv", QStringLiteral("&Export CSV..."), {}, [this] {
    const QString p = QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"),
                                                   QStringLiteral("spectra.csv"),
                                                   QStringLiteral("CSV files (*.csv)"));
    if (!p.isEmpty()) ExportCsv(p);
  });
  add(file, "ExportImage", QStringLiteral("Export Plot &Image..."), {}, [this] {
    const QString p = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Plot Image"), QStringLiteral("spectra.png"),
        QStringLiteral("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"));
    if (!p.isEmpty()) ExportImage(p);
  });
  file->addSeparator();
  add(file, "Close", QStringLiteral("&Close"), QKeySequence::Close, [this] { close(); });
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  add(edit, "Copy", QStringLiteral("&Copy Plot and Numbers"), QKeySequence::Copy,
      [this] { CopyToClipboard(); });
  add(edit, "CopyCommand", QStringLiteral("Copy Command &Line"), {}, [this] {
    // CommandLine parses the boxes and can throw. The Error is caught here because an exception
    // must not leave a slot called by Qt.
    try {
      QApplication::clipboard()->setText(CommandLine());
    } catch (const Error& e) {
      Fail(QStringLiteral("Copy Command Line: ") + QText(e.what()));
    }
  });
  QMenu* run = menuBar()->addMenu(QStringLiteral("&Run"));
  actRun_ = add(run, "RunStudy", QStringLiteral("&Run"), QKeySequence(Qt::CTRL | Qt::Key_R),
                [this] { Run(); });
  add(run, "CancelStudy", QStringLiteral("&Cancel"), QKeySequence(Qt::Key_Escape),
      [this] { Cancel(); });
  add(run, "ScaleToTarget", QStringLiteral("&Scale to Target..."), {},
      [this] { AskScaleToTarget(); });
}
bool WorkbenchWindow::ExportCsv(const QString& path) {
  if (sliding_) return ExportSlidingCsv(path);
  // Finished periods in rows_ are not enough: final_ is what stands for a completed run, so a
  // partial study is refused.
  if (!final_ || !shown_) {
    Fail(QStringLiteral("Export CSV: there is no completed run to export; Run first"));
    return false;
  }
  try {
    WriteStudyCsv(path.toStdString(), *shown_, *final_);
    return true;
  } catch (const Error& e) {
    Fail(QStringLiteral("Export CSV: ") + QText(e.what()));
    return false;
  }
}

bool WorkbenchWindow::ExportImage(const QString& path) {
  // The selector is asked before sliding_, because sliding results can still be held while IDA is
  // selected.
  if (IdaChosen()) return ExportIdaImage(path);
  try {
    if (sliding_) SaveCustomPlot(*slidingView_->chart(), path);
    else plot_->SaveImage(path);
    return true;
  } catch (const Error& e) {
    Fail(QStringLiteral("Export Plot Image: ") + QText(e.what()));
    return false;
  }
}

bool WorkbenchWindow::SaveSetup(const QString& path) {
  try {
    SaveSetupFile(path, CurrentSetup());
    return true;
  } catch (const Error& e) {
    Fail(QStringLiteral("Save Setup: ") + QText(e.what()));
    return false;
  }
}

bool WorkbenchWindow::OpenSetup(const QString& path) {
  // A run under way still needs what is reset below: OnIdaFinished, for one, reads idaRun_ when
  // the results arrive.
  if (Running()) {
    Fail(QStringLiteral("Open Setup: a run is under way; cancel it first"));
    return false;
  }
  WorkbenchSetup s;
  try {
    s = LoadSetupFile(path);
    // Every record must be readable before anything changes.
    Study probe;
    // The working folder and the record folders are those RunIdaStudy uses too, so a record found
    // here is looked for in the same places at Run.
    probe.workDir = workDir_;
    probe.recordDirs = RecordFolders();
    for (const StudyRecord& r : s.records) InspectRecord(r, probe);
    // The rules of Run, on the setup as written (the boxes would clamp or
    // drop what they cannot hold). The main window's parameters are not part
    // of a setup: they are checked at Run.
    StudyOf(s, [] { return DefaultParams(); });
  } catch (const Error& e) {
    Fail(QStringLiteral("Open Setup: ") + QText(e.what()));
    return false;
  }
  // The point of no return: a failure above has left the boxes and the last results as they were.
  ApplySetup(s);
  // The plot, the exports and the oscillator window belong to the study that
  // was run, not to the one just opened.
  shown_.reset();
  final_.reset();
  ClearSliding();
  // rows_ and done_ are indexed by the sizes of the study in shown_, so they are dropped along
  // with it. The Redraw at the end sees the null shown_ and shows the empty plot.
  rows_ = StudyResult{};
  done_.clear();
  // The run and its results go as a pair, because OpenIdaRun uses one record index for both.
  idaRun_.reset();
  idaResults_.reset();
  idaView_->ShowEmpty(QStringLiteral("Press Run: the IDA curves are drawn here."));
  if (history_) history_->close();
  progress_->setValue(0);
  remaining_->clear();
  SetRunning(false);
  Redraw(true);
  return true;
}

void WorkbenchWindow::CopyToClipboard() {
  if (IdaChosen()) return CopyIda();
  if (sliding_) {
    CopySliding();
    return;
  }
  // The clipboard takes ownership of this object. Image and text travel together, so that the
  // program pasted into can take the form it supports.
  auto* data = new QMimeData;
  data->setImageData(plot_->Image());
  data->setText(plot_->DataText());
  QApplication::clipboard()->setMimeData(data);
}

}  // namespace osc::ui
