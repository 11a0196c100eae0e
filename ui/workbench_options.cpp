// The workbench's options (oscillator, damping ratios, periods, ductility
// targets and the search's scan step, acceptance and loop shape, Run and
// Cancel) and the study and setup they make.
#include "ui/workbench_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include "model/error.h"
#include "spectra/inelastic_spectrum.h"  // ScanStepFactor
#include "spectra/period_grid.h"
#include "ui/window_logic.h"

namespace osc::ui {

// Makes the option boxes and wires them so that boxes without meaning for the chosen oscillator or
// grid are disabled. The texts are not checked here; that happens in StudyOf when a study is made.
// `panel` must already have a layout, because the finished group box is added to it at the end.
void WorkbenchWindow::BuildOptions(QWidget* panel) {
  auto* box = new QGroupBox(QStringLiteral("Options"), panel);
  auto* form = new QFormLayout(box);
  kind_ = new QComboBox(box);
  kind_->setObjectName(QStringLiteral("Oscillator"));
  // The order of these entries is fixed: CurrentSetup casts the index to OscillatorKind, and the
  // enabling code below takes 0 for elastic and 2 for nonlinear.
  kind_->addItems({QStringLiteral("Elastic (exact linear elastic)"),
                   QStringLiteral("Linear (the main window's oscillator)"),
                   QStringLiteral("Nonlinear (the main window's parameters)")});
  form->addRow(QStringLiteral("Oscillator:"), kind_);
  dampings_ = new QLineEdit(QStringLiteral("5"), box);
  dampings_->setObjectName(QStringLiteral("Dampings"));
  dampings_->setToolTip(QStringLiteral("Damping ratios in % of critical, a comma list: 2,5,10"));
  form->addRow(QStringLiteral("Damping ratios (%):"), dampings_);
  gridMode_ = new QComboBox(box);
  gridMode_->setObjectName(QStringLiteral("GridMode"));
  // The positions matter here too: GridText, SetGridText and the enabling code below use 0 for LO,
  // 1 for HI, 2 for Range and 3 for List.
  gridMode_->addItems({QStringLiteral("LO: 0.1 to 2 s, 20 periods"),
                       QStringLiteral("HI: 0.05 to 5 s, 100 periods"), QStringLiteral("Range"),
                       QStringLiteral("List")});
  form->addRow(QStringLiteral("Periods:"), gridMode_);
  auto* range = new QWidget(box);
  auto* rl = new QHBoxLayout(range);
  rl->setContentsMargins(0, 0, 0, 0);
  tMin_ = new QLineEdit(QStringLiteral("0.05"), range);
  tMin_->setObjectName(QStringLiteral("TMin"));
  tMax_ = new QLineEdit(QStringLiteral("4"), range);
  tMax_->setObjectName(QStringLiteral("TMax"));
  count_ = new QSpinBox(range);
  count_->setObjectName(QStringLiteral("Count"));
  count_->setRange(2, static_cast<int>(kMaxGridPeriods));
  count_->setValue(60);
  logSpacing_ = new QCheckBox(QStringLiteral("log"), range);
  logSpacing_->setObjectName(QStringLiteral("LogSpacing"));
  logSpacing_->setChecked(true);
  rl->addWidget(tMin_);
  rl->addWidget(new QLabel(QStringLiteral("to"), range));
  rl->addWidget(tMax_);
  rl->addWidget(new QLabel(QStringLiteral("s,"), range));
  rl->addWidget(count_);
  rl->addWidget(logSpacing_);
  form->addRow(QStringLiteral("Range:"), range);
  periodList_ = new QLineEdit(QStringLiteral("0.2,0.5,1,2"), box);
  periodList_->setObjectName(QStringLiteral("PeriodList"));
  form->addRow(QStringLiteral("List (s):"), periodList_);
  ductility_ = new QLineEdit(box);
  ductility_->setObjectName(QStringLiteral("Ductility"));
  ductility_->setToolTip(
      QStringLiteral("Ductility targets > 1 for constant-ductility spectra "
                     "(nonlinear only), a comma list: 2,4,6"));
  form->addRow(QStringLiteral("Ductility targets:"), ductility_);
  rotd_ = new QLineEdit(box);
  rotd_->setObjectName(QStringLiteral("Rotd"));
  rotd_->setToolTip(
      QStringLiteral("RotD percentiles 0 to 100 of two-component records (elastic only; every "
                     "record needs its second component), a comma list: 50,100"));
  form->addRow(QStringLiteral("RotD percentiles:"), rotd_);
  scanStep_ = new QDoubleSpinBox(box);
  scanStep_->setObjectName(QStringLiteral("ScanStep"));
  scanStep_->setRange(0.5, 50);
  scanStep_->setDecimals(2);
  scanStep_->setSingleStep(0.5);
  scanStep_->setValue(5);
  scanStep_->setSuffix(QStringLiteral(" %"));
  scanStep_->setToolTip(
      QStringLiteral("Constant ductility: the strength steps of the scan that brackets each "
                     "target; a finer step can find a narrow stronger interval"));
  form->addRow(QStringLiteral("Scan step:"), scanStep_);
  acceptNonmonotonic_ = new QCheckBox(QStringLiteral("Count non-monotonic rows as converged"), box);
  acceptNonmonotonic_->setObjectName(QStringLiteral("AcceptNonmonotonic"));
  acceptNonmonotonic_->setToolTip(
      QStringLiteral("Constant ductility: rows whose scan saw the demand fall and rise again "
                     "(status converged-nonmonotonic) count as converged"));
  form->addRow(acceptNonmonotonic_);
  keepLoopShape_ = new QCheckBox(QStringLiteral("Keep the entered loop shape (Kappa)"), box);
  keepLoopShape_->setObjectName(QStringLiteral("KeepLoopShape"));
  keepLoopShape_->setToolTip(
      QStringLiteral("Constant ductility: the entered system's Kappa for every strength "
                     "factor, instead of Kappa derived from each scaled Peak Resistance"));
  form->addRow(keepLoopShape_);
  BuildSlidingOptions(box, form);
  BuildTarget(box, form);
  BuildIdaOptions(box, form);

  auto* runRow = new QHBoxLayout;
  runButton_ = new QPushButton(QStringLiteral("Run"), box);
  runButton_->setObjectName(QStringLiteral("Run"));
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), box);
  cancelButton_->setObjectName(QStringLiteral("Cancel"));
  runRow->addWidget(runButton_);
  runRow->addWidget(cancelButton_);
  form->addRow(runRow);
  progress_ = new QProgressBar(box);
  progress_->setObjectName(QStringLiteral("Progress"));
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  form->addRow(progress_);
  remaining_ = new QLabel(box);
  remaining_->setObjectName(QStringLiteral("Remaining"));
  remaining_->setWordWrap(true);  // a long warning wraps instead of widening the window
  form->addRow(remaining_);
  panel->layout()->addWidget(box);

  // Sets every dependent box from the two combo boxes as they are now, not from what changed, so
  // it can be called at any time. It uses yieldCoefficients_ and oneWay_, so those boxes must
  // exist before its first call. Disabled boxes keep their contents, which come back into use when
  // the choice returns.
  const auto modes = [this] {
    const int m = gridMode_->currentIndex();
    // The rigid block has no periods or damping; the others no k_y.
    const bool sliding = SlidingChosen();
    dampings_->setEnabled(!sliding);
    gridMode_->setEnabled(!sliding);
    yieldCoefficients_->setEnabled(sliding);
    oneWay_->setEnabled(sliding);
    // The casts give the list one element type; without them the mixed widget classes would not
    // deduce to a common one.
    for (QWidget* w : {static_cast<QWidget*>(tMin_), static_cast<QWidget*>(tMax_),
                       static_cast<QWidget*>(count_), static_cast<QWidget*>(logSpacing_)})
      w->setEnabled(m == 2 && !sliding);
    periodList_->setEnabled(m == 3 && !sliding);
    for (QWidget* w :
         {static_cast<QWidget*>(ductility_), static_cast<QWidget*>(scanStep_),
          static_cast<QWidget*>(acceptNonmonotonic_), static_cast<QWidget*>(keepLoopShape_)})
      w->setEnabled(kind_->currentIndex() == 2);
    rotd_->setEnabled(kind_->currentIndex() == 0);
  };
  // Each connection stores its own copy of the lambda. It captures nothing but `this`, so it stays
  // usable after this method has returned.
  connect(gridMode_, &QComboBox::currentIndexChanged, this, modes);
  connect(kind_, &QComboBox::currentIndexChanged, this, modes);
  // The signals fire on a change of index only, so the starting state has to be set by hand.
  modes();
  connect(runButton_, &QPushButton::clicked, this, [this] { Run(); });
  connect(cancelButton_, &QPushButton::clicked, this, &WorkbenchWindow::Cancel);
  // The range container stands here for the four boxes in it: Qt disables children with their
  // parent, and on enabling the parent again leaves alone those that were disabled on their own.
  lockedWhileRunning_.insert(lockedWhileRunning_.end(),
                             {kind_, dampings_, gridMode_, range, periodList_, ductility_, rotd_,
                              scanStep_, acceptNonmonotonic_, keepLoopShape_});
}

