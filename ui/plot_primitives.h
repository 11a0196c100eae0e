// The two chart procedures: PlotAxes makes a window's coordinate system from
// a data range and draws the frame, ticks, axes, captions and range labels;
// PlotCurve draws one series in it as a polyline.
#pragma once

#include <QString>
#include <cstddef>
#include <vector>

namespace osc::ui {

class PlotSurface;

// A range label: digits grouped in thousands, exactly two decimals, a leading
// minus for negative values, with the marks of the default locale
// (QLocale()). A value that rounds to zero prints as 0.00, never -0.00.
QString FormatRangeLabel(double value);

// The data range fills the middle two thirds of the surface in each
// direction, y growing upward. xMin must differ from xMax and yMin from yMax.
// The texts never overlap each other, the frame or the axes through zero:
// the x range labels sit just under the frame, centred on its sides, with the
// x caption centred between them (or a line lower when it would reach them);
// the y range labels end at the frame's left side, the minimum's level with
// its bottom; the y caption stands in the left margin at mid height, or just
// above the frame when the margin is too narrow. A text that still collides
// in a very small window is left out, the captions being placed first.
void PlotAxes(PlotSurface& target, double xMin, double xMax, double yMin, double yMax,
              const QString& title, const QString& xCaption, const QString& yCaption);

// Draws points 0 to count - 1 of (xs, ys) as one polyline in the given line
// style: a single point for count 1, nothing for count 0. The surface's own
// line style is what it was afterwards.
void PlotCurve(PlotSurface& target, const std::vector<double>& xs, const std::vector<double>& ys,
               std::size_t count, int lineStyle);

}  // namespace osc::ui
