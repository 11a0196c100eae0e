/*
 * Draws vector pictures with a QPainter and wraps them as icons or as the content of a panel. The
 * icon functions draw in a fixed 32 x 32 unit square, and IconFrom replays such a function at five
 * pixel sizes through a scaled painter. The other pictures take a rectangle and lay themselves out
 * from it, which lets PictureBox run such a function on its inner area at each repaint. The public
 * Paint functions bracket their work with save and restore, because helpers such as Folder and
 * Axes leave the pen or brush changed.
 */
#include "ui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>

namespace osc::ui {

namespace {

const QColor kOutline(40, 40, 40);

// The front sheet is drawn last so that it covers the back one. Its top edge is shifted right,
// from x = 6 to 31, which makes the folder look open.
void Folder(QPainter& p, const QColor& back, const QColor& front) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(back);
  p.drawPolygon(QPolygonF({{2, 8}, {11, 8}, {13, 11}, {28, 11}, {28, 27}, {2, 27}}));
  p.setBrush(front);
  p.drawPolygon(QPolygonF({{2, 27}, {6, 15}, {31, 15}, {27, 27}}));
}

// An arrowhead at `tip`, pointing along (dx, dy).
void ArrowHead(QPainter& p, QPointF tip, double dx, double dy, double size) {
  // A direction of zero length would divide by zero here, so callers must pass a nonzero one. Tip
  // (29, 6), direction (1, 0) and size 5 give a base centre of (24, 6) and corners at (24, 8.5)
  // and (24, 3.5). The pen and brush are the caller's.
  const double len = std::hypot(dx, dy);
  dx /= len;
  dy /= len;
  const QPointF back = tip - QPointF(dx, dy) * size;
  const QPointF side(-dy * size * 0.5, dx * size * 0.5);
  p.drawPolygon(QPolygonF({tip, back + side, back - side}));
}

// Leaves a black pen set, so callers choose the curve's pen afterwards. Without `centred` the
// vertical axis moves to the left edge, but the horizontal one stays at mid height.
void Axes(QPainter& p, const QRectF& r, bool centred) {
  p.setPen(QPen(Qt::black, 1));
  if (centred) {
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
  } else {
    p.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
  }
}

// A portal frame standing on `base` (left foot), width w, height h, with its
// beam shifted by `sway` to the right.
void PortalFrame(QPainter& p, QPointF base, double w, double h, double sway, double pen) {
  p.setPen(QPen(kOutline, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  // An open path is filled as if closed, so a brush left by the caller would paint the inside of
  // the frame.
  p.setBrush(Qt::NoBrush);
  QPainterPath frame;
  frame.moveTo(base);
  // The control points lie straight above the foot and straight below the beam end, so the column
  // is vertical at both ends and bends in an S between them. Heights are negative because y grows
  // downwards.
  frame.cubicTo(base + QPointF(0, -h * 0.5), base + QPointF(sway, -h * 0.5),
                base + QPointF(sway, -h));
  frame.lineTo(base + QPointF(w + sway, -h));
  frame.cubicTo(base + QPointF(w + sway, -h * 0.5), base + QPointF(w, -h * 0.5),
                base + QPointF(w, 0));
  p.drawPath(frame);
  // Ground with hatching.
  p.setPen(QPen(kOutline, 1));
  const double g0 = base.x() - w * 0.2, g1 = base.x() + w * 1.2;
  p.drawLine(QPointF(g0, base.y()), QPointF(g1, base.y()));
  for (double x = g0 + 2; x <= g1; x += 3) {
    p.drawLine(QPointF(x, base.y()), QPointF(x - 2, base.y() + 2));
  }
}

// A deterministic accelerogram: a few sines under a build-up and decay.
double Accelerogram(double s) {
  // The sine factor climbs to 1 at s = 0.3125 and is back near zero from s = 0.625 on, where min()
  // holds its argument. The envelope peaks near 0.88 and the three amplitudes add up to 1.15, so
  // the result stays within about 1.02 either way.
  const double env = std::sin(3.14159 * std::min(1.0, s * 1.6)) * std::exp(-2.2 * s) * 1.6;
  return env *
         (0.6 * std::sin(71 * s) + 0.3 * std::sin(113 * s + 1.0) + 0.25 * std::sin(37 * s + 2.0));
}

}  // namespace

void PaintToolIcon(QPainter& p, ToolIcon icon) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (icon) {
    case ToolIcon::OpenFolder: Folder(p, QColor(220, 180, 0), QColor(255, 230, 60)); break;
    case ToolIcon::SaveFolder: {
      p.setPen(QPen(kOutline, 1));
      p.setBrush(QColor(220, 180, 0));
      // The folder's two parts are drawn here rather than by Folder, because the sheet has to go
      // between them to look half inserted.
      p.drawPolygon(QPolygonF({{2, 8}, {11, 8}, {13, 11}, {28, 11}, {28, 27}, {2, 27}}));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(8, 2, 16, 20));
      p.setPen(QPen(QColor(90, 90, 160), 1));
      for (double y = 6; y <= 14; y += 3) p.drawLine(QPointF(11, y), QPointF(21, y));
      p.setPen(QPen(kOutline, 1));
      p.setBrush(QColor(255, 230, 60));
      p.drawPolygon(QPolygonF({{2, 27}, {6, 16}, {31, 16}, {27, 27}}));
      break;
    }
    case ToolIcon::Exit: {
      QLinearGradient g(0, 4, 0, 28);
      g.setColorAt(0, QColor(215, 215, 215));
      g.setColorAt(1, QColor(140, 140, 140));
      p.setPen(QPen(kOutline, 1));
      p.setBrush(g);
      p.drawRoundedRect(QRectF(3, 5, 26, 22), 2, 2);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::black);
      p.drawRect(QRectF(8, 14, 16, 3));
      p.setPen(QPen(Qt::white, 1));
      p.drawLine(QPointF(8, 17.5), QPointF(24, 17.5));
      break;
    }
    case ToolIcon::Computer: {
      p.setPen(QPen(kOutline, 1));
      p.setBrush(QColor(200, 200, 190));
      p.drawRect(QRectF(4, 2, 24, 18));
      p.setBrush(QColor(0, 0, 160));
      p.drawRect(QRectF(7, 5, 18, 12));
      p.setPen(QPen(QColor(120, 255, 120), 1));
      p.drawLine(QPointF(9, 9), QPointF(18, 9));
      p.drawLine(QPointF(9, 12), QPointF(15, 12));
      p.setPen(QPen(kOutline, 1));
      p.setBrush(QColor(200, 200, 190));
      p.drawRect(QRectF(12, 20, 8, 3));
      p.drawPolygon(QPolygonF({{4, 30}, {7, 24}, {25, 24}, {28, 30}}));
      p.setPen(QPen(QColor(90, 90, 90), 1));
      for (double x = 8; x <= 24; x += 3) p.drawLine(QPointF(x, 26), QPointF(x, 28));
      break;
    }
    case ToolIcon::Chart: {
      Axes(p, QRectF(4, 3, 26, 26), false);
      QPainterPath trace;
      for (int k = 0; k <= 50; ++k) {
        const double s = k / 50.0;
        // Three periods of a decaying sine about y = 16, the height of the horizontal axis.
        const QPointF pt(4 + 26 * s, 16 - 11 * std::exp(-1.5 * s) * std::sin(6.2832 * 3 * s));
        k == 0 ? trace.moveTo(pt) : trace.lineTo(pt);
      }
      p.setPen(QPen(QColor(200, 0, 0), 1.6));
      p.drawPath(trace);
      break;
    }
    case ToolIcon::Spectra: {
      Axes(p, QRectF(4, 3, 26, 26), false);
      // Response spectra: a rise to a peak at a short period, then a long
      // decay; two records and their mean, dashed.
      const struct {
        double peak, at;
        QColor colour;
        Qt::PenStyle style;
      } curves[] = {{20, 0.25, QColor(31, 119, 180), Qt::SolidLine},
                    {14, 0.35, QColor(255, 127, 14), Qt::SolidLine},
                    {17, 0.3, QColor(0, 0, 0), Qt::DashLine}};
      for (const auto& c : curves) {
        QPainterPath path;
        for (int k = 0; k <= 40; ++k) {
          // x * exp(1 - x) has its maximum of 1 at x = 1, so `peak` is the height in units and
          // `at` the fraction of the width where it falls. The first curve peaks at s = 0.25, at
          // the point (11.25, 8).
          const double s = k / 40.0, x = s / c.at;
          const QPointF pt(5 + 25 * s, 28 - c.peak * x * std::exp(1 - x));
          k == 0 ? path.moveTo(pt) : path.lineTo(pt);
        }
        p.setPen(QPen(c.colour, 1.5, c.style));
        p.drawPath(path);
      }
      break;
    }
    case ToolIcon::Animation: {
      PortalFrame(p, QPointF(8, 28), 14, 16, 3, 2.2);
      p.setPen(QPen(QColor(200, 0, 0), 1.6));
      p.setBrush(QColor(200, 0, 0));
      p.drawLine(QPointF(7, 6), QPointF(25, 6));
      ArrowHead(p, QPointF(3, 6), -1, 0, 5);
      ArrowHead(p, QPointF(29, 6), 1, 0, 5);
      break;
    }
  }
  p.restore();
}

