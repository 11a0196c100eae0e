// The workbench's records table: adding catalogue records and record files,
// their scales, removing them.
#include "ui/workbench_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#include "data/record.h"
#include "data/safe_file.h"
#include "model/error.h"
#include "model/number_text.h"
#include "ui/window_logic.h"
#include "ui/workbench_text.h"

namespace osc::ui {

// Builds the records group and wires its buttons. The panel must already have a layout, since the
// box is added through panel->layout(). The column order set here is repeated by number elsewhere:
// FillRow writes cells 0 to 8, and the edit handler below takes column 1 as the scale, so a moved
// column has to be changed in all three places.
void WorkbenchWindow::BuildRecords(QWidget* panel) {
  auto* box = new QGroupBox(QStringLiteral("Records"), panel);
  auto* v = new QVBoxLayout(box);
  table_ = new QTableWidget(0, 9, box);
  table_->setObjectName(QStringLiteral("Records"));
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("Record"), QStringLiteral("Scale"), QStringLiteral("Points"),
       QStringLiteral("dt (s)"), QStringLiteral("Duration (s)"), QStringLiteral("PGA (g)"),
       QStringLiteral("Component 2"), QStringLiteral("Arias (m/s)"), QStringLiteral("D5-95 (s)")});
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Must follow the call for the whole header, which sets the mode of each column and would
  // otherwise undo the stretch on column 0.
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table_->verticalHeader()->setVisible(false);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setMinimumWidth(360);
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
  auto* second = new QPushButton(QStringLiteral("Second Component..."), box);
  second->setObjectName(QStringLiteral("SecondComponent"));
  second->setToolTip(
      QStringLiteral("The chosen record's second horizontal component (a file of the same "
                     "spacing), for RotD spectra"));
  row2->addWidget(addFile);
  row2->addWidget(second);
  row2->addWidget(remove);
  auto* measures = new QPushButton(QStringLiteral("Measures..."), box);
  measures->setObjectName(QStringLiteral("Measures"));
  measures->setToolTip(QStringLiteral("Every intensity measure of the selected records"));
  row2->addWidget(measures);
  row2->addStretch(1);
  v->addLayout(row2);
  panel->layout()->addWidget(box);
  // Holds the table and the controls that choose, add, change or remove records. The Measures
  // button, which only calls ShowMeasures, is not among them.
  lockedWhileRunning_ = {table_, catalogue_, addCat, addFile, second, remove};

  connect(addCat, &QPushButton::clicked, this, [this] {
    AddRecord({catalogue_->currentText().toStdString(), true, 1.0});
  });
  // A cancelled dialog returns an empty list, for which AddRecordFiles does nothing.
  connect(addFile, &QPushButton::clicked, this, [this] {
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Add Record File"), QString::fromStdString(workDir_.string()),
        QStringLiteral("Record files (*.AT2 *.at2 *.DAT *.txt *.csv);;All files (*)"));
    std::vector<std::string> chosen;
    for (const QString& p : paths) chosen.push_back(p.toStdString());
    AddRecordFiles(chosen);
  });
  connect(second, &QPushButton::clicked, this, [this] {
    const int row = table_->currentRow();
    // currentRow() is -1 when the table has no current cell.
    if (row < 0) {
      Fail(QStringLiteral("Second Component: choose the record's row first"));
      return;
    }
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Second Component"), QString::fromStdString(workDir_.string()),
        QStringLiteral("Record files (*.AT2 *.at2 *.DAT *.txt *.csv);;All files (*)"));
    // The test for a cancelled dialog is needed because SetComponent2 takes an empty path as the
    // order to clear the second component.
    if (!path.isEmpty()) SetComponent2(row, path.toStdString());
  });
  connect(measures, &QPushButton::clicked, this, [this] { ShowMeasures(); });
  connect(remove, &QPushButton::clicked, this, [this] {
    const int row = table_->currentRow();
    if (row >= 0) RemoveRecord(row);
  });
  connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // itemChanged is also emitted when code changes a cell. Without filling_, the setText below
    // would enter this handler again and inspect the record a second time. The other columns are
    // not inputs.
    if (filling_ || item->column() != 1) return;
    bool ok = false;
    const double scale = QLocale::c().toDouble(item->text().trimmed(), &ok);
    // Two failures end here. "abc" does not parse, so SetScale is not called and the message below
    // is shown; "-2" parses, but SetScale refuses it and has already reported why. Either way the
    // cell goes back to the scale still held in records_. After a success FillRow has replaced the
    // cell, so item must not be used any more.
    if (!ok || !SetScale(item->row(), scale)) {
      if (ok == false)
        Fail(QStringLiteral("Scale \"%1\": not a number (a period is the decimal separator)")
                 .arg(item->text()));
      filling_ = true;
      item->setText(NumText(records_[item->row()].scale));
      filling_ = false;
    }
  });
}

// Adds a record only after InspectRecord has accepted it, so a failure is reported through Fail
// and leaves both records_ and the table as they were. Record i belongs to table row i; the other
// methods index both with the same number.
bool WorkbenchWindow::AddRecord(const StudyRecord& r) {
  Study probe;
  probe.workDir = workDir_;
  probe.recordDirs = RecordFolders();
  RecordInfo info;
  try {
    // The negated comparison is also true for NaN, and isfinite then turns away infinity. The
    // throw is caught just below, so a bad scale and a failed inspection share one message.
    if (!(r.scale > 0) || !std::isfinite(r.scale)) {
      throw Error(Error::Kind::Input,
                  "scale " + FormatNumber(r.scale) + ": a scale must be a positive number");
    }
    info = InspectRecord(r, probe);
  } catch (const Error& e) {
    Fail(QStringLiteral("The record %1 cannot be used: %2").arg(QText(r.given), QText(e.what())));
    return false;
  }
  records_.push_back(r);
  table_->insertRow(table_->rowCount());
  FillRow(table_->rowCount() - 1, r, info);
  return true;
}

