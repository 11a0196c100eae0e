// What the workbench plots: the quantities of a study, the curve of each
// record, damping and target, the suite mean and band, and the oscillator
// behind a point.
#include "ui/workbench_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "model/error.h"
#include "study/quantities.h"
#include "study/study_csv.h"
#include "study/study_task.h"
#include "study/suite_stats.h"
#include "ui/history_window.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_text.h"

namespace osc::ui {

// Turns the rows of the study in shown_ into plot curves, and a picked point back into the
// oscillator behind it. Redraw goes through records, dampings and targets, reads finished rows by
// way of done_ and rows_, adds suite statistics when there are several records, and hands the
// result to plot_. On the way it files a key in curveKeys_ for each record curve; OpenOscillator
// looks up a curve's index there, so an index is good until the next Redraw. The quantity list has
// to be filled first: with no current quantity Redraw shows an empty plot.
void WorkbenchWindow::FillQuantities() {
  // The flag marks index changes made by code. It covers the whole refill because clear() and
  // addItem() move the current index too, not just the final setCurrentIndex().
  filling_ = true;
  const QString was = quantity_->currentText();
  quantity_->clear();
  for (const QuantityInfo& q : ShownQuantities(*shown_)) {
    quantity_->addItem(QString::fromUtf8(q.label), static_cast<int>(q.q));
  }
  // The choice is carried over by its label, since another study may list other quantities in
  // another order. A label that is gone gives -1 and falls back to the first entry.
  const int i = quantity_->findText(was);
  quantity_->setCurrentIndex(i >= 0 ? i : 0);
  filling_ = false;
}
void WorkbenchWindow::Redraw(bool rescale) {
  // Cleared before the early return as well, so that OpenOscillator finds no key while the plot is
  // empty.
  curveKeys_.clear();
  if (!shown_ || quantity_->currentIndex() < 0) {
    plot_->SetHint(QStringLiteral("Add records and press Run: the spectra are drawn here."));
    plot_->ShowEmpty();
    return;
  }
  const Study& s = *shown_;
  const auto q = static_cast<Quantity>(quantity_->currentData().toInt());
  const QString caption = QString::fromUtf8(InfoOf(q).caption);
  // There is at least one target, so that a study with neither ductility targets nor percentiles
  // still gets a curve per record and damping: M = Q = 0 gives 1, M = 3 with Q = 0 gives 3.
  const std::size_t R = s.records.size(), D = s.dampingsPct.size(), P = s.periods.size(),
                    M = s.ductilityTargets.size(), Q = s.rotdPercentiles.size();
  // t: the ductility target, or the RotD percentile.
  const std::size_t targets = std::max<std::size_t>(std::max(M, Q), 1);
  const bool logY = logY_->isChecked();
  // The row index of (r, d, p) is also its done_ flag's.
  const auto done = [&](std::size_t r, std::size_t d, std::size_t p) {
    // The period runs fastest, then the damping, then the record: with D = 2 and P = 10, r = 1, d
    // = 1, p = 4 gives (1 * 2 + 1) * 10 + 4 = 34. One flag covers all targets of a period.
    return done_[(r * D + d) * P + p] != 0;
  };
  // value(r, d, t, p): NaN while the period is not done or has no number.
  const auto raw = [&](std::size_t r, std::size_t d, std::size_t t, std::size_t p) {
    if (!done(r, d, p)) return double(NAN);
    return M == 0 ? ValueOf(q, rows_.SpectrumAt(r, d, p, Q ? t : 0))
                  : ValueOf(q, rows_.DuctilityAt(r, d, t, p));
  };
  const auto value = [&](std::size_t r, std::size_t d, std::size_t t, std::size_t p) {
    const double v = raw(r, d, t, p);
    // A log axis has no place for zero or negative values, so they become gaps.
    return logY && !(v > 0) ? double(NAN) : v;
  };
  const auto groupName = [&](std::size_t d, std::size_t t) {
    QString n = NumText(s.dampingsPct[d]) + QStringLiteral(" %");
    if (M > 0) n += QStringLiteral(", \u03bc ") + NumText(s.ductilityTargets[t]);
    if (Q > 0) n += QStringLiteral(", RotD") + NumText(s.rotdPercentiles[t]);
    return n;
  };
  std::vector<PlotCurve> curves, means;
  std::vector<PlotBand> bands;
  for (std::size_t r = 0; r < R; ++r)
    for (std::size_t d = 0; d < D; ++d)
      for (std::size_t t = 0; t < targets; ++t) {
        PlotCurve c;
        c.name = QString::fromStdString(s.records[r].given);
        if (s.records[r].catalogue == false) c.name = QFileInfo(c.name).fileName();
        if (s.records[r].scale != 1) c.name += QStringLiteral(" x") + NumText(s.records[r].scale);
        c.name += QStringLiteral(", ") + groupName(d, t);
        for (std::size_t p = 0; p < P; ++p) {
          const double v = value(r, d, t, p);
          if (std::isnan(v)) continue;
          c.x.push_back(s.periods[p]);
          c.y.push_back(v);
        }
        // Pushed even when it has no point yet, with its key right behind it, so that index i
        // means the same curve in curves and in curveKeys_.
        curves.push_back(std::move(c));
        curveKeys_.push_back({r, d, t});
      }
  // Against a target the suite mean is the arithmetic one, the mean the
  // scaling rule holds to 90 % of the target; elsewhere the lognormal
  // statistics of the statistics file.
  const bool vsTarget = q == Quantity::PSA && TargetEntered();
  if (R > 1 && vsTarget) {
    for (std::size_t d = 0; d < D; ++d)
      for (std::size_t t = 0; t < targets; ++t) {
        PlotCurve mean{QStringLiteral("Suite mean (arithmetic)"), {}, {}};
        if (D * targets > 1) mean.name += QStringLiteral(", ") + groupName(d, t);
        for (std::size_t p = 0; p < P; ++p) {
          double sum = 0;
          // Sums raw, not value, so that a record at zero still counts in the mean on a log axis;
          // the axis test is made on the sum. One unfinished record makes the sum NaN, which ends
          // the loop and skips the period. Records at 0.2, 0.3 and 0.4 give 0.9 / 3 = 0.3.
          for (std::size_t r = 0; r < R && !std::isnan(sum); ++r) sum += raw(r, d, t, p);
          if (!std::isfinite(sum) || (logY && !(sum > 0))) continue;
          mean.x.push_back(s.periods[p]);
          mean.y.push_back(sum / static_cast<double>(R));
        }
        means.push_back(std::move(mean));
      }
  } else if (R > 1) {
    for (std::size_t d = 0; d < D; ++d)
      for (std::size_t t = 0; t < targets; ++t) {
        PlotCurve mean{QStringLiteral("suite mean (lognormal), ") + groupName(d, t), {}, {}};
        PlotBand band{QStringLiteral("\u00b11\u03c3 band, ") + groupName(d, t), {}, {}, {}};
        for (std::size_t p = 0; p < P; ++p) {
          // Once every record has the period: the statistics file's numbers.
          bool all = true;
          for (std::size_t r = 0; r < R && all; ++r) all = done(r, d, p);
          if (!all) continue;
          const SuiteStats st = SuiteStatsAt(rows_, q, d, t, p);
          if (std::isnan(st.median)) continue;
          mean.x.push_back(s.periods[p]);
          mean.y.push_back(st.median);
          band.x.push_back(s.periods[p]);
          band.lo.push_back(st.p16);
          band.hi.push_back(st.p84);
        }
        means.push_back(std::move(mean));
        bands.push_back(std::move(band));
      }
  }
  // The target joins the means and bands, not curves, which therefore keeps matching curveKeys_.
  if (vsTarget) AddTargetCurve(s.periods, means, bands);
  plot_->SetHint(final_ ? QStringLiteral("The run gave no finite value of %1 (a record scaled "
                                         "too far?): nothing to draw.")
                              .arg(caption)
                        : QStringLiteral("Running: the curves appear as periods finish."));
  plot_->Show(QStringLiteral("Period (s)"), caption, curves, means, bands, rescale);
}
// Returns null when nothing can be opened: silently for a stale index or an unknown period, with a
// message through Fail when the point exists but has no single history to show.
HistoryWindow* WorkbenchWindow::OpenOscillator(int curve, double periodS) {
  if (!shown_ || curve < 0 || curve >= static_cast<int>(curveKeys_.size())) return nullptr;
  const Study& s = *shown_;
  const CurveKey key = curveKeys_[curve];
  // Comparing doubles exactly works because the plotted x values are copies of s.periods. A
  // rounded period would not be found.
  const auto it = std::find(s.periods.begin(), s.periods.end(), periodS);
  if (it == s.periods.end()) return nullptr;
  if (!s.rotdPercentiles.empty()) {
    Fail(
        QStringLiteral("A RotD point combines the peaks of two components over every angle: "
                       "it is not the history of one oscillator"));
    return nullptr;
  }
  OscillatorPick pick{key.record, key.damping, static_cast<std::size_t>(it - s.periods.begin()), 0};
  if (!s.ductilityTargets.empty()) {
    const DuctilityRow& row = rows_.DuctilityAt(key.record, key.damping, key.target, pick.period);
    // Written as a negated test so that a NaN strength is refused along with zero.
    if (!(row.eta > 0)) {
      Fail(QStringLiteral("This point has no strength: ") + QText(row.status));
      return nullptr;
    }
    pick.eta = row.eta;
  }
  try {
    return ShowHistory(RunSingleOscillator(s, pick));
  } catch (const Error& e) {
    Fail(QStringLiteral("The oscillator of this point: ") + QText(e.what()));
    return nullptr;
  }
}

// One history window at a time: a new point's histories replace the last.
HistoryWindow* WorkbenchWindow::ShowHistory(const OscillatorHistory& h) {
  if (history_) history_->close();
  auto* w = new HistoryWindow(h, this);
  // Closing deletes the window, so the returned pointer must not be used after that.
  w->setAttribute(Qt::WA_DeleteOnClose);
  history_ = w;
  w->show();
  return w;
}

}  // namespace osc::ui
