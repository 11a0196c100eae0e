/*
 * Stores names as Qt object names, so findChild can locate an element, and hands each element to
 * its parent, which then deletes it.
 */
#include "ui/animation_elements.h"

namespace osc::ui {

LineElement::LineElement(const QString& name, const QLineF& twips, QColor colour, int widthPixels,
                         QObject* parent)
    : QObject(parent), twips_(twips), colour_(colour), widthPixels_(widthPixels) {
  setObjectName(name);
}

ShapeElement::ShapeElement(const QString& name, const QRectF& twips, QObject* parent)
    : QObject(parent), twips_(twips) {
  setObjectName(name);
}

}  // namespace osc::ui
