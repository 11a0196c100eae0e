/*
 * Shows read-only text in a box placed by hand inside a window of fixed size, so no layout is
 * needed. The same window serves repeated calls: ShowText replaces the text and brings the window
 * forward.
 */
#include "ui/help_window.h"

#include <QPlainTextEdit>

#include "ui/fonts.h"
#include "ui/twips.h"

namespace osc::ui {

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form6"));
  setWindowTitle(QStringLiteral("Help"));
  setFixedSize(TwipsToPixels(4680, this), TwipsToPixels(2370, this));

  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("Text1"));
  text_->setReadOnly(true);
  text_->setGeometry(TwipsRect(60, 75, 4545, 2265, this));
  QPalette pal = text_->palette();
  pal.setColor(QPalette::Base, QColor(255, 255, 128));
  pal.setColor(QPalette::Text, Qt::black);
  text_->setPalette(pal);
  text_->setFont(FormFont(9.75, false));
}

void HelpWindow::ShowText(const QString& text) {
  text_->setPlainText(text);
  // Centring happens only when the window is coming up from hidden, so one the user has moved
  // stays where it is when new text arrives.
  if (!isVisible() && parentWidget()) {
    const QRect o = parentWidget()->frameGeometry();
    move(o.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  raise();
  activateWindow();
}

QString HelpWindow::text() const { return text_->toPlainText(); }

}  // namespace osc::ui
