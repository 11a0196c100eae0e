// Every message box of the program goes through a Messenger, so tests can
// capture messages instead of waiting on a dialog.
#pragma once

#include <QString>

class QWidget;

namespace osc::ui {

class Messenger {
 public:
  virtual ~Messenger() = default;
  // A notice with a single OK button and no icon ("Analysis completed").
  virtual void Inform(QWidget* parent, const QString& text);
  // A failure: the message names the problem.
  virtual void Fail(QWidget* parent, const QString& text);
};

}  // namespace osc::ui
