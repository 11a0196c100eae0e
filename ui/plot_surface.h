// The drawing surface of a chart window, in user coordinates. The surface
// keeps the coordinate system, the current position and the line style; a
// subclass puts the marks somewhere (an image, or a list for the tests).
// Corners of the coordinate system are doubles; every other coordinate is
// handed over in single precision, as the charts compute them.
#pragma once

#include <QString>

namespace osc::ui {

class PlotSurface {
 public:
  virtual ~PlotSurface() = default;

  // Makes (x1, y1) the user coordinates of the client area's upper-left
  // corner and (x2, y2) those of its lower-right corner. With y1 > y2, y grows
  // upward.
  void setScale(double x1, double y1, double x2, double y2);
  double scaleLeft() const { return left_; }
  double scaleTop() const { return top_; }
  // Right minus left, and bottom minus top (negative when y grows upward).
  double scaleWidth() const { return width_; }
  double scaleHeight() const { return height_; }

  float currentX() const { return currentX_; }
  float currentY() const { return currentY_; }
  void setCurrentPosition(float x, float y);

  int lineStyle() const { return lineStyle_; }  // 0 = solid
  void setLineStyle(int style) { lineStyle_ = style; }

  // Fills the client area with the background colour.
  void Clear();
  // A straight line; the current position becomes (c, d).
  void Line(float a, float b, float c, float d);
  // A line from the current position to (c, d), which becomes current.
  void LineTo(float c, float d);
  // The outline of the axis-parallel rectangle with these opposite corners.
  void Box(float a, float b, float c, float d);
  // One pixel at (a, b), which becomes the current position.
  void Point(float a, float b);
  // Draws s with the top-left corner of its line cell at the current
  // position, then moves the current position down one line.
  void Print(const QString& s);

  // Width of s in horizontal user units (positive when x grows to the right).
  virtual double TextWidth(const QString& s) const = 0;
  // Height of one line of text in vertical user units, with the sign of the
  // vertical scale: negative when y grows upward, since text extends down.
  virtual double TextHeight(const QString& s) const = 0;

 protected:
  // Called after the coordinate system changed.
  virtual void ScaleChanged() {}
  virtual void DrawClear() = 0;
  virtual void DrawLine(float x1, float y1, float x2, float y2, int style) = 0;
  virtual void DrawBox(float x1, float y1, float x2, float y2, int style) = 0;
  virtual void DrawPoint(float x, float y) = 0;
  virtual void DrawText(float x, float y, const QString& s) = 0;

 private:
  double left_ = 0;
  double top_ = 0;
  double width_ = 1;
  double height_ = 1;
  float currentX_ = 0;
  float currentY_ = 0;
  int lineStyle_ = 0;
};

}  // namespace osc::ui
