// The workbench's target spectrum: a code or file target drawn over the PSA
// curves with the band from 90 % to 110 % of it, and the records scaled to it.
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>

#include "model/error.h"
#include "model/number_text.h"
#include "spectra/target_spectrum.h"
#include "study/csv_writer.h"
#include "study/study_csv.h"
#include "study/suite_scaling.h"
#include "ui/messenger.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_text.h"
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
  // editingFinished comes on Enter and again when the box loses the focus, so unchanged text is
  // passed over.
  connect(target_, &QLineEdit::editingFinished, this, [this] {
    const QString spec = target_->text().trimmed();
    if (spec == shownTarget_) return;
    // Stored before the text is checked: a message box that takes the focus would fire this signal
    // again, and the same fault would be reported twice.
    shownTarget_ = spec;
    if (!spec.isEmpty()) {
      try {
        ParseTargetSpec(spec.toStdString());
      } catch (const Error& e) {
        Fail(QStringLiteral("Target spectrum: ") + QString::fromUtf8(e.what()));
      }
    }
    // Runs for an empty or faulty text too, since the curve of the previous target no longer
    // applies.
    Redraw(false);
  });
  fitRange_ = new QLineEdit(box);
  fitRange_->setObjectName(QStringLiteral("FitRange"));
  fitRange_->setPlaceholderText(QStringLiteral("the whole grid"));
  fitRange_->setToolTip(
      QStringLiteral("Scale to Target fits over the grid periods from TA to TB (TA:TB, s) or at "
                     "one period (T1); the 90 % to 110 % band is drawn over TA to TB"));
  form->addRow(QStringLiteral("Fit range (s):"), fitRange_);
  connect(fitRange_, &QLineEdit::editingFinished, this, [this] { Redraw(false); });
  suiteRule_ = new QComboBox(box);
  suiteRule_->setObjectName(QStringLiteral("SuiteRule"));
  // The order matters: ScaleToTarget takes index 1 as EC8 and anything else as ASCE.
  suiteRule_->addItems({QStringLiteral("ASCE 7-16"), QStringLiteral("EC8")});
  suiteRule_->setToolTip(
      QStringLiteral("The rule the suite factor holds the scaled suite's arithmetic mean to: "
                     "ASCE 7-16, at least 90 % of the target at every fit period; EC8, the "
                     "same over the range and a mean PGA of at least the target's zero-period "
                     "value"));
  form->addRow(QStringLiteral("Suite rule:"), suiteRule_);
}

// True only for a text that parses. The null test lets this be called before BuildTarget has made
// the box.
bool WorkbenchWindow::TargetEntered() const {
  const QString spec = target_ ? target_->text().trimmed() : QString();
  if (spec.isEmpty()) return false;
  try {
    ParseTargetSpec(spec.toStdString());
    return true;
  } catch (const Error&) {
    return false;  // said when it was entered
  }
}

// Gives the ends only for a "TA:TB" text, so "0.2:1.5" yields 0.2 and 1.5. A single period, an
// empty box and a text that cannot be read all yield no range, and the band then covers the whole
// grid. The rule passed to FitOfText has no bearing on the caller, as only the two ends are taken
// from the fit.
std::optional<std::pair<double, double>> WorkbenchWindow::FitRangeS() const {
  if (!fitRange_ || fitRange_->text().trimmed().isEmpty()) return std::nullopt;
  try {
    const TargetFit fit = FitOfText(fitRange_->text(), SuiteRule::Asce);
    if (fit.loS && fit.hiS) return std::pair{*fit.loS, *fit.hiS};
  } catch (const Error&) {
  }
  return std::nullopt;
}

// Builds the curve and the band in locals and appends them only at the end, so a target that fails
// to parse leaves both lists as they were.
void WorkbenchWindow::AddTargetCurve(const std::vector<double>& periods,
                                     std::vector<PlotCurve>& means,
                                     std::vector<PlotBand>& bands) const {
  const QString spec = target_ ? target_->text().trimmed() : QString();
  if (spec.isEmpty()) return;
  PlotCurve curve{QStringLiteral("Target (") + spec + QStringLiteral(")"), {}, {}};
  PlotBand band{QStringLiteral("90\u2013110 % of target"), {}, {}, {}};
  // The band where the suite is held to the target: the fit range when one
  // is chosen (grid periods within a part in 1e9 of its ends count as inside,
  // as in the fit), else the whole grid.
  const auto range = FitRangeS();
  try {
    const TargetSpectrum t = ParseTargetSpec(spec.toStdString());
    for (double T : periods) {
      double y = 0;
      // This inner try limits a failure to one period; without it a file target shorter than the
      // grid would not be drawn at all.
      try {
        y = t.PsaG(T);
      } catch (const Error&) {
        continue;  // a file target is drawn where it is defined
      }
      curve.x.push_back(T);
      curve.y.push_back(y);
      // The target's own point is already stored, so only the band is cut to the range. With TB =
      // 1.5 a period up to about 1.5000000015 still counts as inside, which keeps rounding in the
      // grid from dropping the end point.
      if (range && (T < range->first * (1 - 1e-9) || T > range->second * (1 + 1e-9))) continue;
      band.x.push_back(T);
      // A target of 0.8 g gives a band from 0.72 to 0.88 g.
      band.lo.push_back(0.9 * y);
      band.hi.push_back(1.1 * y);
    }
  } catch (const Error&) {
    return;  // said when it was entered
  }
  means.push_back(std::move(curve));
  bands.push_back(std::move(band));
}

