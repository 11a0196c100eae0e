#include "ui/workbench_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "data/record.h"
#include "model/error.h"
#include "model/number_text.h"
#include "spectra/period_grid.h"
#include "study/quantities.h"
#include "study/study_csv.h"
#include "study/study_task.h"
#include "study/suite_stats.h"
#include "ui/history_window.h"
#include "ui/messenger.h"
#include "ui/study_runner.h"
#include "ui/window_logic.h"
#include "ui/workbench_plot.h"

namespace osc::ui {

namespace {

QString Num(double x) { return QString::fromStdString(FormatNumber(x)); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

WorkbenchWindow::WorkbenchWindow(std::function<ParamSet()> params, Messenger* messenger,
                                 QWidget* parent)
    : QMainWindow(parent, Qt::Window), params_(std::move(params)), messenger_(messenger) {
  setObjectName(QStringLiteral("Workbench"));
  setWindowTitle(QStringLiteral("Spectra Workbench - OSCILAB"));
  runner_ = new StudyRunner(this);
  redraw_ = new QTimer(this);
  redraw_->setSingleShot(true);
  redraw_->setInterval(80);  // curves fill in without a replot per period
  connect(redraw_, &QTimer::timeout, this, [this] { Redraw(Running()); });

  auto* split = new QSplitter(Qt::Horizontal, this);
  auto* left = new QWidget(split);
  auto* leftLayout = new QVBoxLayout(left);
  BuildRecords(left);
  BuildOptions(left);
  leftLayout->addStretch(1);

  auto* right = new QWidget(split);
  auto* rightLayout = new QVBoxLayout(right);
  auto* controls = new QHBoxLayout;
  quantity_ = new QComboBox(right);
  quantity_->setObjectName(QStringLiteral("Quantity"));
  logX_ = new QCheckBox(QStringLiteral("Log period axis"), right);
  logX_->setObjectName(QStringLiteral("LogX"));
  logY_ = new QCheckBox(QStringLiteral("Log value axis"), right);
  logY_->setObjectName(QStringLiteral("LogY"));
  controls->addWidget(new QLabel(QStringLiteral("Plot:"), right));
  controls->addWidget(quantity_);
  controls->addWidget(logX_);
  controls->addWidget(logY_);
  controls->addStretch(1);
  rightLayout->addLayout(controls);
  plot_ = new WorkbenchPlot(right);
  rightLayout->addWidget(plot_, 1);
  auto* hint =
      new QLabel(QStringLiteral("Wheel: zoom. Drag: pan. Double-click a point: its oscillator; "
                                "elsewhere: whole plot."),
                 right);
  hint->setEnabled(false);
  rightLayout->addWidget(hint);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  setCentralWidget(split);

  connect(quantity_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) Redraw(true);
  });
  const auto axes = [this] {
    plot_->SetLogAxes(logX_->isChecked(), logY_->isChecked());
    Redraw(true);
  };
  connect(logX_, &QCheckBox::toggled, this, axes);
  connect(logY_, &QCheckBox::toggled, this, axes);
  connect(plot_, &WorkbenchPlot::pointActivated, this,
          [this](int curve, double x) { OpenOscillator(curve, x); });
  connect(runner_, &StudyRunner::periodDone, this, &WorkbenchWindow::OnPeriod);
  connect(runner_, &StudyRunner::finished, this, &WorkbenchWindow::OnFinished);
  connect(runner_, &StudyRunner::failed, this, &WorkbenchWindow::OnFailed);
  connect(runner_, &StudyRunner::progress, this, [this](double f, double remaining) {
    progress_->setValue(static_cast<int>(std::lround(f * 1000)));
    remaining_->setText(remaining < 0
                            ? QStringLiteral("estimating the time left")
                            : QStringLiteral("about %1 s left").arg(std::ceil(remaining)));
  });
  BuildMenus();
  SetRunning(false);
  resize(1200, 760);
}

WorkbenchWindow::~WorkbenchWindow() {
  runner_->Cancel();
  runner_->Wait();
}

void WorkbenchWindow::BuildRecords(QWidget* panel) {
  auto* box = new QGroupBox(QStringLiteral("Records"), panel);
  auto* v = new QVBoxLayout(box);
  table_ = new QTableWidget(0, 6, box);
  table_->setObjectName(QStringLiteral("Records"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Record"), QStringLiteral("Scale"),
                                     QStringLiteral("Points"), QStringLiteral("dt (s)"),
                                     QStringLiteral("Duration (s)"), QStringLiteral("PGA (g)")});
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table_->verticalHeader()->setVisible(false);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setMinimumWidth(460);
  v->addWidget(table_);
  auto* row1 = new QHBoxLayout;
  catalogue_ = new QComboBox(box);
  catalogue_->setObjectName(QStringLiteral("CatalogueList"));
  for (const char* name : kCatalogue) catalogue_->addItem(QString::fromLatin1(name));
  catalogue_->setCurrentText(QString::fromLatin1(kDefaultRecord));
  auto* addCat = new QPushButton(QStringLiteral("Add Catalogue Record"), box);
  addCat->setObjectName(QStringLiteral("AddCatalogue"));
  row1->addWidget(catalogue_, 1);
  row1->addWidget(addCat);
  v->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  auto* addFile = new QPushButton(QStringLiteral("Add Record File..."), box);
  addFile->setObjectName(QStringLiteral("AddFile"));
  auto* remove = new QPushButton(QStringLiteral("Remove"), box);
  remove->setObjectName(QStringLiteral("Remove"));
  row2->addWidget(addFile);
  row2->addWidget(remove);
  row2->addStretch(1);
  v->addLayout(row2);
  panel->layout()->addWidget(box);
  lockedWhileRunning_ = {table_, catalogue_, addCat, addFile, remove};

  connect(addCat, &QPushButton::clicked, this, [this] {
    AddRecord({catalogue_->currentText().toStdString(), true, 1.0});
  });
  connect(addFile, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Add Record File"), QString::fromStdString(workDir_.string()),
        QStringLiteral("Record files (*.AT2 *.at2 *.DAT *.txt *.csv);;All files (*)"));
    if (!path.isEmpty()) AddRecord({path.toStdString(), false, 1.0});
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    const int row = table_->currentRow();
    if (row >= 0) RemoveRecord(row);
  });
  connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_ || item->column() != 1) return;
    bool ok = false;
    const double scale = QLocale::c().toDouble(item->text().trimmed(), &ok);
    if (!ok || !SetScale(item->row(), scale)) {
      if (ok == false)
        Fail(QStringLiteral("Scale \"%1\": not a number (a period is the decimal separator)")
                 .arg(item->text()));
      filling_ = true;
      item->setText(Num(records_[item->row()].scale));
      filling_ = false;
    }
  });
}

