/*
 * Turns computed series and their extremes into chart descriptions; nothing is drawn here. Each
 * builder takes its series by value, reads the last time or period, and then moves the vectors
 * into shared read-only blocks, so several charts can use one copy. Chart passes both ranges
 * through MakeDrawableRange, which puts the limits in order and widens a range too narrow to draw.
 */
#include "ui/result_charts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace osc::ui {

namespace {

using Series = std::shared_ptr<const std::vector<double>>;

// Empties v, so whatever is needed from the vector itself must be read before this call.
Series Share(std::vector<double>& v) {
  return std::make_shared<const std::vector<double>>(std::move(v));
}

// A negative maximum of the displacement or acceleration is raised to 0, so
// the frame reaches up to the rest position.
double ClampedMax(const Extremes& e) { return e.max < 0 ? 0 : e.max; }

ChartSpec Chart(const char* window, const char* caption, double xMin, double xMax, double yMin,
                double yMax, const char* xCaption, const char* yCaption, Series xs, Series ys) {
  ChartSpec c;
  c.window = window;
  c.caption = caption;
  c.xMin = xMin;
  c.xMax = xMax;
  c.yMin = yMin;
  c.yMax = yMax;
  // The limits are adjusted inside the spec, so it may hold a wider range than the caller passed.
  MakeDrawableRange(c.xMin, c.xMax);
  MakeDrawableRange(c.yMin, c.yMax);
  c.xCaption = xCaption;
  c.yCaption = yCaption;
  c.xs = std::move(xs);
  c.ys = std::move(ys);
  return c;
}

}  // namespace

void MakeDrawableRange(double& lo, double& hi) {
  if (hi < lo) std::swap(lo, hi);
  // The frame is drawn in single precision: a range it cannot resolve (a
  // response of 1e-101 mm under an all-zero record) is drawn as the constant
  // it is to the eye, and values too small for a float as zero.
  constexpr double kFloatTiny = 1e-30;
  const double size = std::max(std::fabs(lo), std::fabs(hi));
  // For 1000 and 1000.0005 the difference of 0.0005 is below 0.001, so both limits become their
  // midpoint and are padded below.
  if (hi != lo && (hi - lo < 1e-6 * size || size < kFloatTiny)) {
    double mid = lo + (hi - lo) / 2;
    if (std::fabs(mid) < kFloatTiny) mid = 0;
    lo = hi = mid;
  }
  if (hi == lo) {
    // The padding is a tenth of the value but at least 1: 50 gives 45 to 55, and 0 gives -1 to 1.
    const double pad = std::max(std::fabs(lo) / 10, 1.0);
    lo -= pad;
    hi += pad;
  }
}

std::vector<ChartSpec> TimeHistoryCharts(TimeHistorySeries s) {
  // Read before Share takes the vector away; the series must hold at least one sample.
  const double lastTime = s.time.back();
  const double dispMax = ClampedMax(s.dispRange);
  const double accMax = ClampedMax(s.accRange);
  const Series time = Share(s.time);
  const Series disp = Share(s.disp);
  const Series acc = Share(s.acc);
  const Series force = Share(s.force);
  std::vector<ChartSpec> charts;
  charts.push_back(Chart("Form2", "Displacement-Time History", 0, lastTime, s.dispRange.min,
                         dispMax, " Time (s)", " Displ.(mm)", time, disp));
  charts.push_back(Chart("Form4", "Acceleration - Time History", 0, lastTime, s.accRange.min,
                         accMax, " Time (s)", " Floor acc.(g)", time, acc));
  // The displacement block serves here as the x values and in the first chart as the y values. The
  // force maximum is used as it is, without the raise to 0.
  charts.push_back(Chart("Form5", "Force-Displacement ", s.dispRange.min, dispMax, s.forceRange.min,
                         s.forceRange.max, " Displacement (mm)", " Force (kN)", disp, force));
  return charts;
}

ChartSpec EnergyChart(EnergySeries s) {
  const double lastTime = s.time.back();
  const Series time = Share(s.time);
  ChartSpec c = Chart("Form9", "Energy - Time History", 0, lastTime, s.range.min, s.range.max,
                      " Time (s)", " Energy (kJ)", time, Share(s.input));
  c.moreCurves = {{Share(s.kinetic), 1}, {Share(s.damping), 2}, {Share(s.spring), 3}};
  // The names follow the drawing data: the main curve first, then moreCurves in order.
  c.legend = {"Input", "Kinetic", "Damping", "Spring"};
  return c;
}

std::vector<ChartSpec> SpectrumCharts(SpectrumSeries s) {
  // As with the time histories, the last period is read before the move and needs a non-empty
  // series.
  const double lastPeriod = s.period.back();
  const double dispMax = ClampedMax(s.dispRange);
  const double accMax = ClampedMax(s.accRange);
  const Series period = Share(s.period);
  const Series disp = Share(s.disp);
  const Series acc = Share(s.acc);
  std::vector<ChartSpec> charts;
  charts.push_back(Chart("Form7", "Displacement Response Spectrum", 0, lastPeriod, s.dispRange.min,
                         dispMax, " Period (s)", " Spec Disp.(mm)", period, disp));
  charts.push_back(Chart("Form8", "Acceleration Response Spectrum", 0, lastPeriod, s.accRange.min,
                         accMax, " Period (s)", " Spec Acc.(g)", period, acc));
  return charts;
}

}  // namespace osc::ui
