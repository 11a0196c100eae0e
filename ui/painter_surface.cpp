#include "ui/painter_surface.h"

#include <QPen>
#include <QRectF>
#include <cmath>

namespace osc::ui {

namespace {

// Segments are cut to the client area plus this margin (pixels) before they
// reach the painter, so a line far outside the window (an axis through a
// zero well off the data range) costs nothing and cannot overflow.
constexpr double kClipMargin = 8;
// A polyline is painted in pieces of this many points.
constexpr int kChunk = 8192;

Qt::PenStyle PenStyleFor(int style) {
  switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

// Beyond the range of single precision a coordinate is infinite; such a
// mark is left out.
bool IsFinite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

enum : int { kInside = 0, kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

int OutCode(const QPointF& p, const QRectF& r) {
  int code = kInside;
  if (p.x() < r.left()) code |= kLeft;
  if (p.x() > r.right()) code |= kRight;
  if (p.y() < r.top()) code |= kTop;
  if (p.y() > r.bottom()) code |= kBottom;
  return code;
}

// Cuts the segment p-q to `r` (Cohen-Sutherland). The crossing points are
// found from the crossed edge, which stays exact for the very long lines of
// an axis far off the data. False when nothing is left.
bool ClipSegment(QPointF& p, QPointF& q, const QRectF& r) {
  int codeP = OutCode(p, r);
  int codeQ = OutCode(q, r);
  for (int guard = 0; guard < 8; ++guard) {
    if ((codeP | codeQ) == 0) return true;
    if ((codeP & codeQ) != 0) return false;
    const bool moveP = codeP != 0;
    const int code = moveP ? codeP : codeQ;
    const QPointF a = moveP ? p : q;
    const QPointF b = moveP ? q : p;
    QPointF c;
    if (code & kLeft) {
      c = QPointF(r.left(), a.y() + (b.y() - a.y()) * ((r.left() - a.x()) / (b.x() - a.x())));
    } else if (code & kRight) {
      c = QPointF(r.right(), a.y() + (b.y() - a.y()) * ((r.right() - a.x()) / (b.x() - a.x())));
    } else if (code & kTop) {
      c = QPointF(a.x() + (b.x() - a.x()) * ((r.top() - a.y()) / (b.y() - a.y())), r.top());
    } else {
      c = QPointF(a.x() + (b.x() - a.x()) * ((r.bottom() - a.y()) / (b.y() - a.y())), r.bottom());
    }
    if (moveP) {
      p = c;
      codeP = OutCode(p, r);
    } else {
      q = c;
      codeQ = OutCode(q, r);
    }
  }
  return (codeP | codeQ) == 0;
}

}  // namespace

PainterSurface::PainterSurface(QImage& image, const QFont& font, QColor background,
                               QColor foreground)
    : DeviceSurface(image.deviceIndependentSize().width(), image.deviceIndependentSize().height(),
                    QFontMetricsF(font, &image)),
      image_(image),
      painter_(&image),
      background_(background),
      foreground_(foreground) {
  painter_.setFont(font);
  painter_.setRenderHint(QPainter::Antialiasing, false);
  UsePen(0);
  ScaleChanged();
}

PainterSurface::~PainterSurface() { Flush(); }

void PainterSurface::UsePen(int style) {
  QPen pen(foreground_);
  pen.setWidth(1);
  pen.setCosmetic(true);
  pen.setStyle(PenStyleFor(style));
  painter_.setPen(pen);
}

void PainterSurface::Flush() {
  if (pending_.size() >= 2) {
    UsePen(pendingStyle_);
    painter_.drawPolyline(pending_);
  }
  pending_.clear();
}

void PainterSurface::DrawClear() {
  pending_.clear();
  painter_.fillRect(QRectF(0, 0, pixelWidth_, pixelHeight_), background_);
}

void PainterSurface::DrawLine(float x1, float y1, float x2, float y2, int style) {
  QPointF p = ToDevice(x1, y1);
  QPointF q = ToDevice(x2, y2);
  const QRectF clip(-kClipMargin, -kClipMargin, pixelWidth_ + 2 * kClipMargin,
                    pixelHeight_ + 2 * kClipMargin);
  if (!IsFinite(p) || !IsFinite(q) || !ClipSegment(p, q, clip)) {
    Flush();
    return;
  }
  const bool joins = !pending_.isEmpty() && style == pendingStyle_ && pending_.last() == p;
  if (!joins || pending_.size() >= kChunk) {
    // A new polyline, or the next piece of a long one, from its last point.
    Flush();
    pending_.append(p);
    pendingStyle_ = style;
  }
  pending_.append(q);
}

void PainterSurface::DrawBox(float x1, float y1, float x2, float y2, int style) {
  DrawLine(x1, y1, x2, y1, style);
  DrawLine(x2, y1, x2, y2, style);
  DrawLine(x2, y2, x1, y2, style);
  DrawLine(x1, y2, x1, y1, style);
  Flush();
}

void PainterSurface::DrawPoint(float x, float y) {
  Flush();
  const QPointF p = ToDevice(x, y);
  if (!IsFinite(p) || p.x() < 0 || p.y() < 0 || p.x() >= pixelWidth_ || p.y() >= pixelHeight_)
    return;
  UsePen(0);
  painter_.drawPoint(p);
}

void PainterSurface::DrawText(float x, float y, const QString& s) {
  Flush();
  const QPointF p = ToDevice(x, y);
  if (!IsFinite(p) || std::abs(p.x()) > 1e6 || std::abs(p.y()) > 1e6) return;  // far outside
  UsePen(0);
  painter_.drawText(QPointF(p.x(), p.y() + metrics_.ascent()), s);
}

}  // namespace osc::ui
