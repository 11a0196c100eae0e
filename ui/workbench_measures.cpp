// The workbench records' intensity measures: Arias intensity and D5-95 in
// the records table, every measure of the selected records in a dialog.
#include <QDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "model/error.h"
#include "motion/intensity_measures.h"
#include "ui/window_logic.h"
#include "ui/workbench_text.h"
#include "ui/workbench_window.h"

namespace osc::ui {

// An osc::Error from reading or from measuring ends as two dashes, so one bad record does not stop
// its caller.
std::pair<QString, QString> WorkbenchWindow::AriasAndDuration(const StudyRecord& r,
                                                              const std::filesystem::path& path) {
  try {
    // The measures read from the samples alone: well under a millisecond.
    const IntensityMeasures m = TimeDomainMeasures(ReadScaledRecord(r, path, nullptr), 0.05);
    return {QString::number(m.ariasMS, 'g', 4), QString::number(m.d595S, 'g', 4)};
  } catch (const Error&) {
    return {QStringLiteral("-"), QStringLiteral("-")};  // an all-zero record: undefined
  }
}

void WorkbenchWindow::ShowMeasures() {
  std::vector<int> rows;
  for (const QModelIndex& i : table_->selectionModel()->selectedRows()) rows.push_back(i.row());
  // Without a selected row the current cell's row serves, so clicking into the table is enough.
  if (rows.empty() && table_->currentRow() >= 0) rows.push_back(table_->currentRow());
  if (rows.empty()) {
    Fail(QStringLiteral("Measures: select one or more records in the table first"));
    return;
  }
  // The selection model need not list rows in table order, so they are sorted to match the records
  // table.
  std::sort(rows.begin(), rows.end());
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("MeasuresDialog"));
  dialog->setWindowTitle(QStringLiteral("Intensity measures"));
  // The dialog is shown without blocking and its parent is the main window, so without this
  // attribute closed dialogs would pile up until that window goes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const auto& names = MeasureColumns();
  auto* t =
      new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(names.size()) + 1, dialog);
  t->setObjectName(QStringLiteral("MeasuresTable"));
  QStringList header{QStringLiteral("record")};
  for (const std::string& n : names) header << QString::fromStdString(n);
  t->setHorizontalHeaderLabels(header);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // An otherwise empty study that carries the folders StudyRecordPath resolves a record's path
  // with.
  Study probe;
  probe.workDir = workDir_;
  probe.recordDirs = RecordFolders();
  for (size_t i = 0; i < rows.size(); ++i) {
    const StudyRecord& r = records_[static_cast<size_t>(rows[i])];
    const int row = static_cast<int>(i);
    t->setItem(row, 0, new QTableWidgetItem(QText(r.given)));
    try {
      const RawRecord raw = ReadScaledRecord(r, StudyRecordPath(r, probe), nullptr);
      const std::vector<double> v = MeasureValues(ComputeMeasures(raw));
      for (size_t k = 0; k < v.size(); ++k)
        t->setItem(row, static_cast<int>(k) + 1,
                   new QTableWidgetItem(QString::number(v[k], 'g', 6)));
    } catch (const Error& e) {
      // The message takes the first measure's cell and the rest of the row stays empty; the loop
      // goes on with the next record.
      t->setItem(row, 1, new QTableWidgetItem(QText(e.what())));
    }
  }
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  auto* v = new QVBoxLayout(dialog);
  v->addWidget(t);
  // The height grows by 30 pixels a row: three records give 120 + 90 = 210.
  dialog->resize(900, 120 + 30 * static_cast<int>(rows.size()));
  dialog->show();
}

}  // namespace osc::ui
