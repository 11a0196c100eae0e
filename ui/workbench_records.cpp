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
#include <cmath>

#include "data/record.h"
#include "model/error.h"
#include "model/number_text.h"
#include "ui/window_logic.h"
#include "ui/workbench_text.h"

namespace osc::ui {

void WorkbenchWindow::BuildRecords(QWidget* panel) {
  auto* box = new QGroupBox(QStringLiteral("Records"), panel);
  auto* v = new QVBoxLayout(box);
  table_ = new QTableWidget(0, 8, box);
  table_->setObjectName(QStringLiteral("Records"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Record"), QStringLiteral("Scale"),
                                     QStringLiteral("Points"), QStringLiteral("dt (s)"),
                                     QStringLiteral("Duration (s)"), QStringLiteral("PGA (g)"),
                                     QStringLiteral("Arias (m/s)"), QStringLiteral("D5-95 (s)")});
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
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
  row2->addWidget(addFile);
  row2->addWidget(remove);
  auto* measures = new QPushButton(QStringLiteral("Measures..."), box);
  measures->setObjectName(QStringLiteral("Measures"));
  measures->setToolTip(QStringLiteral("Every intensity measure of the selected records"));
  row2->addWidget(measures);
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
  connect(measures, &QPushButton::clicked, this, [this] { ShowMeasures(); });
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
      item->setText(NumText(records_[item->row()].scale));
      filling_ = false;
    }
  });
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
    Fail(QStringLiteral("The record %1 cannot be used: %2").arg(QText(r.given), QText(e.what())));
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
  cell(0, QText(r.given), false);
  table_->item(row, 0)->setToolTip(QText(info.path.string()));
  cell(1, NumText(r.scale), true);
  cell(2, QString::number(info.points), false);
  cell(3, NumText(info.dtS) + (info.uniform ? QString() : QStringLiteral(" (varies)")), false);
  cell(4, NumText(info.durationS), false);
  cell(5, QString::number(info.pgaG, 'f', 4), false);
  const auto [arias, d595] = AriasAndDuration(r, info.path);
  cell(6, arias, false);
  cell(7, d595, false);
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
    Fail(QStringLiteral("The record %1: %2").arg(QText(r.given), QText(e.what())));
    return false;
  }
}

int WorkbenchWindow::RecordCount() const { return static_cast<int>(records_.size()); }

}  // namespace osc::ui
