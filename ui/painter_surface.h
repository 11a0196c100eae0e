// A chart surface that paints into an image, which its window keeps and
// shows: a covered and uncovered window repaints its chart from the image.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "ui/device_surface.h"

namespace osc::ui {

class PainterSurface : public DeviceSurface {
 public:
  // Paints on `image` (its logical size is the client area) with one-pixel
  // lines in `foreground`; Clear fills with `background`. The image must
  // outlive the surface; everything is on it once the surface is destroyed
  // or Flush() has run.
  PainterSurface(QImage& image, const QFont& font, QColor background, QColor foreground);
  ~PainterSurface() override;
  PainterSurface(const PainterSurface&) = delete;
  PainterSurface& operator=(const PainterSurface&) = delete;

  // Paints the polyline under construction.
  void Flush();

 protected:
  void DrawClear() override;
  void DrawLine(float x1, float y1, float x2, float y2, int style) override;
  void DrawBox(float x1, float y1, float x2, float y2, int style) override;
  void DrawPoint(float x, float y) override;
  void DrawText(float x, float y, const QString& s) override;

 private:
  void UsePen(int style);

  QImage& image_;
  QPainter painter_;
  QColor background_;
  QColor foreground_;
  // Consecutive joined segments of one style are painted as one polyline:
  // a curve of a million points costs one call, not a million.
  QPolygonF pending_;
  int pendingStyle_ = 0;
};

}  // namespace osc::ui