// Fits the records to the target and puts the new scales into the records table; an empty
// scalesPath means no file. All the steps expected to throw come before the first change to the
// window, so a bad range, a failed fit or an unwritable file leaves the scales and the fit range
// as they were.
bool WorkbenchWindow::ScaleToTarget(const QString& range, const QString& scalesPath) {
  if (Running()) {
    Fail(QStringLiteral("Scale to Target: wait for the run to end (or cancel it)"));
    return false;
  }
  try {
    // Thrown here and caught below, so these refusals reach the user by the same path and with the
    // same prefix as the errors of the fit.
    if (SlidingChosen())
      throw Error(Error::Kind::Input,
                  "the sliding block has no spectrum to fit; choose a spectrum oscillator");
    const QString spec = target_->text().trimmed();
    if (spec.isEmpty())
      throw Error(Error::Kind::Input, "enter a target spectrum in the Target spectrum box");
    const TargetSpectrum target = ParseTargetSpec(spec.toStdString());
    const TargetFit fit =
        FitOfText(range, suiteRule_->currentIndex() == 1 ? SuiteRule::Ec8 : SuiteRule::Asce);
    // One snapshot serves the fit, the file and the message, so all three speak of the same
    // records.
    const Study study = CurrentStudy();
    const SuiteScaling scaling = ScaleSuite(study, target, fit);
    if (!scalesPath.isEmpty()) {
      // No spectra have been run for this, so the result handed to the comment block carries only
      // the record descriptions.
      StudyResult described;
      for (const StudyRecord& r : study.records)
        described.records.push_back(InspectRecord(r, study));
      std::string all = StudyCommentBlock(study, described) +
                        TargetCommentLines(target, &fit, &scaling) + ScalesCsv(study, scaling);
      all.pop_back();  // WriteLine adds the last line feed
      StagedCsvWriter w(scalesPath.toStdString());
      w.WriteLine(all);
      w.Commit();
    }
    fitRange_->setText(range.trimmed());
    // Remembered only when a file was written. AskScaleToTarget offers it as the next file name.
    if (!scalesPath.isEmpty()) scalesFile_ = scalesPath;
    QString told = QStringLiteral("Scaled to the target (suite factor %1):")
                       .arg(QText(FormatNumber(scaling.suiteFactor)));
    // The scales are taken to be in the order of the study's records: i picks the name in the
    // message and the row to set alike.
    for (std::size_t i = 0; i < scaling.records.size(); ++i) {
      const RecordScale& r = scaling.records[i];
      // Sets the scale, not the fit factor, which is only told in the message.
      SetScale(static_cast<int>(i), r.scale);
      told += QStringLiteral("\n%1: fit factor %2, scale %3, misfit (ln) %4%5")
                  .arg(QText(study.records[i].given), QText(FormatNumber(r.fitFactor)),
                       QText(FormatNumber(r.scale)), QText(FormatNumber(r.misfitLn)),
                       r.overCap ? QStringLiteral(" (above 10)") : QString());
    }
    if (messenger_)
      messenger_->Inform(this, told + QStringLiteral("\nRun to see the scaled curves."));
    return true;
  } catch (const Error& e) {
    Fail(QStringLiteral("Scale to Target: ") + QText(e.what()));
    return false;
  }
}

// Cancelling the first dialog ends the command. Cancelling the second returns an empty path, which
// ScaleToTarget takes as "do not save", so the records are scaled all the same.
void WorkbenchWindow::AskScaleToTarget() {
  bool ok = false;
  const QString range = QInputDialog::getText(
      this, QStringLiteral("Scale to Target"),
      QStringLiteral("Fit over the grid periods from TA to TB (TA:TB), or at one period T1 (s):"),
      QLineEdit::Normal,
      fitRange_->text().trimmed().isEmpty() ? QStringLiteral("0.2:1.5") : fitRange_->text(), &ok);
  if (!ok) return;
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Save the scales (Cancel: do not save)"),
      scalesFile_.isEmpty() ? QStringLiteral("scales.csv") : scalesFile_,
      QStringLiteral("CSV files (*.csv)"));
  ScaleToTarget(range, path);
}

}  // namespace osc::ui