// Writes the period choice in the grid notation that ParsePeriodGrid reads. With the starting
// values, Range gives "0.05:4:60:log"; without the tick the last part is left out and the text is
// "0.05:4:60". The entries are not checked here.
QString WorkbenchWindow::GridText() const {
  switch (gridMode_->currentIndex()) {
    case 0: return QStringLiteral("lo");
    case 1: return QStringLiteral("hi");
    case 2:
      return tMin_->text().trimmed() + QLatin1Char(':') + tMax_->text().trimmed() +
             QLatin1Char(':') + QString::number(count_->value()) +
             (logSpacing_->isChecked() ? QStringLiteral(":log") : QString());
    default: return periodList_->text().trimmed();
  }
}

// The reverse of GridText. "lo" and "hi" are matched exactly, a colon marks a range, and whatever
// is left is taken as a list, so an unknown word lands in the list box instead of being refused
// here.
void WorkbenchWindow::SetGridText(const QString& text) {
  const QString t = text.trimmed();
  if (t == QLatin1String("lo")) {
    gridMode_->setCurrentIndex(0);
  } else if (t == QLatin1String("hi")) {
    gridMode_->setCurrentIndex(1);
  } else if (t.contains(QLatin1Char(':'))) {
    const QStringList parts = t.split(QLatin1Char(':'));
    gridMode_->setCurrentIndex(2);
    // QStringList::value gives an empty text for a part that is not there. "0.1:2:20" therefore
    // sets 0.1, 2 and 20 and clears the log tick.
    tMin_->setText(parts.value(0));
    tMax_->setText(parts.value(1));
    // A count that is no number becomes 0, which the spin box raises to its minimum of 2.
    count_->setValue(parts.value(2).toInt());
    logSpacing_->setChecked(parts.value(3) == QLatin1String("log"));
  } else {
    gridMode_->setCurrentIndex(3);
    periodList_->setText(t);
  }
}

