// Window geometry is laid out in twips (1/1440 inch); the screen's logical
// DPI turns it into pixels.
#pragma once

#include <QPaintDevice>
#include <QRect>
#include <cmath>

namespace osc::ui {

inline int TwipsToPixels(double twips, const QPaintDevice* device) {
  return static_cast<int>(std::lround(twips * device->logicalDpiX() / 1440.0));
}

inline QRect TwipsRect(double left, double top, double width, double height,
                       const QPaintDevice* device) {
  return QRect(TwipsToPixels(left, device), TwipsToPixels(top, device),
               TwipsToPixels(width, device), TwipsToPixels(height, device));
}

}  // namespace osc::ui
