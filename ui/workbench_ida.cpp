// The workbench's incremental dynamic analysis: the Study selector, the IDA
// settings' boxes, the run on the study runner's thread, the view of its
// results, a run's histories and what leaves the window.
#include <qcustomplot.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSaveFile>
#include <QStackedWidget>
#include <algorithm>
#include <cmath>

#include "data/safe_file.h"
#include "engine/task_scheduler.h"
#include "model/envelope_check.h"
#include "model/error.h"
#include "model/number_text.h"
#include "spectra/oscillator_history.h"
#include "study/csv_writer.h"
#include "study/study_csv.h"
#include "ui/history_window.h"
#include "ui/ida_view.h"
#include "ui/study_runner.h"
#include "ui/window_logic.h"
#include "ui/workbench_sliding.h"
#include "ui/workbench_text.h"
#include "ui/workbench_window.h"

namespace osc::ui {

namespace {

// Runs an incremental dynamic analysis from the window's boxes, then shows, reopens and exports
// its results. The boxes are read as text into IdaSettings, parsed and checked into an IdaRun and
// started on runner_; RunIdaStudy returns at that point, and OnIdaFinished later takes the results
// and fills idaView_. idaRun_ keeps the setup, the unscaled records and the choices they came
// from, idaResults_ the traces, in the same record order, so one index serves them all.
// BuildIdaOptions has to run before the methods that read the boxes.
enum ImChoice { kSaOwn = 0, kSaAt = 1, kPga = 2 };

// The oscillator's own period is computed from the derived parameters and shown with 4 significant
// digits (0.51234 becomes 0.5123), while a chosen period is shown from the setup. PGA depends on
// neither period nor damping, so its caption names neither.
QString ImCaption(const IdaSetup& s) {
  const QString damping = NumText(s.im.dampingPct) + QStringLiteral(" %");
  const auto digits4 = [](double x) { return QString::number(x, 'g', 4); };
  switch (s.im.kind) {
    case IntensityMeasure::Kind::SaOwnPeriod:
      return QStringLiteral("Sa(T1 = %1 s, %2) (g)")
          .arg(digits4(InitialPeriod(s.derived)), damping);
    case IntensityMeasure::Kind::SaPeriod:
      return QStringLiteral("Sa(%1 s, %2) (g)").arg(NumText(s.im.periodS), damping);
    case IntensityMeasure::Kind::Pga: return QStringLiteral("PGA (g)");
  }
  return {};
}

}  // namespace

void WorkbenchWindow::BuildIdaOptions(QWidget* box, QFormLayout* form) {
  study_ = new QComboBox(box);
  study_->setObjectName(QStringLiteral("Study"));
  // IdaChosen and the handler below test for index 1, so IDA has to stay the second entry.
  study_->addItems({QStringLiteral("Response spectra"), QStringLiteral("IDA to collapse")});
  study_->setToolTip(
      QStringLiteral("IDA to collapse: each record scaled up until the nonlinear oscillator "
                     "collapses; the suite's collapse fragility"));
  form->insertRow(0, QStringLiteral("Study:"), study_);

  idaBox_ = new QGroupBox(QStringLiteral("IDA to collapse"), box);
  idaBox_->setObjectName(QStringLiteral("IdaBox"));
  auto* f = new QFormLayout(idaBox_);
  idaIm_ = new QComboBox(idaBox_);
  idaIm_->setObjectName(QStringLiteral("IdaIm"));
  // The entries stand in the order of ImChoice, whose values are compared with and set as the
  // index of this list.
  idaIm_->addItems({QStringLiteral("Sa(T1), the oscillator's own period"),
                    QStringLiteral("Sa at a period"), QStringLiteral("PGA")});
  f->addRow(QStringLiteral("IM:"), idaIm_);
  idaImPeriod_ = new QLineEdit(QStringLiteral("1"), idaBox_);
  idaImPeriod_->setObjectName(QStringLiteral("IdaImPeriod"));
  f->addRow(QStringLiteral("IM period (s):"), idaImPeriod_);
  const IdaSettings defaults;
  // Each row ties a text member of IdaSettings to its box. The pairs end up in idaBoxes_, which
  // CurrentIdaSettings and ApplyIdaSettings loop over, so a further text setting needs a row here
  // and no change there. The IM and its period are left out because the two share the one string
  // im.
  const struct {
    QString IdaSettings::*text;
    const char* name;
    const char* label;
    const char* tip;
  } boxes[] = {
      {&IdaSettings::imDamping, "IdaImDamping", "IM damping (%):", "Damping of Sa, % of critical"},
      {&IdaSettings::runs, "IdaRuns", "Runs:", "At most this many runs per record (at least 3)"},
      {&IdaSettings::imStart, "IdaImStart", "IM start (g):", "IM of each record's first run"},
      {&IdaSettings::imStep, "IdaImStep",
       "IM step (g):", "First step of the hunt; each further step is 0.05 g longer"},
      {&IdaSettings::tolerance, "IdaTolerance",
       "Tolerance:", "Bisect until the bracket is within this fraction of the collapsing IM"},
      {&IdaSettings::imMax, "IdaImMax",
       "IM max (g):", "Highest IM run; empty: 100 x each record's IM"},
      {&IdaSettings::muCap, "IdaMuCap",
       "Mu cap:", "A ductility demand above this (> 1) also counts as collapse; empty: none"},
      {&IdaSettings::designIm, "IdaDesignIm",
       "Design IM (g):", "The collapse margin median / design IM; empty: none"},
  };
  for (const auto& b : boxes) {
    auto* edit = new QLineEdit(defaults.*(b.text), idaBox_);
    edit->setObjectName(QString::fromLatin1(b.name));
    edit->setToolTip(QString::fromUtf8(b.tip));
    // A setting whose default is empty may be left blank; the placeholder shows that the blank is
    // meant.
    if (defaults.*(b.text) == QString()) edit->setPlaceholderText(QStringLiteral("none"));
    f->addRow(QString::fromUtf8(b.label), edit);
    idaBoxes_.emplace_back(b.text, edit);
    lockedWhileRunning_.push_back(edit);
  }
  // Row 2 counts the study row inserted at 0 above, so the form must already hold the oscillator's
  // row when this method is called.
  form->insertRow(2, idaBox_);  // below the study and the oscillator
  lockedWhileRunning_.insert(lockedWhileRunning_.end(), {study_, idaIm_, idaImPeriod_});
  // Connected after the entries are added: the first entry moves the index from -1 to 0, which
  // would otherwise call ShowStudyKind in the middle of the build.
  connect(idaIm_, &QComboBox::currentIndexChanged, this, [this] { ShowStudyKind(); });
  // While filling_ is set the index is being changed by code, and the oscillator kind is then left
  // alone.
  connect(study_, &QComboBox::currentIndexChanged, this, [this](int k) {
    // IDA runs the nonlinear oscillator: chosen for the user, who may still
    // pick another and be told why it cannot be run.
    if (k == 1 && !filling_) kind_->setCurrentIndex(static_cast<int>(OscillatorKind::Nonlinear));
    ShowStudyKind();
  });
}

// False until BuildIdaOptions has made the selector, so it can be asked while the window is still
// being built.
bool WorkbenchWindow::IdaChosen() const { return study_ && study_->currentIndex() == 1; }

void WorkbenchWindow::ShowStudyKind() {
  if (!study_ || !views_) return;
  const bool ida = IdaChosen();
  idaBox_->setVisible(ida);
  // The sliding page needs results as well as the sliding choice. For the spectra the plot's
  // parent is shown, since a stack can switch only to a widget that is itself one of its pages.
  if (ida) views_->setCurrentWidget(idaView_);
  else if (slidingView_ && sliding_ && SlidingChosen()) views_->setCurrentWidget(slidingView_);
  else views_->setCurrentWidget(plot_->parentWidget());
  // The page above follows the selector during a run too, but enabling waits until the run is
  // over, or it would undo the locks on the boxes.
  if (Running()) return;
  if (ida) {
    // CurrentIdaSettings reads none of these, so they are greyed out to show that they have no
    // effect. Disabling the parent of tMin_ disables what lies inside it in one go.
    for (QWidget* w : {static_cast<QWidget*>(dampings_), static_cast<QWidget*>(gridMode_),
                       tMin_->parentWidget(), static_cast<QWidget*>(periodList_),
                       static_cast<QWidget*>(ductility_), static_cast<QWidget*>(rotd_),
                       static_cast<QWidget*>(scanStep_), static_cast<QWidget*>(acceptNonmonotonic_),
                       static_cast<QWidget*>(keepLoopShape_), static_cast<QWidget*>(target_)})
      w->setEnabled(false);
  } else {
    // The sliding block has no damping or periods (the options' own rule).
    dampings_->setEnabled(!SlidingChosen());
    gridMode_->setEnabled(!SlidingChosen());
    tMin_->parentWidget()->setEnabled(true);
    target_->setEnabled(true);
  }
  // The period counts for "Sa at a period" alone. Below, the damping is switched off for PGA,
  // which is a peak of the ground motion and not of a damped oscillator.
  idaImPeriod_->setEnabled(idaIm_->currentIndex() == kSaAt);
  for (const auto& [text, edit] : idaBoxes_)
    if (text == &IdaSettings::imDamping) edit->setEnabled(idaIm_->currentIndex() != kPga);
}

// The IM becomes "sa", "pga", or "sa:" followed by the period: a period box holding " 0.5 " gives
// "sa:0.5". The texts are trimmed but not checked; that is left to ParseIdaSettings.
IdaSettings WorkbenchWindow::CurrentIdaSettings() const {
  IdaSettings s;
  switch (idaIm_->currentIndex()) {
    case kSaAt: s.im = QStringLiteral("sa:") + idaImPeriod_->text().trimmed(); break;
    case kPga: s.im = QStringLiteral("pga"); break;
    default: s.im = QStringLiteral("sa");
  }
  for (const auto& [text, edit] : idaBoxes_) s.*text = edit->text().trimmed();
  return s;
}

// The reverse of CurrentIdaSettings: "sa:0.5" selects the period entry and puts 0.5 in its box. A
// text that is neither of that form nor "pga" selects Sa(T1), and the period box then keeps what
// it had.
void WorkbenchWindow::ApplyIdaSettings(const IdaSettings& s) {
  const QString im = s.im.trimmed();
  if (im.startsWith(QLatin1String("sa:"))) {
    idaIm_->setCurrentIndex(kSaAt);
    idaImPeriod_->setText(im.mid(3));
  } else {
    idaIm_->setCurrentIndex(im == QLatin1String("pga") ? kPga : kSaOwn);
  }
  for (const auto& [text, edit] : idaBoxes_) edit->setText(s.*text);
}

// Returns true once the run has started, not when it is done. The run is put together in a local
// first, so that a bad entry or an unreadable record leaves the last results and the view in
// place.
bool WorkbenchWindow::RunIdaStudy() {
  IdaRun run;
  try {
    if (records_.empty())
      throw Error(Error::Kind::Input, "no record: add a catalogue record or a record file");
    const auto kind = static_cast<OscillatorKind>(kind_->currentIndex());
    if (kind != OscillatorKind::Nonlinear)
      throw Error(Error::Kind::Input,
                  std::string("Oscillator: a ") + OscillatorKindName(kind) +
                      " oscillator has no post-peak strength loss and never collapses; "
                      "incremental dynamic analysis runs the nonlinear oscillator");
    const IdaChoice c = ParseIdaSettings(CurrentIdaSettings(), BoxName);
    try {
      run.setup = MakeIdaSetup(c, params_());
    } catch (const Error& e) {
      // The rule names the program's option; here it is a box.
      std::string m = e.what();
      const std::string option = "give --mu-cap";
      // A message without the phrase passes unchanged, and the error keeps its kind either way.
      if (const auto at = m.find(option); at != std::string::npos)
        m.replace(at, option.size(), "enter a Mu cap (--mu-cap)");
      throw Error(e.kind(), m);
    }
    run.setup.threads = HardwareThreads();
    run.designIm = c.designIm;
    Study where;
    where.workDir = workDir_;
    where.recordDirs = RecordFolders();
    for (const StudyRecord& r : records_) {
      StudyRecord asFiled = r;
      asFiled.scale = 1.0;  // the record's scale multiplies its IM
      const std::filesystem::path path = StudyRecordPath(r, where);
      IdaRecord rec;
      rec.raw = ReadScaledRecord(asFiled, path, nullptr);
      rec.name = ShownPath(path);
      // The record was read at scale 1 and its scale travels here instead; applied in both places
      // it would count twice.
      rec.suiteScale = r.scale;
      run.records.push_back(std::move(rec));
      // The choice is kept with its own scale, for labels and titles. It is added in step with
      // records, so index i is the same record in both.
      run.given.push_back(r);
    }
  } catch (const Error& e) {
    Fail(QStringLiteral("Run: ") + QText(e.what()));
    return false;
  }
  // The spectra's study and result are dropped as well, so that an earlier study is not drawn or
  // exported as if it belonged to this run.
  idaResults_.reset();
  shown_.reset();
  final_.reset();
  if (history_) history_->close();
  // Stored before the start, because OnIdaFinished reads the setup and the record choices from it.
  idaRun_ = run;
  idaView_->ShowEmpty(QStringLiteral("Running: the curves are drawn when every record is traced."));
  progress_->setValue(0);
  remaining_->setText(QStringLiteral("starting"));
  remaining_->setToolTip(QString());
  runner_->StartIda(run.setup, run.records);
  SetRunning(true);
  return true;
}

void WorkbenchWindow::OnIdaFinished(std::shared_ptr<const std::vector<IdaRecordResult>> results) {
  idaResults_ = std::move(results);
  autoExport_.clear();  // a setup's "exportCsv" is the spectra's CSV
  progress_->setValue(1000);
  int collapsed = 0, censored = 0, failed = 0;
  for (const IdaRecordResult& r : *idaResults_) {
    // A comparison adds 1 or 0, so the three counters sort the traces by the way they ended.
    collapsed += r.trace.end == TraceEnd::Collapsed;
    censored += r.trace.end == TraceEnd::Censored;
    failed += r.trace.end == TraceEnd::Failed;
  }
  QString status = QStringLiteral(
                       "done: %1 collapsed, %2 without collapse up to the highest IM, "
                       "%3 failed")
                       .arg(collapsed)
                       .arg(censored)
                       .arg(failed);
  const std::string warning = EnvelopeWarning(idaRun_->setup.derived);
  if (!warning.empty()) status += QStringLiteral("; warning: ") + QText(warning);
  remaining_->setText(status);
  remaining_->setToolTip(status);
  IdaShown shown;
  for (const StudyRecord& r : idaRun_->given) {
    shown.names.push_back(r.given);
    // A catalogue record is labelled with its given name, a file with its name alone: "runs/a.txt"
    // at scale 1.5 becomes "a.txt x1.5".
    QString label = r.catalogue ? QText(r.given) : QFileInfo(QText(r.given)).fileName();
    if (r.scale != 1) label += QStringLiteral(" x") + NumText(r.scale);
    shown.labels.push_back(label);
  }
  shown.results = *idaResults_;
  shown.imCaption = ImCaption(idaRun_->setup);
  const ParamSet& p = idaRun_->setup.derived;
  // The collapse limit is in millimetres and the yield displacement in metres, hence the factor
  // 1000. A limit of 60 mm with a yield displacement of 0.01 m gives 60 / 10 = 6, the ductility at
  // collapse.
  shown.collapseMu = idaRun_->setup.rule.limitMm / (p.YieldDisp * 1000);
  shown.designIm = idaRun_->designIm;
  idaView_->Show(shown);
  SetRunning(false);
  // Emitted last, with the view filled and the window idle again, so that a receiver finds the
  // finished state.
  emit runEnded(true);
}

// Computes the histories of one run anew from the kept record and setup, with the scale that
// brings the record to the run's IM. Indexes that match no record or run, or a call before there
// are results, return null without a message.
HistoryWindow* WorkbenchWindow::OpenIdaRun(int record, int run) {
  if (!idaRun_ || !idaResults_ || record < 0 || record >= static_cast<int>(idaResults_->size()))
    return nullptr;
  const IdaRecordResult& res = (*idaResults_)[record];
  if (run < 0 || run >= static_cast<int>(res.trace.runs.size())) return nullptr;
  const TraceRun& r = res.trace.runs[run];
  const double scale = res.ScaleOf(r.im);
  // A copy, because the scaling and cutting below must not change the kept record: the next call
  // would start from the changed one.
  RawRecord raw = idaRun_->records[record].raw;
  for (double& a : raw.acc) a *= scale;
  if (r.outcome.collapsed) {
    // The run stopped at its collapse: so do its histories.
    const double end = r.outcome.collapseTimeS * (1 + 1e-12);
    std::size_t n = 0;
    while (n < raw.time.size() && raw.time[n] <= end) ++n;
    // Two samples are kept even when the collapse comes before the second one, so that there is
    // still a time step to run. The accelerations are cut to the same length to stay paired with
    // the times.
    raw.time.resize(std::max<std::size_t>(n, 2));
    raw.acc.resize(raw.time.size());
  }
  try {
    OscillatorHistory h = RunDerivedHistory(raw, idaRun_->setup.derived);
    h.title =
        idaRun_->given[record].given + ", run " + std::to_string(run + 1) + ": IM " +
        FormatShortest(r.im) + " g, scale " + FormatShortest(scale) +
        (r.outcome.collapsed ? ", collapsed at t = " + FormatNumber(r.outcome.collapseTimeS) + " s"
                             : std::string());
    return ShowHistory(h);
  } catch (const Error& e) {
    Fail(QStringLiteral("The oscillator of this run: ") + QText(e.what()));
    return nullptr;
  }
}

// Boxes that cannot be parsed make this throw an Error, which the caller has to catch, as the menu
// command does.
QString WorkbenchWindow::CommandLine() const {
  if (!IdaChosen()) return QText(StudyCommandLine(CurrentStudy()));
  const IdaChoice c = ParseIdaSettings(CurrentIdaSettings(), BoxName);
  return QText(IdaCommandLine(records_, c, params_()));
}

void WorkbenchWindow::CopyIda() {
  auto* data = new QMimeData;
  // The first test takes a page that is itself a plot. The page at index 1 may only contain one,
  // so its plot is asked for by name. On another page the clipboard gets the text without an
  // image.
  if (auto* plot = qobject_cast<QCustomPlot*>(idaView_->currentWidget()))
    data->setImageData(plot->toPixmap().toImage());
  else if (idaView_->currentIndex() == 1)
    data->setImageData(idaView_->FragilityPlot()->toPixmap().toImage());
  data->setText(idaView_->CapacitiesText());
  QApplication::clipboard()->setMimeData(data);
}

bool WorkbenchWindow::ExportIdaImage(const QString& path) {
  // The fragility plot is exported while its page is in front, and the curves from any other page.
  QCustomPlot* plot =
      idaView_->currentIndex() == 1 ? idaView_->FragilityPlot() : idaView_->CurvesPlot();
  QSaveFile f(path);  // written under a staging name, renamed on commit
  const bool png = path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
  // Tested before the file is opened, so that a refused name leaves nothing on disk.
  if (!png) {
    Fail(QStringLiteral("Export Plot Image: %1: the IDA plots are exported as .png").arg(path));
    return false;
  }
  // The chain stops at the first failure, so commit() is reached only after the whole image was
  // written. Without a commit QSaveFile discards its staging file, and a file already at the path
  // stays as it was.
  if (!f.open(QIODevice::WriteOnly) || !plot->toPixmap().save(&f, "PNG") || !f.commit()) {
    Fail(QStringLiteral("Export Plot Image: %1: cannot be written: %2").arg(path, f.errorString()));
    return false;
  }
  return true;
}

}  // namespace osc::ui
