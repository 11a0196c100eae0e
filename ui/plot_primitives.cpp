#include "ui/plot_primitives.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "ui/plot_surface.h"

namespace osc::ui {

namespace {

// Coordinates are worked out in double precision and handed to the surface
// in single precision.
float F(double v) { return static_cast<float>(v); }

void PrintAt(PlotSurface& target, double x, double y, const QString& s) {
  target.setCurrentPosition(F(x), F(y));
  target.Print(s);
}

bool HasNonZeroDigit(const QString& s) {
  return std::any_of(s.begin(), s.end(), [](QChar c) { return c.digitValue() > 0; });
}

}  // namespace

QString FormatRangeLabel(double value) {
  QLocale locale;
  // The labels always group thousands, even in a locale that omits grouping
  // by default (the C locale).
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  const QString digits = locale.toString(std::fabs(value), 'f', 2);
  // The sign goes in front whatever the locale's own placement.
  if (value < 0 && HasNonZeroDigit(digits)) return locale.negativeSign() + digits;
  return digits;
}

void PlotAxes(PlotSurface& target, double xMin, double xMax, double yMin, double yMax,
              const QString& title, const QString& xCaption, const QString& yCaption) {
  const double dx = std::fabs(xMax - xMin);
  const double dy = std::fabs(yMax - yMin);

  // A margin of a quarter of the data range on every side.
  const double left = xMin - 0.25 * dx;
  const double right = xMax + 0.25 * dx;
  const double top = yMax + 0.25 * dy;
  const double bottom = yMin - 0.25 * dy;
  target.setScale(left, top, right, bottom);
  target.Clear();

  target.Box(F(xMin), F(yMin), F(xMax), F(yMax));

  const double xStep = (xMax - xMin) / 10;
  const double yStep = (yMax - yMin) / 10;
  const double hTick = 0.02 * (xMax - xMin);  // ticks on the left and right sides
  const double vTick = 0.03 * (yMax - yMin);  // ticks on the bottom and top sides

  // Ten ticks on each side, pointing into the frame; none at the minimum
  // itself, the tenth on the opposite side.
  double y = yMin;
  for (int k = 1; k <= 10; ++k) {
    y += yStep;
    target.Line(F(xMin), F(y), F(xMin + hTick), F(y));
    target.Line(F(xMax), F(y), F(xMax - hTick), F(y));
  }
  double x = xMin;
  for (int k = 1; k <= 10; ++k) {
    x += xStep;
    target.Line(F(x), F(yMin), F(x), F(yMin + vTick));
    target.Line(F(x), F(yMax), F(x), F(yMax - vTick));
  }

  // The axes through zero, drawn even when zero lies outside the range.
  target.Line(F(xMin), 0, F(xMax), 0);
  target.Line(0, F(yMax), 0, F(yMin));

  const double w = target.scaleWidth();
  const QString blank = QStringLiteral(" ");
  PrintAt(target, left + w / 2 - target.TextWidth(title + blank) / 2, top, title);
  PrintAt(target, left, yMax - dy / 2, yCaption);
  // The factor 1.6 scales the whole coordinate, not only the offset.
  PrintAt(target, left + w / 2 - target.TextWidth(xCaption + blank) / 2,
          (yMin - 1.5 * target.TextHeight(xCaption)) * 1.6, xCaption);

  const QString yMinText = FormatRangeLabel(yMin);
  PrintAt(target, xMin - target.TextWidth(yMinText), yMin + target.TextHeight(yMinText), yMinText);
  const QString yMaxText = FormatRangeLabel(yMax);
  PrintAt(target, xMin - target.TextWidth(yMaxText), yMax + target.TextHeight(yMaxText), yMaxText);
  const QString xMinText = FormatRangeLabel(xMin);
  PrintAt(target, xMin - target.TextWidth(xMinText) / 2,
          (yMin - target.TextHeight(xMinText)) * 1.26, xMinText);
  const QString xMaxText = FormatRangeLabel(xMax);
  PrintAt(target, xMax - target.TextWidth(xMaxText) / 2,
          (yMin - target.TextHeight(xMaxText)) * 1.26, xMaxText);

  target.setCurrentPosition(0, 0);
}

void PlotCurve(PlotSurface& target, const std::vector<double>& xs, const std::vector<double>& ys,
               std::size_t count, int lineStyle) {
  count = std::min({count, xs.size(), ys.size()});
  if (count == 0) return;
  target.Point(F(xs[0]), F(ys[0]));
  for (std::size_t i = 1; i < count; ++i) {
    const int saved = target.lineStyle();
    target.setLineStyle(lineStyle);
    target.LineTo(F(xs[i]), F(ys[i]));
    target.setLineStyle(saved);
  }
}

}  // namespace osc::ui
