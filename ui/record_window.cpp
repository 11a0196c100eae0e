/*
 * Loads a ground record, turns the control settings into a processed copy with its measures, and
 * writes that copy to disk. Control signals and a successful openRecord both lead to Recompute,
 * which starts again from raw_ each time, so corrections never pile up on an earlier result.
 * Recompute leaves its results in processed_ and measures_, which feed the table, the plots and
 * the saved files. An Error ends up as text in the status line; saveProcessed alone lets it
 * through, and its callers here catch it.
 */
#include "ui/record_window.h"

#include <qcustomplot.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

#include "data/record.h"
#include "data/safe_file.h"
#include "model/error.h"
#include "study/csv_writer.h"

namespace osc::ui {

// The three plots start empty and get their curves from the first Recompute that has a record to
// work on.
RecordWindow::RecordWindow(std::function<void(const QString&)> useForAnalysis, QWidget* parent)
    : QMainWindow(parent), useForAnalysis_(std::move(useForAnalysis)) {
  setObjectName(QStringLiteral("RecordWindow"));
  setWindowTitle(QStringLiteral("Record"));
  auto* split = new QSplitter(this);
  auto* side = new QWidget(split);
  BuildControls(side);
  auto* tabs = new QTabWidget(split);
  histories_ = new QCustomPlot(tabs);
  histories_->setObjectName(QStringLiteral("RecordHistories"));
  husid_ = new QCustomPlot(tabs);
  husid_->setObjectName(QStringLiteral("RecordHusid"));
  fourier_ = new QCustomPlot(tabs);
  fourier_->setObjectName(QStringLiteral("RecordFourier"));
  tabs->addTab(histories_, QStringLiteral("Acceleration, velocity, displacement"));
  tabs->addTab(husid_, QStringLiteral("Husid curve"));
  tabs->addTab(fourier_, QStringLiteral("Fourier spectrum"));
  // Index 1 is the tab widget: extra width goes to the plots rather than to the control column.
  split->setStretchFactor(1, 1);
  setCentralWidget(split);
  BuildMenus();
  resize(1100, 720);
}

void RecordWindow::BuildControls(QWidget* side) {
  auto* col = new QVBoxLayout(side);
  auto* form = new QFormLayout;
  baseline_ = new QComboBox(side);
  baseline_->setObjectName(QStringLiteral("RecordBaseline"));
  baseline_->addItems({QStringLiteral("none"), QStringLiteral("order 0 (mean)"),
                       QStringLiteral("order 1"), QStringLiteral("order 2"),
                       QStringLiteral("order 3")});
  filterKind_ = new QComboBox(side);
  filterKind_->setObjectName(QStringLiteral("RecordFilter"));
  filterKind_->addItems({QStringLiteral("none"), QStringLiteral("high-pass"),
                         QStringLiteral("low-pass"), QStringLiteral("band-pass")});
  const auto corner = [side](const char* name, double value) {
    auto* s = new QDoubleSpinBox(side);
    s->setObjectName(QString::fromLatin1(name));
    // The decimals come before the range because the spin box rounds its limits to the decimals in
    // force; with the default two, the minimum of 0.001 would become 0.
    s->setDecimals(3);
    s->setRange(0.001, 1000.0);
    s->setValue(value);
    s->setSuffix(QStringLiteral(" Hz"));
    return s;
  };
  lowCorner_ = corner("RecordHighPassCorner", 0.1);
  highCorner_ = corner("RecordLowPassCorner", 25.0);
  order_ = new QSpinBox(side);
  order_->setObjectName(QStringLiteral("RecordOrder"));
  order_->setRange(1, 8);
  order_->setValue(4);
  causal_ = new QCheckBox(QStringLiteral("Causal (forward only)"), side);
  causal_->setObjectName(QStringLiteral("RecordCausal"));
  form->addRow(QStringLiteral("Baseline"), baseline_);
  form->addRow(QStringLiteral("Filter"), filterKind_);
  form->addRow(QStringLiteral("High-pass corner"), lowCorner_);
  form->addRow(QStringLiteral("Low-pass corner"), highCorner_);
  form->addRow(QStringLiteral("Order (poles per pass)"), order_);
  form->addRow(QString(), causal_);
  col->addLayout(form);

  table_ = new QTableWidget(0, 2, side);
  table_->setObjectName(QStringLiteral("RecordMeasures"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Measure"), QStringLiteral("Value")});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  col->addWidget(table_, 1);

  auto* useRow = new QHBoxLayout;
  nameBox_ = new QLineEdit(QStringLiteral("processed.txt"), side);
  nameBox_->setObjectName(QStringLiteral("RecordUseName"));
  auto* use = new QPushButton(QStringLiteral("Use for analysis"), side);
  use->setObjectName(QStringLiteral("RecordUse"));
  useRow->addWidget(nameBox_, 1);
  useRow->addWidget(use);
  col->addLayout(useRow);
  statusLine_ = new QLabel(side);
  statusLine_->setObjectName(QStringLiteral("RecordStatus"));
  statusLine_->setWordWrap(true);
  col->addWidget(statusLine_);

  // The signals are connected after the starting values are set, so filling the controls does not
  // trigger a Recompute while the plots do not exist yet.
  connect(baseline_, &QComboBox::currentIndexChanged, this, [this] { Recompute(); });
  connect(filterKind_, &QComboBox::currentIndexChanged, this, [this] { Recompute(); });
  connect(lowCorner_, &QDoubleSpinBox::valueChanged, this, [this] { Recompute(); });
  connect(highCorner_, &QDoubleSpinBox::valueChanged, this, [this] { Recompute(); });
  connect(order_, &QSpinBox::valueChanged, this, [this] { Recompute(); });
  connect(causal_, &QCheckBox::toggled, this, [this] { Recompute(); });
  connect(use, &QPushButton::clicked, this, [this] { useForAnalysis(); });
}

// Reads the controls afresh at each call and keeps no copy. The case numbers below follow the
// order in which BuildControls adds the items, so a new or moved item must be changed in both
// places.
Processing RecordWindow::processing() const {
  Processing p;
  // Item 0 means no correction and leaves baselineOrder at its default; the others are shifted by
  // one, so item 1 gives order 0 and item 4 gives order 3.
  if (baseline_->currentIndex() > 0) p.baselineOrder = baseline_->currentIndex() - 1;
  FilterSpec& f = p.filter;
  switch (filterKind_->currentIndex()) {
    case 1: f.kind = FilterKind::HighPass; break;
    case 2: f.kind = FilterKind::LowPass; break;
    case 3: f.kind = FilterKind::BandPass; break;
    default: f.kind = FilterKind::None; break;
  }
  // The corners, order and direction are filled in whatever the filter kind, even for "none"; the
  // kind tells which of them matter.
  f.highPassHz = lowCorner_->value();
  f.lowPassHz = highCorner_->value();
  f.order = order_->value();
  f.causal = causal_->isChecked();
  return p;
}

bool RecordWindow::openRecord(const std::filesystem::path& path, const QString& name) {
  try {
    // raw_ is assigned only when the read succeeds. After an Error the previous record, its path,
    // the title and the plots all stay as they were, and only the status line changes.
    raw_ = ReadRecordFile(path);
  } catch (const Error& e) {
    statusLine_->setText(QString::fromStdString(e.what()));
    return false;
  }
  path_ = path;
  name_ = name;
  setWindowTitle(QStringLiteral("Record - ") + name);
  Recompute();
  return true;
}

void RecordWindow::Recompute() {
  // The controls can be changed before a record is loaded; raw_ is then empty and there is nothing
  // to compute.
  if (raw_.time.size() < 2) return;
  // About 10 ms for a record of 8000 points (measures 7, filter 0.6, Fourier
  // spectrum 0.4), within the ~50 ms a change may take on the GUI thread;
  // the smoothing of the spectrum in Redraw adds about 20 ms.
  QString note;
  // The note quotes just the last processing step, while the saved files list them all.
  try {
    processed_ = ApplyProcessing(raw_, processing());
    note = processed_.steps.empty()
               ? QStringLiteral("The record as read.")
               : QStringLiteral("Processed: ") + QString::fromStdString(processed_.steps.back());
  } catch (const Error& e) {
    // The fallback is the raw record with no steps, so the table and plots still show something
    // and a file saved now describes its data as the record as read.
    processed_ = ProcessedRecord{raw_, {}};
    note = QStringLiteral("Not processed: ") + QString::fromStdString(e.what());
  }
  try {
    measures_ = ComputeMeasures(processed_.record);
  } catch (const Error& e) {
    // Without the reset the table would go on showing the measures of the previous settings. The
    // reason is appended, so a message from the processing above is kept too.
    measures_.reset();
    note += QStringLiteral(" ") + QString::fromStdString(e.what());
  }
  statusLine_->setText(note);
  FillMeasures();
  Redraw();
}

QString RecordWindow::status() const { return statusLine_->text(); }

void RecordWindow::FillMeasures() {
  const auto& names = MeasureColumns();
  table_->setRowCount(static_cast<int>(names.size()));
  // With no measures each row still appears, its value shown as nan. Names and values are paired
  // by index, so MeasureValues must keep the order of MeasureColumns and supply a value for each
  // name.
  const std::vector<double> values =
      measures_ ? MeasureValues(*measures_) : std::vector<double>(names.size(), NAN);
  for (size_t i = 0; i < names.size(); ++i) {
    // The table owns its items, and setItem deletes the one it replaces, so refilling on each
    // update does not leak.
    table_->setItem(static_cast<int>(i), 0, new QTableWidgetItem(QString::fromStdString(names[i])));
    table_->setItem(static_cast<int>(i), 1,
                    new QTableWidgetItem(QString::number(values[i], 'g', 6)));
  }
}

// Writes what processed_ holds at the moment, so the file matches the last Recompute. The source
// and steps go first as "# " lines, then one row per sample; time and acc are read with the same
// index and must be equally long.
void RecordWindow::saveProcessed(const std::filesystem::path& path) const {
  StagedCsvWriter w(path);
  w.WriteLine("# processed record of " + name_.toStdString() + " (" + path_.string() + ")");
  if (processed_.steps.empty()) w.WriteLine("# processing: none (the record as read)");
  for (const std::string& s : processed_.steps) w.WriteLine("# " + s);
  w.WriteLine("# columns: time (s), acceleration (m/s^2)");
  std::string row;
  for (size_t i = 0; i < processed_.record.time.size(); ++i) {
    // One string serves all rows; clearing it keeps its memory, which spares an allocation per
    // sample.
    row.clear();
    AppendCsvNumber(row, processed_.record.time[i]);
    AppendCsvNumber(row, processed_.record.acc[i]);
    w.WriteLine(row);
  }
  // Commit is the last step, reached only when every row was written; an Error on the way leaves
  // the function before it.
  w.Commit();
}

// Checks the name, writes the file, and only then reports and hands the path on, so the receiver
// is never given a file whose writing failed. Each refusal leaves its reason in the status line
// and returns false.
bool RecordWindow::useForAnalysis() {
  // Surrounding blanks are dropped, so a name made only of spaces counts as empty and is refused.
  const QString name = nameBox_->text().trimmed();
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
    statusLine_->setText(
        QStringLiteral("Use for analysis: type a file name (no folder) for the "
                       "processed record in the working folder"));
    return false;
  }
  const std::filesystem::path target = workDir_ / name.toStdString();
  if (target == path_) {
    statusLine_->setText(QStringLiteral("Use for analysis: ") + name +
                         QStringLiteral(" is the record being shown; choose another name"));
    return false;
  }
  try {
    saveProcessed(target);
  } catch (const Error& e) {
    statusLine_->setText(QString::fromStdString(e.what()));
    return false;
  }
  statusLine_->setText(QStringLiteral("Written for the analysis: ") +
                       QString::fromStdString(target.string()));
  // The receiver may be empty; the file is still written and the result is still true.
  if (useForAnalysis_) useForAnalysis_(QString::fromStdString(target.string()));
  return true;
}

void RecordWindow::ChooseFile() {
  const QString path = QFileDialog::getOpenFileName(
      this, QStringLiteral("Open Record File"), QString::fromStdString(workDir_.string()),
      QStringLiteral("Record files (*.DAT *.AT2 *.txt);;All files (*)"));
  // A cancelled dialog gives an empty path and changes nothing. The full path doubles as the name,
  // so it appears in the window title and in the headers of saved files.
  if (!path.isEmpty()) openRecord(path.toStdString(), path);
}

// Unlike useForAnalysis, this writes wherever the user chooses and does not pass the file on to
// the analysis.
void RecordWindow::SaveProcessedDialog() {
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Save Processed Record"), QString::fromStdString(workDir_.string()),
      QStringLiteral("Record files (*.txt);;All files (*)"));
  if (path.isEmpty()) return;
  try {
    saveProcessed(path.toStdString());
    statusLine_->setText(QStringLiteral("Saved: ") + path);
  } catch (const Error& e) {
    statusLine_->setText(QString::fromStdString(e.what()));
  }
}

}  // namespace osc::ui