// Hands over params_ uncalled, so StudyOf decides whether the main window's parameters are needed.
Study WorkbenchWindow::CurrentStudy() const { return StudyOf(CurrentSetup(), params_); }

// Builds a checked study from a setup, which may come from the boxes or from elsewhere. The lists
// are parsed here, and the first fault leaves as an exception, so a caller gets a complete study
// or none. `setup` is not changed: second components are cleared in the study's own copy of the
// records.
Study WorkbenchWindow::StudyOf(const WorkbenchSetup& setup,
                               const std::function<ParamSet()>& params) const {
  Study s;
  s.records = setup.records;
  if (s.records.empty())
    throw Error(Error::Kind::Input, "no record: add a catalogue record or a record file");
  // The sliding block leaves early with its own short set of fields; kind, damping ratios and
  // parameters keep the defaults of Study. The result of YieldCoefficientsOf is dropped, since the
  // call serves as a check.
  if (setup.sliding) {
    // The block's records alone (their first components), on the program's
    // default grid; the k_y list is checked with them.
    YieldCoefficientsOf(setup.yieldCoefficients);
    for (StudyRecord& r : s.records) r.component2.clear();
    s.gridText = "lo";
    s.periods = ParsePeriodGrid(s.gridText);
    s.workDir = workDir_;
    s.recordDirs = RecordFolders();
    s.threads = 0;
    CheckStudy(s);
    return s;
  }
  s.kind = setup.kind;
  s.dampingsPct = ParseNumberList(setup.dampings.toStdString(), "Damping ratios");
  s.gridText = setup.periods.trimmed().toStdString();
  s.periods = ParsePeriodGrid(s.gridText);
  // A ductility text left over from a nonlinear study is ignored for other oscillators. Without
  // targets the scan step, the acceptance and the loop shape are not passed on either, since they
  // belong to the search for those targets.
  if (s.kind == OscillatorKind::Nonlinear && !setup.ductility.trimmed().isEmpty()) {
    s.ductilityTargets = ParseNumberList(setup.ductility.toStdString(), "Ductility targets");
    // The factor and the percentage are both stored and must come from the same entry, so change
    // the two lines together.
    s.ductilityRules.scanStep = ScanStepFactor(setup.scanStepPct);
    s.ductilityRules.scanStepPct = setup.scanStepPct;
    s.ductilityRules.acceptNonmonotonic = setup.acceptNonmonotonic;
    s.keepLoopShape = setup.keepLoopShape;
  }
  // RotD percentiles count for the elastic oscillator alone; a text left in the box under another
  // kind has no effect.
  if (s.kind == OscillatorKind::Elastic && !setup.rotd.trimmed().isEmpty()) {
    s.rotdPercentiles = ParseNumberList(setup.rotd.toStdString(), "RotD percentiles");
  }
  // Second components serve RotD only: other spectra are of the whole first
  // components.
  if (s.rotdPercentiles.empty())
    for (StudyRecord& r : s.records) r.component2.clear();
  // The parameters are fetched for the linear and nonlinear oscillators only, so an elastic study
  // does not depend on what the main window holds.
  if (s.kind != OscillatorKind::Elastic) s.params = params();
  s.workDir = workDir_;
  s.recordDirs = RecordFolders();
  s.threads = 0;
  // Runs last because it judges the study as a whole, after the records, grid, targets and folders
  // are in place.
  CheckStudy(s);
  return s;
}

