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
#include "study/suite_stats.h"
#include "ui/history_window.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_text.h"

namespace osc::ui {

namespace {

enum class Quantity { SD, SV, SA, PSV, PSA, Mu, Cy, R, Eta, Um };

struct QuantityInfo {
  Quantity q;
  const char* name;     // in the list
  const char* caption;  // the axis
};

constexpr QuantityInfo kSD{Quantity::SD, "SD", "SD (mm)"};
constexpr QuantityInfo kSV{Quantity::SV, "SV", "SV (mm/s)"};
constexpr QuantityInfo kSA{Quantity::SA, "SA", "SA (g)"};
constexpr QuantityInfo kPSV{Quantity::PSV, "PSV", "PSV (mm/s)"};
constexpr QuantityInfo kPSA{Quantity::PSA, "PSA", "PSA (g)"};
constexpr QuantityInfo kMu{Quantity::Mu, "Ductility demand", "Ductility demand (-)"};
constexpr QuantityInfo kCy{Quantity::Cy, "Cy", "Cy = Fy / (m g) (-)"};
constexpr QuantityInfo kR{Quantity::R, "R", "R = Fe / Fy (-)"};
constexpr QuantityInfo kEta{Quantity::Eta, "\u03b7", "\u03b7 strength factor (-)"};
constexpr QuantityInfo kUm{Quantity::Um, "Peak displacement", "Peak displacement (mm)"};

std::vector<QuantityInfo> QuantitiesOf(const Study& s) {
  if (!s.ductilityTargets.empty()) return {kCy, kR, kEta, kUm, kSA};
  switch (s.kind) {
    case OscillatorKind::Elastic: return {kSD, kSA, kPSA, kPSV, kSV};
    case OscillatorKind::Linear: return {kSD, kSA};
    case OscillatorKind::Nonlinear: return {kSD, kSA, kMu};
  }
  return {};
}

double ValueOf(Quantity q, const SpectrumRow& r) {
  switch (q) {
    case Quantity::SD: return r.sdMm;
    case Quantity::SV: return r.svMmS;
    case Quantity::SA: return r.saG;
    case Quantity::PSV: return r.psvMmS;
    case Quantity::PSA: return r.psaG;
    case Quantity::Mu: return r.ductility;
    default: return NAN;
  }
}

double ValueOf(Quantity q, const DuctilityRow& r) {
  if (r.eta <= 0) return NAN;  // no strength found
  switch (q) {
    case Quantity::Cy: return r.cy;
    case Quantity::R: return r.r;
    case Quantity::Eta: return r.eta;
    case Quantity::Um: return r.umMm;
    case Quantity::SA: return r.saG;
    default: return NAN;
  }
}
}  // namespace

void WorkbenchWindow::FillQuantities() {
  filling_ = true;
  const QString was = quantity_->currentText();
  quantity_->clear();
  for (const QuantityInfo& q : QuantitiesOf(*shown_)) {
    quantity_->addItem(QString::fromUtf8(q.name), static_cast<int>(q.q));
  }
  const int i = quantity_->findText(was);
  quantity_->setCurrentIndex(i >= 0 ? i : 0);
  filling_ = false;
}
void WorkbenchWindow::Redraw(bool rescale) {
  curveKeys_.clear();
  if (!shown_ || quantity_->currentIndex() < 0) {
    plot_->SetHint(QStringLiteral("Add records and press Run: the spectra are drawn here."));
    plot_->ShowEmpty();
    return;
  }
  const Study& s = *shown_;
  const auto q = static_cast<Quantity>(quantity_->currentData().toInt());
  QString caption;
  for (const QuantityInfo& info : QuantitiesOf(s))
    if (info.q == q) caption = QString::fromUtf8(info.caption);
  const std::size_t R = s.records.size(), D = s.dampingsPct.size(), P = s.periods.size(),
                    M = s.ductilityTargets.size();
  const std::size_t targets = std::max<std::size_t>(M, 1);
  const bool logY = logY_->isChecked();
  // value(r, d, t, p): NaN while the period is not done or has no number.
  const auto value = [&](std::size_t r, std::size_t d, std::size_t t, std::size_t p) {
    if (!done_[(r * D + d) * P + p]) return double(NAN);
    const double v = M == 0 ? ValueOf(q, rows_.spectrum[(r * D + d) * P + p])
                            : ValueOf(q, rows_.ductility[((r * D + d) * M + t) * P + p]);
    return logY && !(v > 0) ? double(NAN) : v;
  };
  const auto groupName = [&](std::size_t d, std::size_t t) {
    QString n = NumText(s.dampingsPct[d]) + QStringLiteral(" %");
    if (M > 0) n += QStringLiteral(", \u03bc ") + NumText(s.ductilityTargets[t]);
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
        curves.push_back(std::move(c));
        curveKeys_.push_back({r, d, t});
      }
  if (R > 1) {
    for (std::size_t d = 0; d < D; ++d)
      for (std::size_t t = 0; t < targets; ++t) {
        PlotCurve mean{QStringLiteral("suite mean (lognormal), ") + groupName(d, t), {}, {}};
        PlotBand band{QStringLiteral("\u00b11\u03c3 band, ") + groupName(d, t), {}, {}, {}};
        for (std::size_t p = 0; p < P; ++p) {
          std::vector<double> vs;
          for (std::size_t r = 0; r < R; ++r) vs.push_back(value(r, d, t, p));
          if (std::any_of(vs.begin(), vs.end(), [](double v) { return std::isnan(v); })) continue;
          const SuiteStats st = ComputeSuiteStats(vs);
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
  plot_->SetHint(final_ ? QStringLiteral("The run gave no finite value of %1 (a record scaled "
                                         "too far?): nothing to draw.")
                              .arg(caption)
                        : QStringLiteral("Running: the curves appear as periods finish."));
  plot_->Show(QStringLiteral("Period (s)"), caption, curves, means, bands, rescale);
}
HistoryWindow* WorkbenchWindow::OpenOscillator(int curve, double periodS) {
  if (!shown_ || curve < 0 || curve >= static_cast<int>(curveKeys_.size())) return nullptr;
  const Study& s = *shown_;
  const CurveKey key = curveKeys_[curve];
  const auto it = std::find(s.periods.begin(), s.periods.end(), periodS);
  if (it == s.periods.end()) return nullptr;
  OscillatorPick pick{key.record, key.damping, static_cast<std::size_t>(it - s.periods.begin()), 0};
  const std::size_t D = s.dampingsPct.size(), P = s.periods.size(), M = s.ductilityTargets.size();
  if (M > 0) {
    const DuctilityRow& row =
        rows_.ductility[((key.record * D + key.damping) * M + key.target) * P + pick.period];
    if (!(row.eta > 0)) {
      Fail(QStringLiteral("This point has no strength: ") + QText(row.status));
      return nullptr;
    }
    pick.eta = row.eta;
  }
  try {
    const OscillatorHistory h = RunSingleOscillator(s, pick);
    if (history_) history_->close();
    auto* w = new HistoryWindow(h, this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    history_ = w;
    w->show();
    return w;
  } catch (const Error& e) {
    Fail(QStringLiteral("The oscillator of this point: ") + QText(e.what()));
    return nullptr;
  }
}

}  // namespace osc::ui
