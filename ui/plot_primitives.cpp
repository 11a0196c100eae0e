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

// Prints texts in order of importance; a text that would overlap one
// printed before it, or cross the frame or an axis through zero, is left out
// (in a window too small for all of them). Blank texts print nothing to
// collide with.
class AxisLabels {
 public:
  AxisLabels(PlotSurface& target, double xMin, double xMax, double yMin, double yMax)
      : target_(target), xMin_(xMin), xMax_(xMax), yMin_(yMin), yMax_(yMax) {}

  void Place(const QString& s, double x, double top) {
    if (s.trimmed().isEmpty()) {
      PrintAt(target_, x, top, s);
      return;
    }
    // Shrunk by a millionth of the surface, so that a text which only
    // touches a line (a range label ending at the frame) stays in despite
    // rounding.
    const double ex = 1e-6 * std::fabs(target_.scaleWidth());
    const double ey = 1e-6 * std::fabs(target_.scaleHeight());
    const double bottom = top + target_.TextHeight(s);
    const Rect r{x + ex, x + target_.TextWidth(s) - ex, std::min(top, bottom) + ey,
                 std::max(top, bottom) - ey};
    if (CrossesLines(r)) return;
    for (const Rect& p : placed_) {
      if (r.x0 < p.x1 && p.x0 < r.x1 && r.y0 < p.y1 && p.y0 < r.y1) return;
    }
    placed_.push_back(r);
    PrintAt(target_, x, top, s);
  }

 private:
  struct Rect {
    double x0, x1, y0, y1;
  };
  static bool Between(double v, double a, double b) {
    return std::min(a, b) < v && v < std::max(a, b);
  }
  // The open rectangle meets a horizontal segment at y from a to b.
  static bool MeetsHorizontal(const Rect& r, double y, double a, double b) {
    return Between(y, r.y0, r.y1) && r.x0 < std::max(a, b) && std::min(a, b) < r.x1;
  }
  static bool MeetsVertical(const Rect& r, double x, double a, double b) {
    return Between(x, r.x0, r.x1) && r.y0 < std::max(a, b) && std::min(a, b) < r.y1;
  }
  bool CrossesLines(const Rect& r) const {
    return MeetsHorizontal(r, yMin_, xMin_, xMax_) || MeetsHorizontal(r, yMax_, xMin_, xMax_) ||
           MeetsHorizontal(r, 0, xMin_, xMax_) || MeetsVertical(r, xMin_, yMin_, yMax_) ||
           MeetsVertical(r, xMax_, yMin_, yMax_) || MeetsVertical(r, 0, yMin_, yMax_);
  }

  PlotSurface& target_;
  double xMin_, xMax_, yMin_, yMax_;
  std::vector<Rect> placed_;
};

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

  AxisLabels labels(target, xMin, xMax, yMin, yMax);
  labels.Place(title,
               left + target.scaleWidth() / 2 - target.TextWidth(title + QStringLiteral(" ")) / 2,
               top);

  // h < 0: text extends down from its top by -h; gap: a fifth of a line.
  const double h = target.TextHeight(QStringLiteral("0"));
  const double gap = -0.2 * h;
  const double blankWidth = target.TextWidth(QStringLiteral(" "));
  // Text keeps clear of the axes through zero where they pass just outside
  // the frame: below the lower of the frame and that axis, left of the left
  // of them, above the higher of them.
  const double under = yMin > 0 && 0 > bottom ? 0 : yMin;
  const double side = xMin > 0 && 0 > left ? 0 : xMin;
  const double over = yMax < 0 && 0 < top ? 0 : yMax;

  // The y caption at mid height in the left margin; when it is too wide for
  // the margin, on the line just above the frame instead.
  if (left + target.TextWidth(yCaption) <= side) {
    labels.Place(yCaption, left, yMax - dy / 2);
  } else {
    labels.Place(yCaption, left, over + gap - h);
  }

  // The x range labels centred on the frame's sides just under it; the x
  // caption centred between them on the same line, or on the next line when
  // it would reach one of them.
  const double lineTop = under - gap;
  const QString xMinText = FormatRangeLabel(xMin);
  const QString xMaxText = FormatRangeLabel(xMax);
  const double xMinRight = xMin + target.TextWidth(xMinText) / 2;
  const double xMaxLeft = xMax - target.TextWidth(xMaxText) / 2;
  const double captionLeft = (xMin + xMax) / 2 - target.TextWidth(xCaption) / 2;
  const double captionRight = captionLeft + target.TextWidth(xCaption);
  const bool captionFits =
      captionLeft >= xMinRight + blankWidth && captionRight <= xMaxLeft - blankWidth;
  labels.Place(xCaption, captionLeft, captionFits ? lineTop : lineTop + h);

  // The y range labels end at the frame's left side, the minimum's level
  // with the frame's bottom, the maximum's a line under its top.
  const QString yMinText = FormatRangeLabel(yMin);
  labels.Place(yMinText, side - target.TextWidth(yMinText), yMin - h);
  const QString yMaxText = FormatRangeLabel(yMax);
  labels.Place(yMaxText, side - target.TextWidth(yMaxText), yMax + h);
  labels.Place(xMinText, xMin - target.TextWidth(xMinText) / 2, lineTop);
  labels.Place(xMaxText, xMaxLeft, lineTop);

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