namespace {

// The station of a PEER AT2 file: its second header line without the last
// comma-separated item (the component), with that item; nothing for another
// file or one that cannot be read.
std::optional<std::pair<std::string, std::string>> At2Station(const std::string& path) {
  std::string text;
  try {
    text = ReadWholeFile(path);
  } catch (const Error&) {
    return std::nullopt;
  }
  if (!LooksLikeAt2(text)) return std::nullopt;
  const std::size_t first = text.find('\n');
  if (first == std::string::npos) return std::nullopt;
  // Without a second newline find returns npos, and the count is then still larger than what is
  // left, so substr stops at the end of the text.
  std::string line = text.substr(first + 1, text.find('\n', first + 1) - first - 1);
  // Files with CRLF line ends keep the '\r' after the split at '\n'; left in, it would become part
  // of the component.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::size_t comma = line.rfind(',');
  // A comma in first place would leave an empty station, which could match another file's by
  // accident. For "Valley, North, 090" the result is "Valley, North" and " 090", with the space
  // kept.
  if (comma == std::string::npos || comma == 0) return std::nullopt;
  return std::make_pair(line.substr(0, comma), line.substr(comma + 1));
}

}  // namespace

// Joins exactly two files of the same station but different components into one record, with the
// first path as the main component. Stations "A" with " 000" and " 090" give one row; two files
// with the same component, or one that At2Station cannot read, give two. If the joined record is
// refused, the files are not tried singly. In the loop, a refused file does not stop those after
// it.
void WorkbenchWindow::AddRecordFiles(const std::vector<std::string>& paths) {
  if (paths.size() == 2) {
    const auto a = At2Station(paths[0]), b = At2Station(paths[1]);
    if (a && b && a->first == b->first && a->second != b->second) {
      StudyRecord r{paths[0], false, 1.0};
      r.component2 = paths[1];
      AddRecord(r);
      return;
    }
  }
  for (const std::string& p : paths) AddRecord({p, false, 1.0});
}

// Rewrites all the cells of a row that must already exist. filling_ is set throughout, so that the
// edit handler does not take these changes for a user's. The values come from the caller, and
// records_ is not read here.
void WorkbenchWindow::FillRow(int row, const StudyRecord& r, const RecordInfo& info) {
  filling_ = true;
  // setItem hands the new item to the table, which deletes the one it replaces; pointers to the
  // row's old cells are invalid afterwards.
  const auto cell = [&](int col, const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (col > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(row, col, item);
  };
  cell(0, QText(r.given), false);
  table_->item(row, 0)->setToolTip(QText(info.path.string()));
  cell(1, NumText(r.scale), true);
  cell(2, QString::number(info.points), false);
  cell(3, NumText(info.dtS) + (info.uniform ? QString() : QStringLiteral(" (varies)")), false);
  cell(4, NumText(info.durationS), false);
  cell(5, QString::number(info.pgaG, 'f', 4), false);
  // The second component's file name; its path, and a note when the lengths
  // differ, in the tooltip.
  cell(6, QText(info.path2.filename().string()), false);
  // With 4000 points in the first component and 3500 in the second, the note reads "(3500 points:
  // the first 3500 of each component are used)".
  if (!info.path2.empty())
    table_->item(row, 6)->setToolTip(
        QText(info.path2.string()) +
        (info.points2 == info.points
             ? QString()
             : QStringLiteral(" (%1 points: the first %2 of each component are used)")
                   .arg(info.points2)
                   .arg(std::min(info.points, info.points2))));
  // Uses the path InspectRecord found, not the name as given.
  const auto [arias, d595] = AriasAndDuration(r, info.path);
  cell(7, arias, false);
  cell(8, d595, false);
  filling_ = false;
}

// Erases the same index from records_ and the table, so later records and rows move up together. A
// row out of range is ignored.
void WorkbenchWindow::RemoveRecord(int row) {
  if (row < 0 || row >= RecordCount()) return;
  records_.erase(records_.begin() + row);
  table_->removeRow(row);
}

// Tries the scale on a copy and stores it only when InspectRecord accepts it. False means nothing
// was changed: a refused scale or record is reported through Fail, a row out of range is not.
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
    Fail(QStringLiteral("The record %1: %2").arg(QText(r.given), QText(e.what())));
    return false;
  }
}

// Sets the second component, or removes it when path is empty. As in SetScale, the change is made
// on a copy and stored only after the inspection.
bool WorkbenchWindow::SetComponent2(int row, const std::string& path) {
  if (row < 0 || row >= RecordCount()) return false;
  StudyRecord r = records_[row];
  if (path.empty()) {
    r.component2.clear();
  } else {
    const std::filesystem::path p(path);
    // A relative path is stored joined to the work folder: "b.at2" with the folder "/w" becomes
    // "/w/b.at2".
    r.component2 = (p.is_absolute() ? p : workDir_ / p).string();
  }
  Study probe;
  probe.workDir = workDir_;
  probe.recordDirs = RecordFolders();
  try {
    const RecordInfo info = InspectRecord(r, probe);
    records_[row] = r;
    FillRow(row, r, info);
    return true;
  } catch (const Error& e) {
    Fail(QStringLiteral("The second component of %1: %2").arg(QText(r.given), QText(e.what())));
    return false;
  }
}

int WorkbenchWindow::RecordCount() const { return static_cast<int>(records_.size()); }

}  // namespace osc::ui
