/*
 * Reduces each record's trace to a curve of (ductility, IM) points, reads every curve at the same
 * ductility levels and takes the fractiles of the IMs across the records, level by level. Infinity
 * marks a record that has not reached a level, and it carries through to any fractile that rests
 * on it. The points are rebuilt for each reading, so no state is shared between calls.
 */
#include "collapse/fractile_curves.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace osc {

namespace {

// The curve's points (mu, im) below the capacity, in the order of IM.
std::vector<std::pair<double, double>> CurvePoints(const RecordTrace& t) {
  // Only a collapsed trace has a bracket to cut at; otherwise no run is too high.
  const double top = t.end == TraceEnd::Collapsed ? t.imNonCollapse : HUGE_VAL;
  std::vector<std::pair<double, double>> pts;
  for (const TraceRun& r : t.runs)
    if (!r.outcome.failed && !r.outcome.collapsed && r.im <= top)
      pts.emplace_back(r.outcome.mu, r.im);
  std::sort(pts.begin(), pts.end(),
            [](const auto& p, const auto& q) { return p.second < q.second; });
  pts.insert(pts.begin(), {0.0, 0.0});
  return pts;
}

}  // namespace

double ImAtDuctility(const RecordTrace& t, double mu) {
  const auto pts = CurvePoints(t);
  for (size_t j = 1; j < pts.size(); ++j) {
    // The strict test on the left point makes m1 > m0, so the slope below never divides by zero.
    // With points (1, 0.2) and (3, 0.6), mu = 2 gives 0.2 + 1 x 0.4 / 2 = 0.4.
    if (pts[j].first >= mu && pts[j - 1].first < mu) {
      const auto& [m0, i0] = pts[j - 1];
      const auto& [m1, i1] = pts[j];
      return i0 + (mu - m0) * ((i1 - i0) / (m1 - m0));
    }
  }
  return t.end == TraceEnd::Collapsed ? t.imCollapse : HUGE_VAL;
}

double Fractile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  // Needs at least one value, since size() - 1 would wrap at zero. Five values at p = 0.16 give
  // pos = 0.64: lo = 0, hi = 1, w = 0.64.
  const double pos = p * static_cast<double>(values.size() - 1);
  const size_t lo = static_cast<size_t>(std::floor(pos));
  const size_t hi = std::min(lo + 1, values.size() - 1);
  const double w = pos - static_cast<double>(lo);
  // Tested before interpolating, because infinity minus infinity would give NaN.
  if (std::isinf(values[lo]) || (w > 0 && std::isinf(values[hi]))) return HUGE_VAL;
  return w == 0 ? values[lo] : values[lo] + w * (values[hi] - values[lo]);
}

std::vector<FractileRow> FractileCurves(const std::vector<RecordTrace>& traces, double step) {
  double muTop = 0;
  std::vector<const RecordTrace*> used;
  for (const RecordTrace& t : traces) {
    if (t.end == TraceEnd::Failed) continue;
    used.push_back(&t);
    for (const auto& [mu, im] : CurvePoints(t)) muTop = std::max(muTop, mu);
  }
  std::vector<FractileRow> rows;
  if (used.empty()) return rows;
  for (int k = 1; k <= 400 && static_cast<double>(k) * step <= muTop; ++k) {
    FractileRow row;
    row.mu = static_cast<double>(k) * step;
    std::vector<double> ims;
    for (const RecordTrace* t : used) ims.push_back(ImAtDuctility(*t, row.mu));
    row.p16 = Fractile(ims, 0.16);
    row.p50 = Fractile(ims, 0.50);
    row.p84 = Fractile(ims, 0.84);
    row.records = static_cast<int>(ims.size());
    rows.push_back(row);
  }
  return rows;
}

}  // namespace osc
