// A chart surface that writes SVG: the same marks a chart window paints, as
// vector lines and text, so a saved drawing scales without blurring.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QSize>
#include <QString>

#include "ui/plot_surface.h"

namespace osc::ui {

class SvgSurface : public PlotSurface {
 public:
  // A drawing of `size` logical pixels; text measured with `font`.
  SvgSurface(QSize size, const QFont& font, QColor background, QColor foreground);

  double TextWidth(const QString& s) const override;
  double TextHeight(const QString& s) const override;

  // The whole document.
  QString Document() const;

 protected:
  void ScaleChanged() override;
  void DrawClear() override;
  void DrawLine(float x1, float y1, float x2, float y2, int style) override;
  void DrawBox(float x1, float y1, float x2, float y2, int style) override;
  void DrawPoint(float x, float y) override;
  void DrawText(float x, float y, const QString& s) override;

 private:
  QPointF ToDevice(double x, double y) const;
  QString Stroke(int style) const;

  QSize size_;
  QFont font_;
  QFontMetricsF metrics_;
  QColor background_, foreground_;
  double xFactor_ = 1, yFactor_ = 1;
  QString body_;
};

}  // namespace osc::ui
