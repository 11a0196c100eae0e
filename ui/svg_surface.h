// A chart surface that writes SVG: the same marks a chart window paints, as
// vector lines and text, so a saved drawing scales without blurring.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QSize>
#include <QString>

#include "ui/device_surface.h"

namespace osc::ui {

class SvgSurface : public DeviceSurface {
 public:
  // A drawing of `size` logical pixels; text measured with `font`.
  SvgSurface(QSize size, const QFont& font, QColor background, QColor foreground);

  // The whole document.
  QString Document() const;

 protected:
  void DrawClear() override;
  void DrawLine(float x1, float y1, float x2, float y2, int style) override;
  void DrawBox(float x1, float y1, float x2, float y2, int style) override;
  void DrawPoint(float x, float y) override;
  void DrawText(float x, float y, const QString& s) override;

 private:
  QString Stroke(int style) const;

  QSize size_;
  QFont font_;
  QColor background_, foreground_;
  QString body_;
};

}  // namespace osc::ui
