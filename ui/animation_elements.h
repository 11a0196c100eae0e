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
  Q_PROPERTY(double x1 READ x1)
  Q_PROPERTY(double y1 READ y1)
  Q_PROPERTY(double x2 READ x2)
  Q_PROPERTY(double y2 READ y2)

 public:
  LineElement(const QString& name, const QLineF& twips, QColor colour, int widthPixels,
              QObject* parent);

  double x1() const { return twips_.x1(); }
  double y1() const { return twips_.y1(); }
  double x2() const { return twips_.x2(); }
  double y2() const { return twips_.y2(); }
  void setX1(double x1) { twips_.setP1(QPointF(x1, twips_.y1())); }

  const QLineF& twips() const { return twips_; }
  QColor colour() const { return colour_; }
  int widthPixels() const { return widthPixels_; }

 private:
  QLineF twips_;
  QColor colour_;
  int widthPixels_;
};

class ShapeElement : public QObject {
  Q_OBJECT
  Q_PROPERTY(double left READ left)
  Q_PROPERTY(double top READ top)
  Q_PROPERTY(double width READ width)
  Q_PROPERTY(double height READ height)

 public:
  ShapeElement(const QString& name, const QRectF& twips, QObject* parent);

  double left() const { return twips_.left(); }
  double top() const { return twips_.top(); }
  double width() const { return twips_.width(); }
  double height() const { return twips_.height(); }
  // Moves the shape sideways; its size stays.
  void setLeft(double left) { twips_.moveLeft(left); }

  const QRectF& twips() const { return twips_; }

 private:
  QRectF twips_;
};

}  // namespace osc::ui
