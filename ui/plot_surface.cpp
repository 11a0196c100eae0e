/*
 * Hands each mark to the subclass's Draw hook first and moves the current position afterwards, so
 * that LineTo and Print carry on from the last mark.
 */
#include "ui/plot_surface.h"

namespace osc::ui {

void PlotSurface::setScale(double x1, double y1, double x2, double y2) {
  left_ = x1;
  top_ = y1;
  width_ = x2 - x1;
  height_ = y2 - y1;
  ScaleChanged();
}

void PlotSurface::setCurrentPosition(float x, float y) {
  currentX_ = x;
  currentY_ = y;
}

void PlotSurface::Clear() {
  DrawClear();
  setCurrentPosition(0, 0);
}

void PlotSurface::Line(float a, float b, float c, float d) {
  DrawLine(a, b, c, d, lineStyle_);
  setCurrentPosition(c, d);
}

void PlotSurface::LineTo(float c, float d) { Line(currentX_, currentY_, c, d); }

void PlotSurface::Box(float a, float b, float c, float d) {
  DrawBox(a, b, c, d, lineStyle_);
  setCurrentPosition(c, d);
}

void PlotSurface::Point(float a, float b) {
  DrawPoint(a, b);
  setCurrentPosition(a, b);
}

// TextHeight has the sign of the vertical scale, so adding it steps down the screen even when y
// grows upward; x stays put.
void PlotSurface::Print(const QString& s) {
  DrawText(currentX_, currentY_, s);
  setCurrentPosition(currentX_, static_cast<float>(currentY_ + TextHeight(s)));
}

}  // namespace osc::ui