namespace {

// Draws anew at each size instead of scaling one bitmap, so lines stay sharp; at 48 pixels one
// unit is 1.5 pixels.
QIcon IconFrom(const std::function<void(QPainter&)>& paint) {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) {
    QPixmap pm(size, size);
    // A new pixmap has undefined content, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.scale(size / 32.0, size / 32.0);
    paint(p);
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace

QIcon MakeToolIcon(ToolIcon icon) {
  return IconFrom([icon](QPainter& p) { PaintToolIcon(p, icon); });
}

void PaintWindowIcon(QPainter& p) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setBold(true);
  // A pixel size is in painter units here, so the letters scale with the rest of the picture; a
  // point size would depend on the screen resolution.
  f.setPixelSize(10);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QRectF(0, 0, 32, 12), Qt::AlignCenter, QStringLiteral("SDOF"));
  p.setPen(QPen(QColor(0, 0, 120), 1));
  p.setBrush(QColor(0, 0, 255));
  p.drawPolygon(QPolygonF({{6, 21}, {16, 13}, {26, 21}}));
  p.drawRect(QRectF(9, 21, 14, 10));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(14, 25, 4, 6));
  p.restore();
}

QIcon MakeWindowIcon() {
  return IconFrom([](QPainter& p) { PaintWindowIcon(p); });
}

