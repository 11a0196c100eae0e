// The workbench's view of an incremental dynamic analysis: the IDA curves
// (ductility demand against intensity, one per record, collapses marked, with
// the suite's 16/50/84 % fractile curves), the collapse fragility with the
// capacities as the points of their empirical distribution, and the
// capacities table. A double click on a run asks for its histories.
#pragma once

#include <QTabWidget>
#include <QVector>
#include <optional>
#include <string>
#include <vector>

#include "collapse/fragility.h"
#include "collapse/ida_suite.h"

class QCustomPlot;
class QLabel;
class QTableWidget;

namespace osc::ui {

struct IdaShown {
  std::vector<std::string> names;  // the records as given (the table's first column)
  std::vector<QString> labels;     // the records as the legend names them
  std::vector<IdaRecordResult> results;
  QString imCaption;      // the IM axis' caption with its unit: "Sa(T1 = 0.5 s) (g)"
  double collapseMu = 0;  // the ductility of the collapse limit
  std::optional<double> designIm;
};

class IdaView : public QTabWidget {
  Q_OBJECT

 public:
  explicit IdaView(QWidget* parent = nullptr);

  void Show(const IdaShown& shown);
  // Empty plots and table, and `hint` where the curves go.
  void ShowEmpty(const QString& hint);

  QCustomPlot* CurvesPlot() const { return curves_; }
  QCustomPlot* FragilityPlot() const { return fragility_; }
  QTableWidget* Table() const { return table_; }
  // The capacities drawn on the fragility plot: IM (g) and fraction collapsed.
  const QVector<double>& EmpiricalIm() const { return empiricalIm_; }
  const QVector<double>& EmpiricalP() const { return empiricalP_; }
  const std::optional<FragilityFit>& Fit() const { return fit_; }
  // The line under the fragility plot: median, beta, censored records.
  QString FragilityText() const;
  // The capacities table as CSV text (what Copy takes).
  QString CapacitiesText() const { return capacitiesCsv_; }

  // Where run `run` of record `record` is drawn on the IDA curves, in pixels
  // (the plot laid out at its current size).
  QPointF RunPixel(int record, int run) const;
  // The run drawn nearest to pixel `px` within `maxPx`: {record, run}, or
  // {-1, -1}.
  std::pair<int, int> RunAt(const QPointF& px, double maxPx) const;

 signals:
  void runActivated(int record, int run);

 private:
  void DrawCurves();
  void DrawFragility();
  void FillTable();

  IdaShown shown_;
  struct RunPoint {
    int record, run;
    double x, y;  // mu, IM
  };
  std::vector<RunPoint> points_;
  std::optional<FragilityFit> fit_;
  QVector<double> empiricalIm_, empiricalP_;
  QString capacitiesCsv_;
  QCustomPlot* curves_ = nullptr;
  QCustomPlot* fragility_ = nullptr;
  QLabel* fragilityText_ = nullptr;
  QTableWidget* table_ = nullptr;
};

}  // namespace osc::ui
