// The main window's entry for the Record window: Analysis > Record... (F8)
// opens it on the current record (the catalogue record chosen, or the user
// file), and its "Use for analysis" makes the processed record the user file.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "data/record.h"
#include "ui/main_window.h"
#include "ui/record_window.h"
#include "ui/window_logic.h"

namespace osc::ui {

void MainWindow::AddRecordCommands() {
  auto* open = new QAction(QStringLiteral("&Record..."), this);
  open->setObjectName(QStringLiteral("RecordWindowAction"));
  open->setShortcut(QKeySequence(Qt::Key_F8));
  open->setShortcutContext(Qt::WindowShortcut);
  open->setToolTip(QStringLiteral("The current record's measures, spectrum and processing (F8)"));
  if (auto* analysis = menuBar()->findChild<QMenu*>(QStringLiteral("Analyse")))
    analysis->addAction(open);
  connect(open, &QAction::triggered, this, &MainWindow::OpenRecordWindow);
}

void MainWindow::OpenRecordWindow() {
  if (!recordWindow_) {
    recordWindow_ = new RecordWindow([this](const QString& path) { SetUserRecordFile(path); });
    recordWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  recordWindow_->setWorkDir(workDir_);
  const RecordControls c = recordControls();
  const QString file = c.fileBoxText.trimmed();
  if (c.fileBoxEnabled && !file.isEmpty()) {
    std::filesystem::path p(file.toStdString());
    if (p.is_relative()) p = workDir_ / p;
    recordWindow_->openRecord(p, file);
  } else {
    const std::string name = c.listText.toStdString();
    recordWindow_->openRecord(FindCatalogueRecord(name, workDir_, RecordFolders()), c.listText);
  }
  recordWindow_->show();
  recordWindow_->raise();
  recordWindow_->activateWindow();
}

}  // namespace osc::ui
