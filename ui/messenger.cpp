/*
 * Shows modal message boxes; exec() blocks until the user closes the box, so callers go on only
 * after that.
 */
#include "ui/messenger.h"

#include <QMessageBox>

namespace osc::ui {

void Messenger::Inform(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("OSCILAB"), text, QMessageBox::Ok, parent);
  box.exec();
}

void Messenger::Fail(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("OSCILAB"), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace osc::ui
