// The workbench's target spectrum: a code or file target drawn over the PSA
// curves with the band from 90 % to 110 % of it.
#include <QFormLayout>
#include <QLineEdit>

#include "model/error.h"
#include "spectra/target_spectrum.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_window.h"

namespace osc::ui {

void WorkbenchWindow::BuildTarget(QWidget* box, QFormLayout* form) {
  target_ = new QLineEdit(box);
  target_->setObjectName(QStringLiteral("Target"));
  target_->setPlaceholderText(QStringLiteral("none"));
  target_->setToolTip(
      QStringLiteral("A target spectrum drawn over PSA: asce7-16:sds=1,sd1=0.6,tl=8, "
                     "ec8:type=1,ground=C,ag=0.3[,damping=5][,importance=1] or file:PATH "
                     "(a CSV period_s,psa_g)"));
  form->addRow(QStringLiteral("Target spectrum:"), target_);
  connect(target_, &QLineEdit::editingFinished, this, [this] {
    const QString spec = target_->text().trimmed();
    if (spec == shownTarget_) return;
    shownTarget_ = spec;
    if (!spec.isEmpty()) {
      try {
        ParseTargetSpec(spec.toStdString());
      } catch (const Error& e) {
        Fail(QStringLiteral("Target spectrum: ") + QString::fromUtf8(e.what()));
      }
    }
    Redraw(false);
  });
}

void WorkbenchWindow::AddTargetCurve(const std::vector<double>& periods,
                                     std::vector<PlotCurve>& means,
                                     std::vector<PlotBand>& bands) const {
  const QString spec = target_ ? target_->text().trimmed() : QString();
  if (spec.isEmpty()) return;
  PlotCurve curve{QStringLiteral("target ") + spec, {}, {}};
  PlotBand band{QStringLiteral("90 % to 110 % of the target"), {}, {}, {}};
  try {
    const TargetSpectrum t = ParseTargetSpec(spec.toStdString());
    for (double T : periods) {
      double y = 0;
      try {
        y = t.PsaG(T);
      } catch (const Error&) {
        continue;  // a file target is drawn where it is defined
      }
      curve.x.push_back(T);
      curve.y.push_back(y);
      band.x.push_back(T);
      band.lo.push_back(0.9 * y);
      band.hi.push_back(1.1 * y);
    }
  } catch (const Error&) {
    return;  // said when it was entered
  }
  means.push_back(std::move(curve));
  bands.push_back(std::move(band));
}

}  // namespace osc::ui