void PaintHysteresisLoop(QPainter& p, const QRectF& r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF a = r.adjusted(3, 3, -3, -3);
  Axes(p, a, true);
  // Takes loop coordinates from -1 to 1 into the inset rectangle, leaving a margin and turning y
  // upwards.
  const auto map = [&](double x, double y) {
    return QPointF(a.center().x() + x * a.width() * 0.45, a.center().y() - y * a.height() * 0.42);
  };
  QPainterPath loop;
  constexpr int kN = 40;
  for (int k = 0; k <= kN; ++k) {  // the upper branch, loading to the right
    const double x = -1 + 2.0 * k / kN;
    const QPointF pt = map(x, std::tanh(3 * (x + 0.35)));
    k == 0 ? loop.moveTo(pt) : loop.lineTo(pt);
  }
  // Shifting tanh by 0.35 either way makes the branches cross zero at x = -0.35 and 0.35, which
  // opens the loop. The first point here also joins the two right ends.
  for (int k = 0; k <= kN; ++k) {  // the lower branch, back to the left
    const double x = 1 - 2.0 * k / kN;
    loop.lineTo(map(x, std::tanh(3 * (x - 0.35))));
  }
  p.setPen(QPen(QColor(200, 0, 0), 1.4));
  p.drawPath(loop);
  p.restore();
}

