/*
 * Shows an HTML manual in a separate window filled by a single text browser. The constructor
 * builds the window empty; Open then loads a page and may be called again for another.
 */
#include "ui/manual_window.h"

#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "model/error.h"

namespace osc::ui {

ManualWindow::ManualWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Manual"));
  setWindowTitle(QStringLiteral("OSCILAB Help"));
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("ManualText"));
  browser_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(760, 640);
}

void ManualWindow::Open(const std::filesystem::path& file) {
  const QString name = QString::fromStdString(file.string());
  QFile f(name);
  // Opened only as a test: setSource reports no failure to its caller, so this is what turns an
  // unreadable file into an exception, with the page shown before left in place.
  if (!f.open(QIODevice::ReadOnly)) {
    throw Error(Error::Kind::File,
                "cannot open the manual " + file.string() + ": " + f.errorString().toStdString());
  }
  // ":/..." names a Qt resource, whose URL scheme is qrc.
  const QUrl url = name.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + name)
                                                     : QUrl::fromLocalFile(name);
  // The type is given outright so that it is not guessed from the file's extension.
  browser_->setSource(url, QTextDocument::HtmlResource);
}

}  // namespace osc::ui
