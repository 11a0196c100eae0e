// The drawn elements of the animation window: lines and a rectangle shape,
// each an object with its own name and its geometry in twips, painted by the
// window. Their positions can be read by name (findChild, or the "x1", "y1",
// "x2", "y2" and "left", "top", "width", "height" properties).
#pragma once

#include <QColor>
#include <QLineF>
#include <QObject>
#include <QRectF>

namespace osc::ui {

class LineElement : public QObject {
  Q_OBJECT
  Q_PROPERTY(double x1 READ X1)
  Q_PROPERTY(double y1 READ Y1)
  Q_PROPERTY(double x2 READ X2)
  Q_PROPERTY(double y2 READ Y2)

 public:
  LineElement(const QString& name, const QLineF& twips, QColor colour, int widthPixels,
              QObject* parent);

  double X1() const { return twips_.x1(); }
  double Y1() const { return twips_.y1(); }
  double X2() const { return twips_.x2(); }
  double Y2() const { return twips_.y2(); }
  void SetX1(double x1) { twips_.setP1(QPointF(x1, twips_.y1())); }

  const QLineF& Twips() const { return twips_; }
  QColor Colour() const { return colour_; }
  int WidthPixels() const { return widthPixels_; }

 private:
  QLineF twips_;
  QColor colour_;
  int widthPixels_;
};

class ShapeElement : public QObject {
  Q_OBJECT
  Q_PROPERTY(double left READ Left)
  Q_PROPERTY(double top READ Top)
  Q_PROPERTY(double width READ Width)
  Q_PROPERTY(double height READ Height)

 public:
  ShapeElement(const QString& name, const QRectF& twips, QObject* parent);

  double Left() const { return twips_.left(); }
  double Top() const { return twips_.top(); }
  double Width() const { return twips_.width(); }
  double Height() const { return twips_.height(); }
  // Moves the shape sideways; its size stays.
  void SetLeft(double left) { twips_.moveLeft(left); }

  const QRectF& Twips() const { return twips_; }

 private:
  QRectF twips_;
};

}  // namespace osc::ui