void WorkbenchWindow::BuildOptions(QWidget* panel) {
  auto* box = new QGroupBox(QStringLiteral("Options"), panel);
  auto* form = new QFormLayout(box);
  kind_ = new QComboBox(box);
  kind_->setObjectName(QStringLiteral("Oscillator"));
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
  form->addRow(remaining_);
  panel->layout()->addWidget(box);

  const auto modes = [this] {
    const int m = gridMode_->currentIndex();
    for (QWidget* w : {static_cast<QWidget*>(tMin_), static_cast<QWidget*>(tMax_),
                       static_cast<QWidget*>(count_), static_cast<QWidget*>(logSpacing_)})
      w->setEnabled(m == 2);
    periodList_->setEnabled(m == 3);
    ductility_->setEnabled(kind_->currentIndex() == 2);
  };
  connect(gridMode_, &QComboBox::currentIndexChanged, this, modes);
  connect(kind_, &QComboBox::currentIndexChanged, this, modes);
  modes();
  connect(runButton_, &QPushButton::clicked, this, [this] { Run(); });
  connect(cancelButton_, &QPushButton::clicked, this, &WorkbenchWindow::Cancel);
  lockedWhileRunning_.insert(lockedWhileRunning_.end(),
                             {kind_, dampings_, gridMode_, range, periodList_, ductility_});
}

void WorkbenchWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  const auto add = [this](QMenu* m, const char* name, const QString& text, QKeySequence key,
                          std::function<void()> f) {
    QAction* a = m->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, std::move(f));
    return a;
  };
  add(file, "OpenSetup", QStringLiteral("Open Setup..."), QKeySequence::Open, [this] {
    const QString p =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open Setup"), {},
                                     QStringLiteral("Workbench setups (*.json);;All files (*)"));
    if (!p.isEmpty()) OpenSetup(p);
  });
  add(file, "SaveSetup", QStringLiteral("Save Setup..."), QKeySequence::Save, [this] {
    const QString p = QFileDialog::getSaveFileName(this, QStringLiteral("Save Setup"),
                                                   QStringLiteral("setup.json"),
                                                   QStringLiteral("Workbench setups (*.json)"));
    if (!p.isEmpty()) SaveSetup(p);
  });
  file->addSeparator();
  actExportCsv_ = add(file, "ExportCsv", QStringLiteral("Export CSV..."), {}, [this] {
    const QString p = QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"),
                                                   QStringLiteral("spectra.csv"),
                                                   QStringLiteral("CSV files (*.csv)"));
    if (!p.isEmpty()) ExportCsv(p);
  });
  add(file, "ExportImage", QStringLiteral("Export Plot Image..."), {}, [this] {
    const QString p = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Plot Image"), QStringLiteral("spectra.png"),
        QStringLiteral("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"));
    if (!p.isEmpty()) ExportImage(p);
  });
  file->addSeparator();
  add(file, "Close", QStringLiteral("Close"), QKeySequence::Close, [this] { close(); });
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  add(edit, "Copy", QStringLiteral("Copy Plot and Numbers"), QKeySequence::Copy,
      [this] { CopyToClipboard(); });
  QMenu* run = menuBar()->addMenu(QStringLiteral("&Run"));
  actRun_ = add(run, "RunStudy", QStringLiteral("Run"), QKeySequence(Qt::CTRL | Qt::Key_R),
                [this] { Run(); });
  add(run, "CancelStudy", QStringLiteral("Cancel"), QKeySequence(Qt::Key_Escape),
      [this] { Cancel(); });
}

void WorkbenchWindow::Fail(const QString& text) {
  if (messenger_) messenger_->Fail(this, text);
}

bool WorkbenchWindow::AddRecord(const StudyRecord& r) {
  Study probe;
  probe.workDir = workDir_;
  probe.recordDirs = RecordFolders();
  RecordInfo info;
  try {
    if (!(r.scale > 0) || !std::isfinite(r.scale)) {
      throw Error(Error::Kind::Input,
                  "scale " + FormatNumber(r.scale) + ": a scale must be a positive number");
    }
    info = InspectRecord(r, probe);
  } catch (const Error& e) {
    Fail(QStringLiteral("The record %1 cannot be used: %2").arg(Q(r.given), Q(e.what())));
    return false;
  }
  records_.push_back(r);
  table_->insertRow(table_->rowCount());
  FillRow(table_->rowCount() - 1, r, info);
  return true;
}

