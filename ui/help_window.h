// "Help": the small fixed window that shows the About text.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace osc::ui {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent);

  // Puts `text` into the box and shows the window, not modal.
  void ShowText(const QString& text);
  QString text() const;

 private:
  QPlainTextEdit* text_;
};

}  // namespace osc::ui
