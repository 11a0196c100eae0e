// "Earthquake Animation": replays the displacement history of the last
// time-history run as a swaying portal frame.
#pragma once

#include <QWidget>
#include <filesystem>

#include "ui/animation_model.h"

class QScrollBar;
class QTimer;

namespace osc::ui {

class LineElement;
class Messenger;
class ShapeElement;

class AnimationWindow : public QWidget {
  Q_OBJECT

 public:
  // Reads every line of `dyndispFile` when the window is created, so no file
  // stays open and a later run cannot disturb a replay. Throws osc::Error for
  // a missing file or a malformed line, naming the file and the line.
  AnimationWindow(const std::filesystem::path& dyndispFile, Messenger* messenger);

  const AnimationModel& model() const { return model_; }
  QScrollBar* hScroll1() const { return scroll_; }
  QTimer* timer1() const { return timer_; }
  const ShapeElement* mass() const { return mass_; }
  // The columns, Line1(0) on the left and Line1(1) on the right.
  const LineElement* column(int index) const { return columns_[index]; }

 public slots:
  // One timer tick: the next line moves the mass and the column tops.
  void Tick();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ScrollChanged(int value);

  AnimationModel model_;
  QScrollBar* scroll_ = nullptr;
  QTimer* timer_ = nullptr;
  ShapeElement* mass_ = nullptr;
  LineElement* columns_[2] = {nullptr, nullptr};
};

}  // namespace osc::ui