void WorkbenchWindow::FillRow(int row, const StudyRecord& r, const RecordInfo& info) {
  filling_ = true;
  const auto cell = [&](int col, const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (col > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(row, col, item);
  };
  cell(0, Q(r.given), false);
  table_->item(row, 0)->setToolTip(Q(info.path.string()));
  cell(1, Num(r.scale), true);
  cell(2, QString::number(info.points), false);
  cell(3, Num(info.dtS) + (info.uniform ? QString() : QStringLiteral(" (varies)")), false);
  cell(4, Num(info.durationS), false);
  cell(5, QString::number(info.pgaG, 'f', 4), false);
  filling_ = false;
}

void WorkbenchWindow::RemoveRecord(int row) {
  if (row < 0 || row >= RecordCount()) return;
  records_.erase(records_.begin() + row);
  table_->removeRow(row);
}

bool WorkbenchWindow::SetScale(int row, double scale) {
  if (row < 0 || row >= RecordCount()) return false;
  StudyRecord r = records_[row];
  r.scale = scale;
  Study probe;
  probe.workDir = workDir_;
  probe.recordDirs = RecordFolders();
  try {
    if (!(scale > 0) || !std::isfinite(scale)) {
      throw Error(Error::Kind::Input,
                  "scale " + FormatNumber(scale) + ": a scale must be a positive number");
    }
    const RecordInfo info = InspectRecord(r, probe);
    records_[row] = r;
    FillRow(row, r, info);
    return true;
  } catch (const Error& e) {
    Fail(QStringLiteral("The record %1: %2").arg(Q(r.given), Q(e.what())));
    return false;
  }
}

int WorkbenchWindow::RecordCount() const { return static_cast<int>(records_.size()); }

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

void WorkbenchWindow::SetGridText(const QString& text) {
  const QString t = text.trimmed();
  if (t == QLatin1String("lo")) {
    gridMode_->setCurrentIndex(0);
  } else if (t == QLatin1String("hi")) {
    gridMode_->setCurrentIndex(1);
  } else if (t.contains(QLatin1Char(':'))) {
    const QStringList parts = t.split(QLatin1Char(':'));
    gridMode_->setCurrentIndex(2);
    tMin_->setText(parts.value(0));
    tMax_->setText(parts.value(1));
    count_->setValue(parts.value(2).toInt());
    logSpacing_->setChecked(parts.value(3) == QLatin1String("log"));
  } else {
    gridMode_->setCurrentIndex(3);
    periodList_->setText(t);
  }
}

Study WorkbenchWindow::CurrentStudy() const {
  Study s;
  s.records = records_;
  if (s.records.empty())
    throw Error(Error::Kind::Input, "no record: add a catalogue record or a record file");
  s.kind = static_cast<OscillatorKind>(kind_->currentIndex());
  s.dampingsPct = ParseNumberList(dampings_->text().toStdString(), "Damping ratios");
  s.gridText = GridText().toStdString();
  s.periods = ParsePeriodGrid(s.gridText);
  if (s.kind == OscillatorKind::Nonlinear && !ductility_->text().trimmed().isEmpty()) {
    s.ductilityTargets = ParseNumberList(ductility_->text().toStdString(), "Ductility targets");
  }
  if (s.kind != OscillatorKind::Elastic) s.params = params_();
  s.workDir = workDir_;
  s.recordDirs = RecordFolders();
  s.threads = 0;
  CheckStudy(s);
  return s;
}

WorkbenchSetup WorkbenchWindow::CurrentSetup() const {
  WorkbenchSetup s;
  s.records = records_;
  s.kind = static_cast<OscillatorKind>(kind_->currentIndex());
  s.dampings = dampings_->text();
  s.periods = GridText();
  s.ductility = ductility_->text();
  return s;
}

void WorkbenchWindow::ApplySetup(const WorkbenchSetup& s) {
  while (RecordCount() > 0) RemoveRecord(0);
  for (const StudyRecord& r : s.records) AddRecord(r);
  kind_->setCurrentIndex(static_cast<int>(s.kind));
  dampings_->setText(s.dampings);
  SetGridText(s.periods);
  ductility_->setText(s.ductility);
}

bool WorkbenchWindow::Running() const { return runner_->Running(); }

void WorkbenchWindow::SetRunning(bool running) {
  for (QWidget* w : lockedWhileRunning_) w->setEnabled(!running);
  runButton_->setEnabled(!running);
  actRun_->setEnabled(!running);
  cancelButton_->setEnabled(running);
  actExportCsv_->setEnabled(!running && final_ != nullptr);
  if (!running) {  // the option widgets that depend on each other
    gridMode_->currentIndexChanged(gridMode_->currentIndex());
  }
}

bool WorkbenchWindow::Run() {
  if (Running()) return false;
  Study s;
  try {
    s = CurrentStudy();
  } catch (const Error& e) {
    Fail(QStringLiteral("Run: ") + Q(e.what()));
    return false;
  }
  shown_ = s;
  final_.reset();
  rows_ = StudyResult{};
  LayOutStudyRows(s, rows_);
  done_.assign(s.records.size() * s.dampingsPct.size() * s.periods.size(), 0);
  FillQuantities();
  progress_->setValue(0);
  remaining_->setText(QStringLiteral("starting"));
  runner_->Start(std::move(s));
  SetRunning(true);
  Redraw(true);
  return true;
}

void WorkbenchWindow::Cancel() {
  if (!Running()) return;
  runner_->Cancel();
  remaining_->setText(QStringLiteral("cancelling"));
}

void WorkbenchWindow::FillQuantities() {
  filling_ = true;
  const QString was = quantity_->currentText();
  quantity_->clear();
  for (const QuantityInfo& q : ShownQuantities(*shown_)) {
    quantity_->addItem(QString::fromUtf8(q.label), static_cast<int>(q.q));
  }
  const int i = quantity_->findText(was);
  quantity_->setCurrentIndex(i >= 0 ? i : 0);
  filling_ = false;
}

void WorkbenchWindow::OnPeriod(const PeriodRows& rows) {
  if (!shown_) return;
  const std::size_t M = shown_->ductilityTargets.size();
  if (M == 0) {
    rows_.SpectrumAt(rows.record, rows.damping, rows.period) = rows.spectrum.front();
  } else {
    for (std::size_t t = 0; t < M; ++t)
      rows_.DuctilityAt(rows.record, rows.damping, t, rows.period) = rows.ductility[t];
  }
  done_[rows_.SpectrumIndex(rows.record, rows.damping, rows.period)] = 1;
  if (!redraw_->isActive()) redraw_->start();
}

void WorkbenchWindow::OnFinished(std::shared_ptr<const StudyResult> result) {
  final_ = std::move(result);
  rows_ = *final_;
  std::fill(done_.begin(), done_.end(), 1);
  progress_->setValue(1000);
  remaining_->setText(
      final_->unconverged
          ? QStringLiteral("done; %1 rows without a converged strength").arg(final_->unconverged)
          : QStringLiteral("done"));
  SetRunning(false);
  redraw_->stop();
  Redraw(true);
  if (!autoExport_.isEmpty()) {
    ExportCsv(autoExport_);
    autoExport_.clear();
  }
  emit runEnded(true);
}

void WorkbenchWindow::OnFailed(const QString& message, bool cancelled) {
  SetRunning(false);
  autoExport_.clear();
  remaining_->setText(cancelled ? QStringLiteral("cancelled") : QStringLiteral("failed"));
  if (!cancelled) Fail(QStringLiteral("Run: ") + message);
  Redraw(false);
  emit runEnded(false);
}

void WorkbenchWindow::Redraw(bool rescale) {
  curveKeys_.clear();
  if (!shown_ || quantity_->currentIndex() < 0) {
    plot_->Show(QStringLiteral("Period (s)"), QString(), {}, {}, {}, true);
    return;
  }
  const Study& s = *shown_;
  const auto q = static_cast<Quantity>(quantity_->currentData().toInt());
  const QString caption = QString::fromUtf8(InfoOf(q).caption);
  const std::size_t R = s.records.size(), D = s.dampingsPct.size(), P = s.periods.size(),
                    M = s.ductilityTargets.size();
  const std::size_t targets = std::max<std::size_t>(M, 1);
  const bool logY = logY_->isChecked();
  // The row index of (r, d, p) is also its done_ flag's.
  const auto done = [&](std::size_t r, std::size_t d, std::size_t p) {
    return done_[rows_.SpectrumIndex(r, d, p)] != 0;
  };
  // value(r, d, t, p): NaN while the period is not done or has no number.
  const auto value = [&](std::size_t r, std::size_t d, std::size_t t, std::size_t p) {
    if (!done(r, d, p)) return double(NAN);
    const double v =
        M == 0 ? ValueOf(q, rows_.SpectrumAt(r, d, p)) : ValueOf(q, rows_.DuctilityAt(r, d, t, p));
    return logY && !(v > 0) ? double(NAN) : v;
  };
  const auto groupName = [&](std::size_t d, std::size_t t) {
    QString n = Num(s.dampingsPct[d]) + QStringLiteral(" %");
    if (M > 0) n += QStringLiteral(", \u03bc ") + Num(s.ductilityTargets[t]);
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
        if (s.records[r].scale != 1) c.name += QStringLiteral(" x") + Num(s.records[r].scale);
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
  plot_->Show(QStringLiteral("Period (s)"), caption, curves, means, bands, rescale);
}

bool WorkbenchWindow::ExportCsv(const QString& path) {
  if (!final_ || !shown_) {
    Fail(QStringLiteral("Export CSV: there is no completed run to export; Run first"));
    return false;
  }
  try {
    WriteStudyCsv(path.toStdString(), *shown_, *final_);
    return true;
  } catch (const Error& e) {
    Fail(QStringLiteral("Export CSV: ") + Q(e.what()));
    return false;
  }
}

bool WorkbenchWindow::ExportImage(const QString& path) {
  try {
    plot_->SaveImage(path);
    return true;
  } catch (const Error& e) {
    Fail(QStringLiteral("Export Plot Image: ") + Q(e.what()));
    return false;
  }
}

bool WorkbenchWindow::SaveSetup(const QString& path) {
  try {
    SaveSetupFile(path, CurrentSetup());
    return true;
  } catch (const Error& e) {
    Fail(QStringLiteral("Save Setup: ") + Q(e.what()));
    return false;
  }
}

bool WorkbenchWindow::OpenSetup(const QString& path) {
  if (Running()) {
    Fail(QStringLiteral("Open Setup: a run is under way; cancel it first"));
    return false;
  }
  WorkbenchSetup s;
  try {
    s = LoadSetupFile(path);
    // Every record must be readable before anything changes.
    Study probe;
    probe.workDir = workDir_;
    probe.recordDirs = RecordFolders();
    for (const StudyRecord& r : s.records) InspectRecord(r, probe);
  } catch (const Error& e) {
    Fail(QStringLiteral("Open Setup: ") + Q(e.what()));
    return false;
  }
  ApplySetup(s);
  return true;
}

void WorkbenchWindow::CopyToClipboard() {
  auto* data = new QMimeData;
  data->setImageData(plot_->Image());
  data->setText(plot_->DataText());
  QApplication::clipboard()->setMimeData(data);
}

HistoryWindow* WorkbenchWindow::OpenOscillator(int curve, double periodS) {
  if (!shown_ || curve < 0 || curve >= static_cast<int>(curveKeys_.size())) return nullptr;
  const Study& s = *shown_;
  const CurveKey key = curveKeys_[curve];
  const auto it = std::find(s.periods.begin(), s.periods.end(), periodS);
  if (it == s.periods.end()) return nullptr;
  OscillatorPick pick{key.record, key.damping, static_cast<std::size_t>(it - s.periods.begin()), 0};
  if (!s.ductilityTargets.empty()) {
    const DuctilityRow& row = rows_.DuctilityAt(key.record, key.damping, key.target, pick.period);
    if (!(row.eta > 0)) {
      Fail(QStringLiteral("This point has no strength: ") + Q(row.status));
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
    Fail(QStringLiteral("The oscillator of this point: ") + Q(e.what()));
    return nullptr;
  }
}

void WorkbenchWindow::AutoRun(const QString& setupPath) {
  if (!OpenSetup(setupPath)) return;
  WorkbenchSetup s;
  try {
    s = LoadSetupFile(setupPath);
  } catch (const Error&) {
    return;
  }
  if (!Run()) return;
  if (!s.exportCsv.isEmpty()) {
    autoExport_ = QFileInfo(setupPath).dir().absoluteFilePath(s.exportCsv);
  }
}

void WorkbenchWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (autoRunChecked_) return;
  autoRunChecked_ = true;
  const QString setup = qEnvironmentVariable("OSCILAB_WORKBENCH_AUTORUN");
  if (!setup.isEmpty()) QTimer::singleShot(0, this, [this, setup] { AutoRun(setup); });
}

void WorkbenchWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && Running()) {
    Cancel();
    return;
  }
  QMainWindow::keyPressEvent(e);
}

void WorkbenchWindow::closeEvent(QCloseEvent* e) {
  if (Running()) {
    autoExport_.clear();
    runner_->Cancel();
    runner_->Wait();
  }
  QMainWindow::closeEvent(e);
}

}  // namespace osc::ui
