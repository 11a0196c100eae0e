// The main window's entries for the spectra workbench (Analysis menu, F7 and
// a toolbar button) and File > Choose Record File..., kept apart from the
// window's layout.
#include <QAction>
#include <QFileDialog>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>

#include "ui/icons.h"
#include "ui/main_window.h"
#include "ui/messenger.h"
#include "ui/twips.h"
#include "ui/workbench_window.h"

namespace osc::ui {

// The menus and the toolbar frame are looked up by object name, so they must exist before this
// runs; one that is not found is skipped without an error.
void MainWindow::AddWorkbenchCommands() {
  auto* workbench = new QAction(QStringLiteral("Spectra &Workbench..."), this);
  workbench->setObjectName(QStringLiteral("SpectraWorkbench"));
  workbench->setShortcut(QKeySequence(Qt::Key_F7));
  workbench->setShortcutContext(Qt::WindowShortcut);
  workbench->setIcon(MakeToolIcon(ToolIcon::Spectra));
  workbench->setToolTip(QStringLiteral("Spectra Workbench (F7)"));
  auto* choose = new QAction(QStringLiteral("&Choose Record File..."), this);
  choose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  choose->setShortcutContext(Qt::WindowShortcut);
  choose->setObjectName(QStringLiteral("ChooseRecordFile"));

  // Inserted before actExit_, so the exit entry stays below it.
  if (auto* file = menuBar()->findChild<QMenu*>(QStringLiteral("InData")))
    file->insertAction(actExit_, choose);
  if (auto* analysis = menuBar()->findChild<QMenu*>(QStringLiteral("Analyse")))
    analysis->addAction(workbench);
  if (auto* bar = findChild<QFrame*>(QStringLiteral("Panel3D1"))) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("WorkbenchButton"));
    // The button takes its icon and tooltip from the action and triggers it when clicked, so menu,
    // F7 and button share the one connection below.
    button->setDefaultAction(workbench);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A click leaves the keyboard focus where it was, for instance in a parameter box being
    // edited.
    button->setFocusPolicy(Qt::NoFocus);
    // Twips are 1440 to the inch: at 96 dpi, 375 twips make a 25 pixel square, which leaves 21
    // pixels for the icon.
    const QRect r = TwipsRect(3105, 30, 375, 375, bar);
    button->setGeometry(r);
    button->setIconSize(r.size() - QSize(4, 4));
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, Qt::white);
    button->setPalette(pal);
  }
  connect(workbench, &QAction::triggered, this, &MainWindow::OpenWorkbench);
  connect(choose, &QAction::triggered, this, &MainWindow::ChooseRecordFile);
}

WorkbenchWindow* MainWindow::workbenchWindow() const { return workbench_; }

void MainWindow::OpenWorkbench() {
  if (!workbench_) {
    // A window of its own beside the others; it reads the parameter boxes
    // with the rules of Perform Dynamic Analysis.
    workbench_ = new WorkbenchWindow([this] { return ReadParamSet(paramTexts()); }, messenger_);
    // Closing only hides the window, so workbench_ stays valid and the next call shows the same
    // window again.
    workbench_->setAttribute(Qt::WA_DeleteOnClose, false);
    if (const QScreen* s = screen()) {
      const QRect room = s->availableGeometry();
      const QPoint at = frameGeometry().topRight() + QPoint(8, 0);
      // Starts 8 pixels right of the main window, pulled back to fit the screen: with room from 0
      // to 1919 and a width of 900, a wanted x of 1500 becomes 1019. The outer max wins when the
      // window is wider than the screen, which keeps its left edge in view.
      workbench_->move(std::max(room.left(), std::min(at.x(), room.right() - workbench_->width())),
                       std::max(room.top(), at.y()));
    }
  }
  // Set on every call, not just at creation, so that a reused window gets the current values.
  workbench_->setWorkDir(workDir_);
  workbench_->setMessenger(messenger_);
  workbench_->show();
  workbench_->raise();
  workbench_->activateWindow();
}

void MainWindow::ChooseRecordFile() {
  // The record cannot be changed from here while running_ is set.
  if (running_) return;
  if (!recordControls().userOptionEnabled) {  // why, before a dialog is opened for nothing
    // The empty path is never used: the same test in SetUserRecordFile fails first and shows the
    // message.
    SetUserRecordFile(QString());
    return;
  }
  const QString path = QFileDialog::getOpenFileName(
      this, QStringLiteral("Choose Record File"), QString::fromStdString(workDir_.string()),
      QStringLiteral("Record files (*.DAT *.AT2 *.txt);;All files (*)"));
  // An empty path means the dialog was cancelled; the record choice then stays as it was.
  if (!path.isEmpty()) SetUserRecordFile(path);
}

// Also called by the Record window with its processed file, so it tests the option itself instead
// of relying on ChooseRecordFile.
void MainWindow::SetUserRecordFile(const QString& path) {
  RecordControls c = recordControls();
  if (!c.userOptionEnabled) {
    messenger_->Fail(this, QStringLiteral("Choose Record File: a response-spectrum sweep reads a "
                                          "catalogue record; choose a single analysis first"));
    return;
  }
  // The changes are made to the local copy c and reach the window together in ApplyRecordControls.
  // The path is set after the option is chosen, so it has the last word on the box's text.
  OnUserSuppliedChosen(c);
  c.fileBoxText = path;
  ApplyRecordControls(c);
}

}  // namespace osc::ui
