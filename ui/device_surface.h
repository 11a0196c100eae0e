// A chart surface drawn on a device of a fixed size in logical pixels: the
// mapping from the chart's user coordinates to the device, and text measured
// in user units, shared by the painted and the SVG surfaces.
#pragma once

#include <QFontMetricsF>
#include <QPointF>
#include <QString>

#include "ui/plot_surface.h"

namespace osc::ui {

class DeviceSurface : public PlotSurface {
 public:
  double TextWidth(const QString& s) const override {
    return xFactor_ != 0 ? metrics_.horizontalAdvance(s) / xFactor_ : 0;
  }
  double TextHeight(const QString&) const override {
    return yFactor_ != 0 ? metrics_.height() / yFactor_ : 0;
  }

 protected:
  DeviceSurface(double pixelWidth, double pixelHeight, const QFontMetricsF& metrics)
      : metrics_(metrics), pixelWidth_(pixelWidth), pixelHeight_(pixelHeight) {}

  // A coordinate range of zero size cannot be mapped; everything then lands
  // on the device's left or top edge instead of dividing by zero.
  void ScaleChanged() override {
    xFactor_ = scaleWidth() != 0 ? pixelWidth_ / scaleWidth() : 0;
    yFactor_ = scaleHeight() != 0 ? pixelHeight_ / scaleHeight() : 0;
  }

  QPointF ToDevice(double x, double y) const {
    return QPointF((x - scaleLeft()) * xFactor_, (y - scaleTop()) * yFactor_);
  }

  QFontMetricsF metrics_;
  double pixelWidth_;  // the device in logical pixels
  double pixelHeight_;
  double xFactor_ = 1;  // pixels per user unit
  double yFactor_ = 1;
};

}  // namespace osc::ui