void PaintLinearLine(QPainter& p, const QRectF& r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF a = r.adjusted(3, 3, -3, -3);
  Axes(p, a, true);
  p.setPen(QPen(QColor(200, 0, 0), 1.4));
  p.drawLine(QPointF(a.left() + a.width() * 0.1, a.bottom() - a.height() * 0.1),
             QPointF(a.right() - a.width() * 0.1, a.top() + a.height() * 0.1));
  p.restore();
}

void PaintOscillatorSketch(QPainter& p, const QRectF& r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QFont f = p.font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0, 0, 255));
  const double captionH = QFontMetricsF(f).height() + 4;
  p.drawText(QRectF(r.left(), r.top() + 2, r.width(), captionH), Qt::AlignHCenter | Qt::AlignTop,
             QStringLiteral("SDOF DEGRADING OSCILLATOR"));

  // The structure: a portal frame swaying to the right, with its mass on the
  // beam and an arrow for the sway.
  const double top = r.top() + captionH;
  // The foot is at top + frameH + 4 and the frame is frameH - 6 high, so the beam lies at top +
  // 10. That leaves room for the 7-unit mass block under the caption.
  const double frameH = (r.bottom() - top) * 0.48;
  const double frameW = r.width() * 0.22;
  const QPointF foot(r.center().x() - frameW / 2, top + frameH + 4);
  const double sway = frameW * 0.25;
  PortalFrame(p, foot, frameW, frameH - 6, sway, 2.0);
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QColor(60, 60, 60));
  const QPointF beamMid = foot + QPointF(frameW / 2 + sway, -(frameH - 6));
  p.drawRect(QRectF(beamMid.x() - 6, beamMid.y() - 7, 12, 7));
  p.setPen(QPen(QColor(0, 0, 200), 1.5));
  p.setBrush(QColor(0, 0, 200));
  const double ay = beamMid.y() - 3.5;
  const double ax0 = foot.x() + frameW + sway + 6;
  p.drawLine(QPointF(ax0, ay), QPointF(ax0 + frameW * 0.55, ay));
  ArrowHead(p, QPointF(ax0 + frameW * 0.55 + 5, ay), 1, 0, 6);

  // The ground record below it.
  const QRectF axes(r.left() + 10, foot.y() + 8, r.width() - 20, r.bottom() - foot.y() - 12);
  Axes(p, axes, false);
  QPainterPath trace;
  constexpr int kN = 240;
  for (int k = 0; k <= kN; ++k) {
    const double s = static_cast<double>(k) / kN;
    const QPointF pt(axes.left() + s * axes.width(),
                     axes.center().y() - Accelerogram(s) * axes.height() * 0.45);
    k == 0 ? trace.moveTo(pt) : trace.lineTo(pt);
  }
  p.setPen(QPen(Qt::black, 1));
  // The arrow's blue brush is still set and would fill the area between the trace and its chord.
  p.setBrush(Qt::NoBrush);
  p.drawPath(trace);
  p.restore();
}

// The function is kept and called at each repaint, so whatever it refers to must outlive the
// widget, and it must not be empty.
PictureBox::PictureBox(Painter painter, QWidget* parent)
    : QFrame(parent), painter_(std::move(painter)) {}

void PictureBox::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  QPainter p(this);
  const QRect inside = contentsRect();
  // The frame is already painted, and the clip keeps the picture off it. The rectangle passed on
  // is in widget coordinates, so its corner need not be (0, 0).
  p.setClipRect(inside);
  painter_(p, QRectF(inside));
}

}  // namespace osc::ui
