// What each result chart window shows: its caption, the data range that
// PlotAxes frames, the axis captions and the curve.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/energy_history.h"
#include "data/result_files.h"

namespace osc::ui {

struct ChartSpec {
  std::string window;   // object name of the window: "Form2", "Form4", ...
  std::string caption;  // the window's caption
  double xMin = 0;
  double xMax = 1;
  double yMin = 0;
  double yMax = 1;
  std::string title = " ";
  std::string xCaption;
  std::string yCaption;
  // The curve; two charts of one run may share a series.
  std::shared_ptr<const std::vector<double>> xs;
  std::shared_ptr<const std::vector<double>> ys;
  // Further curves over the same xs, each in its own line style, and a
  // legend (one label per curve, the first curve's first) when not empty.
  struct Curve {
    std::shared_ptr<const std::vector<double>> ys;
    int lineStyle = 0;  // PlotSurface line style: 1 dash, 2 dot, 3 dash-dot
  };
  std::vector<Curve> moreCurves;
  std::vector<std::string> legend;
};

// A range that PlotAxes can frame: the ends in order, and a range of zero
// width (a constant series, a single spectrum line) widened about its value
// by a tenth of the value's magnitude on each side, at least 1, so the
// constant shows as a line through the middle of the frame. A range too
// narrow for single-precision drawing (under a millionth of its values, or
// values all below 1e-30) counts as zero width.
void MakeDrawableRange(double& lo, double& hi);

// The displacement (Form2), acceleration (Form4) and force-displacement
// (Form5) charts, in the order they are drawn. The displacement and
// acceleration maxima are raised to 0 when negative; the minima and the force
// maximum stay as read. The time axes run from 0 to the last time.
std::vector<ChartSpec> TimeHistoryCharts(TimeHistorySeries series);

// The energy chart (Form9): relative input, kinetic, damping and spring
// energy (kJ) against time, solid, dashed, dotted and dash-dotted, with a
// legend. The energy axis runs over every energy and 0.
ChartSpec EnergyChart(EnergySeries series);

// The displacement (Form7) and acceleration (Form8) spectra, with the same
// rule for the maxima; the period axes run from 0 to the last period.
std::vector<ChartSpec> SpectrumCharts(SpectrumSeries series);

}  // namespace osc::ui
