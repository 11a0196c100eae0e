// The workbench's sliding-block results: the permanent displacement of a
// rigid block for each record and yield coefficient, as a table and as a
// grouped bar chart (one group per record, one bar per k_y).
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "study/sliding_study.h"
#include "study/study.h"
#include "ui/workbench_plot.h"

class QCustomPlot;
class QTableWidget;

namespace osc::ui {

// A sliding-block run: what was asked, and its rows or the reason it failed.
struct SlidingOutcome {
  Study study;
  SlidingStudy sliding;
  SlidingRows rows;
  std::string error;  // empty when the rows are complete
};

// The CSV file of a run: the "# " block and the rows, as oscilab-spectra
// --oscillator sliding writes them.
std::string SlidingCsvText(const SlidingOutcome& o);

class SlidingView : public QWidget {
  Q_OBJECT

 public:
  explicit SlidingView(QWidget* parent = nullptr);

  void Show(const SlidingOutcome& o);

  // Columns: record, scale, k_y (g), displacement (mm), sliding time (s);
  // each cell's Qt::UserRole holds the CSV file's text of it.
  QTableWidget* table() const { return table_; }
  QCustomPlot* chart() const { return chart_; }
  // One series per k_y (its legend name): x the record's group 1..R, y the
  // displacement (mm).
  const std::vector<PlotCurve>& Bars() const { return bars_; }

 private:
  QTableWidget* table_ = nullptr;
  QCustomPlot* chart_ = nullptr;
  std::vector<PlotCurve> bars_;
};

}  // namespace osc::ui
