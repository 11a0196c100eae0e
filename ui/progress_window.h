// "Progress": the small frameless window that shows how far an analysis has
// got, as a blue bar (Shape1) growing in its trough (Label2).
#pragma once

#include <QWidget>

class QFrame;
class QLabel;

namespace osc::ui {

class ProgressWindow : public QWidget {
  Q_OBJECT

 public:
  // The bar's full width and its width before the first report, in twips.
  static constexpr double kBarTwips = 2175;
  static constexpr double kStartTwips = 105;

  explicit ProgressWindow(QWidget* parent);

  // Shows the window over the middle of its parent with the bar at its
  // starting width.
  void Start();
  // Sets the bar to `fraction` (0 to 1) of its full width.
  void setFraction(double fraction);

  QFrame* bar() const { return bar_; }

 private:
  QFrame* bar_;
  int barWidth_ = -1;
};

}  // namespace osc::ui
