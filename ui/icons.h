// The program's own pictures, drawn with QPainter: the toolbar icons, the
// window icon and the decorative pictures of the main window.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QRectF>
#include <functional>

class QPainter;

namespace osc::ui {

enum class ToolIcon {
  OpenFolder,  // Last Input Data File: a yellow folder
  SaveFolder,  // Save Input Data: a folder with a sheet of paper
  Exit,        // Exit: a grey box with a slot
  Computer,    // Perform Dynamic Analysis
  Chart,       // Display Results: a wiggly trace on a pair of axes
  Animation,   // Play Animation: a portal frame with a double arrow over it
  Spectra,     // Spectra Workbench: three spectrum curves, one dashed, on a pair of axes
};

// Draws a toolbar icon into the 32 x 32 square at the painter's origin.
void PaintToolIcon(QPainter& p, ToolIcon icon);
QIcon MakeToolIcon(ToolIcon icon);

// The letters SDOF above a small blue house.
void PaintWindowIcon(QPainter& p);  // 32 x 32 square at the origin
QIcon MakeWindowIcon();

// A hysteresis loop on two axes (the NONLINEAR tile).
void PaintHysteresisLoop(QPainter& p, const QRectF& r);
// A straight line through the origin of two axes (the LINEAR tile).
void PaintLinearLine(QPainter& p, const QRectF& r);
// The caption "SDOF DEGRADING OSCILLATOR" in blue, a portal frame with a sway
// arrow, and an accelerogram on two axes below it.
void PaintOscillatorSketch(QPainter& p, const QRectF& r);

// A framed panel whose contents are drawn by a function, clipped to the
// inside of the frame.
class PictureBox : public QFrame {
 public:
  using Painter = std::function<void(QPainter&, const QRectF&)>;
  PictureBox(Painter painter, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  Painter painter_;
};

}  // namespace osc::ui