// Takes the boxes as they stand, disabled ones included, and leaves the lists unparsed. A setup
// can therefore hold entries that do not apply to the chosen oscillator, or faulty ones; StudyOf
// sorts that out.
WorkbenchSetup WorkbenchWindow::CurrentSetup() const {
  WorkbenchSetup s;
  s.records = records_;
  s.sliding = SlidingChosen();
  // The sliding entry is not cast to a kind: `sliding` carries that choice and the kind is filled
  // with Elastic. ApplySetup tests `sliding` first for the same reason.
  s.kind = s.sliding ? OscillatorKind::Elastic : static_cast<OscillatorKind>(kind_->currentIndex());
  s.yieldCoefficients = yieldCoefficients_->text();
  s.oneWay = oneWay_->isChecked();
  s.target = target_->text().trimmed();
  s.fitRange = fitRange_->text().trimmed();
  s.suiteRule = suiteRule_->currentIndex() == 1 ? SuiteRule::Ec8 : SuiteRule::Asce;
  s.scalesFile = scalesFile_;
  s.dampings = dampings_->text();
  s.periods = GridText();
  s.ductility = ductility_->text();
  s.rotd = rotd_->text();
  s.scanStepPct = scanStep_->value();
  s.acceptNonmonotonic = acceptNonmonotonic_->isChecked();
  s.keepLoopShape = keepLoopShape_->isChecked();
  s.ida = IdaChosen();
  s.idaSettings = CurrentIdaSettings();
  return s;
}

// The counterpart of CurrentSetup: a field added to one needs its line in the other. The present
// records are removed first, so the setup replaces the list instead of adding to it.
void WorkbenchWindow::ApplySetup(const WorkbenchSetup& s) {
  while (RecordCount() > 0) RemoveRecord(0);
  for (const StudyRecord& r : s.records) AddRecord(r);
  study_->setCurrentIndex(s.ida ? 1 : 0);
  // A change of index here also runs the enabling code of BuildOptions. Boxes filled afterwards
  // may be disabled by then, which does not matter, as setting a value from code works on a
  // disabled box.
  kind_->setCurrentIndex(s.sliding ? kSlidingIndex : static_cast<int>(s.kind));
  ApplyIdaSettings(s.idaSettings);
  yieldCoefficients_->setText(s.yieldCoefficients);
  oneWay_->setChecked(s.oneWay);
  target_->setText(s.target);
  shownTarget_ = s.target;  // checked when the setup was read
  fitRange_->setText(s.fitRange);
  suiteRule_->setCurrentIndex(s.suiteRule == SuiteRule::Ec8 ? 1 : 0);
  scalesFile_ = s.scalesFile;
  dampings_->setText(s.dampings);
  // Sets the boxes of the grid's own mode only: after "lo" the range and list boxes still show
  // what they held before.
  SetGridText(s.periods);
  ductility_->setText(s.ductility);
  rotd_->setText(s.rotd);
  scanStep_->setValue(s.scanStepPct);
  acceptNonmonotonic_->setChecked(s.acceptNonmonotonic);
  keepLoopShape_->setChecked(s.keepLoopShape);
}

}  // namespace osc::ui
