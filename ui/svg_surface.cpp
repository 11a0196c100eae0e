/*
 * Collects a chart as SVG text: each drawing call converts its coordinates with ToDevice and
 * appends one element to body_, in painting order, so later marks cover earlier ones. Document
 * wraps the collected elements in the header and a group that sets the font and fill for all of
 * them. It changes nothing, so it can be called at any point.
 */
#include "ui/svg_surface.h"

#include <QFontInfo>
#include <cmath>

namespace osc::ui {

namespace {

// QString::number ignores the locale, so the decimal separator is the point SVG requires.
QString N(double v) { return QString::number(v, 'f', 2); }

// NaN or infinity would be written as words and make the attribute invalid. A line or box with one
// unusable end is left out whole, not clipped.
bool Drawable(const QPointF& p) {
  return std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) < 1e6 &&
         std::abs(p.y()) < 1e6;
}

}  // namespace

SvgSurface::SvgSurface(QSize size, const QFont& font, QColor background, QColor foreground)
    : DeviceSurface(size.width(), size.height(), QFontMetricsF(font)),
      size_(size),
      font_(font),
      background_(background),
      foreground_(foreground) {}

QString SvgSurface::Stroke(int style) const {
  QString s = QStringLiteral(" stroke=\"%1\" stroke-width=\"1\"").arg(foreground_.name());
  if (style != 0) s += QStringLiteral(" stroke-dasharray=\"4 3\"");
  return s;
}

// Covers what was drawn before with a full-size rectangle; the earlier elements stay in body_.
void SvgSurface::DrawClear() {
  body_ += QStringLiteral("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"%3\"/>\n")
               .arg(size_.width())
               .arg(size_.height())
               .arg(background_.name());
}

void SvgSurface::DrawLine(float x1, float y1, float x2, float y2, int style) {
  const QPointF a = ToDevice(x1, y1), b = ToDevice(x2, y2);
  if (!Drawable(a) || !Drawable(b)) return;
  body_ += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"%5/>\n")
               .arg(N(a.x()), N(a.y()), N(b.x()), N(b.y()), Stroke(style));
}

void SvgSurface::DrawBox(float x1, float y1, float x2, float y2, int style) {
  const QPointF a = ToDevice(x1, y1), b = ToDevice(x2, y2);
  if (!Drawable(a) || !Drawable(b)) return;
  // SVG allows no negative width or height, and the corners may come in any order: (10, 80) and
  // (60, 20) become x 10, y 20, width 50, height 60.
  body_ += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\"%5/>\n")
               .arg(N(std::min(a.x(), b.x())), N(std::min(a.y(), b.y())),
                    N(std::abs(b.x() - a.x())), N(std::abs(b.y() - a.y())), Stroke(style));
}

void SvgSurface::DrawPoint(float x, float y) {
  const QPointF p = ToDevice(x, y);
  if (!Drawable(p)) return;
  body_ += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"1\" height=\"1\" fill=\"%3\"/>\n")
               .arg(N(p.x()), N(p.y()), foreground_.name());
}

void SvgSurface::DrawText(float x, float y, const QString& s) {
  const QPointF p = ToDevice(x, y);
  if (!Drawable(p)) return;
  // The given y is the top of the text but SVG places the baseline, so the ascent is added: top
  // 100 with ascent 11 gives 111. One arg call fills all three places, so a label containing "%1"
  // is not substituted again.
  body_ += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text>\n")
               .arg(N(p.x()), N(p.y() + metrics_.ascent()), s.toHtmlEscaped());
}

QString SvgSurface::Document() const {
  // The body is joined on after the arg chain, so percent signs in labels are not taken for
  // placeholders. QFontInfo supplies the pixel size because QFont reports -1 when its size was set
  // in points.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 "
             "%1 %2\">\n"
             "<g font-family=\"%3\" font-size=\"%4px\" font-weight=\"%5\" fill=\"%6\" "
             "stroke-linecap=\"square\">\n")
             .arg(size_.width())
             .arg(size_.height())
             .arg(font_.family().toHtmlEscaped())
             .arg(N(QFontInfo(font_).pixelSize()))
             .arg(font_.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
             .arg(foreground_.name()) +
         body_ + QStringLiteral("</g>\n</svg>\n");
}

}  // namespace osc::ui
