/*
 * Shows a finished sliding-block run as a table and a grouped bar chart, and writes the same run
 * as CSV text. Show goes through the rows record by record, with the yield coefficients as the
 * inner loop, and fills the table and bars_ in one pass; the chart is then drawn from bars_, so
 * the two agree. This relies on the row of record r and coefficient k lying at r * K + k, K being
 * the number of coefficients. The CSV text is built from the outcome alone, so it does not depend
 * on the rounding or the state of the widgets.
 */
#include "ui/workbench_sliding.h"

#include <qcustomplot.h>

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "study/csv_writer.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_text.h"

namespace osc::ui {

namespace {

QString Shortest(double v) { return QString::fromStdString(FormatShortest(v)); }

// A record's name under its group of bars: the file name (not the folder)
// and its scale when it is not 1.
QString RecordLabel(const StudyRecord& r) {
  QString n = QString::fromStdString(r.given);
  // A catalogue name is not a path, so it is kept whole. A file "motions/a.txt" with scale 1.5 is
  // labelled "a.txt x1.5".
  if (!r.catalogue) n = QFileInfo(n).fileName();
  if (r.scale != 1) n += QStringLiteral(" x") + Shortest(r.scale);
  return n;
}

}  // namespace

std::string SlidingCsvText(const SlidingOutcome& o) {
  return SlidingCommentBlock(o.study, o.sliding, o.rows) +
         SlidingRowsCsv(o.study, o.sliding, o.rows);
}

SlidingView::SlidingView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SlidingView"));
  auto* layout = new QVBoxLayout(this);
  auto* split = new QSplitter(Qt::Vertical, this);
  chart_ = new QCustomPlot(split);
  chart_->setObjectName(QStringLiteral("SlidingChart"));
  chart_->setMinimumSize(360, 240);
  chart_->legend->setVisible(true);
  chart_->legend->setFont(QFont(font().family(), 8));
  chart_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
  chart_->yAxis->setLabel(QStringLiteral("Permanent displacement (mm)"));
  chart_->xAxis->setLabel(QStringLiteral("Record"));
  table_ = new QTableWidget(0, 5, split);
  table_->setObjectName(QStringLiteral("SlidingTable"));
  table_->setHorizontalHeaderLabels({QStringLiteral("record"), QStringLiteral("scale"),
                                     QStringLiteral("k_y (g)"), QStringLiteral("displacement (mm)"),
                                     QStringLiteral("sliding time (s)")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  // The order of these two calls fixes the indexes used below: 0 is the chart, 1 the table, and
  // they share spare height 3 to 2.
  split->addWidget(chart_);
  split->addWidget(table_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);
  auto* hint = new QLabel(
      QStringLiteral("Sliding block: Export CSV and Copy take the table with its \"# \" block; "
                     "Export Plot Image the bar chart."),
      this);
  hint->setEnabled(false);
  hint->setWordWrap(true);
  layout->addWidget(hint);
}

// Replaces what the view showed before. The loops use the same r for o.rows.records and
// o.study.records, so both must list the records in the same order, and o.rows.rows must hold R *
// K entries.
void SlidingView::Show(const SlidingOutcome& o) {
  const std::size_t R = o.rows.records.size(), K = o.sliding.yieldCoefficients.size();
  table_->setRowCount(static_cast<int>(R * K));
  // Empty series drop the points of the last run; the loop below only appends.
  bars_.assign(K, PlotCurve{});
  for (std::size_t k = 0; k < K; ++k)
    bars_[k].name =
        QStringLiteral("k_y = ") + Shortest(o.sliding.yieldCoefficients[k]) + QStringLiteral(" g");
  for (std::size_t r = 0; r < R; ++r)
    for (std::size_t k = 0; k < K; ++k) {
      const SlidingResult& row = o.rows.rows[r * K + k];
      const double mm = row.displacementM * 1000;
      // The sliding time is empty when the block never slid, as in the file.
      const bool slid = row.lastSlideEndS >= 0 || row.slidingDurationS > 0;
      // One text per column, in the order of the table's header.
      const QString cells[] = {QString::fromStdString(o.rows.records[r].given),
                               Shortest(o.study.records[r].scale),
                               Shortest(o.sliding.yieldCoefficients[k]), Shortest(mm),
                               slid ? Shortest(row.lastSlideEndS) : QString()};
      // Shown to 4 digits and 0.01 s; the file's digits under Qt::UserRole
      // and in the tooltip.
      const QString shown[] = {cells[0], cells[1], cells[2], QString::number(mm, 'g', 4),
                               slid ? QString::number(row.lastSlideEndS, 'f', 2) : QString()};
      for (int c = 0; c < 5; ++c) {
        auto* item = new QTableWidgetItem(shown[c]);
        item->setData(Qt::UserRole, cells[c]);
        // Only the last two columns are rounded, so only they need the full digits in a tooltip.
        if (c > 2) item->setToolTip(cells[c]);
        if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(static_cast<int>(r * K + k), c, item);
      }
      // Groups stand at x = 1 to R, the same places the axis ticks are put at below.
      bars_[k].x.push_back(static_cast<double>(r + 1));
      bars_[k].y.push_back(mm);
    }
  table_->resizeColumnsToContents();

  // One group of bars per record, side by side within the group.
  chart_->clearPlottables();
  auto* group = new QCPBarsGroup(chart_);
  group->setSpacingType(QCPBarsGroup::stAbsolute);
  // With absolute spacing this is one pixel, whatever the zoom.
  group->setSpacing(1);
  // Groups are 1 apart and share 0.8 of it, which leaves a gap between records: 4 coefficients
  // give bars 0.2 wide. The max avoids a division by zero for an empty list.
  const double width = 0.8 / static_cast<double>(std::max<std::size_t>(K, 1));
  double top = 0;
  for (std::size_t k = 0; k < K; ++k) {
    auto* bars = new QCPBars(chart_->xAxis, chart_->yAxis);
    bars->setName(bars_[k].name);
    bars->setWidth(width);
    bars->setPen(QPen(CurveColour(static_cast<int>(k)).darker(130)));
    bars->setBrush(CurveColour(static_cast<int>(k)));
    // The true says that the keys are already sorted, which holds because r only rises in the loop
    // above.
    bars->setData(bars_[k].x, bars_[k].y, true);
    bars->setBarsGroup(group);
    for (double y : bars_[k].y) top = std::max(top, y);
  }
  auto ticker = QSharedPointer<QCPAxisTickerText>::create();
  for (std::size_t r = 0; r < R; ++r)
    ticker->addTick(static_cast<double>(r + 1), RecordLabel(o.study.records[r]));
  chart_->xAxis->setTicker(ticker);
  chart_->xAxis->setSubTicks(false);
  chart_->xAxis->setTickLength(0, 4);
  // The outer groups reach 0.4 past their centres, which leaves a margin of 0.2: for 3 records the
  // axis runs from 0.4 to 3.6 and the first group starts at about 0.6.
  chart_->xAxis->setRange(0.4, static_cast<double>(R) + 0.6);
  // Room above the tallest bar for the legend; 1 mm when nothing slid.
  chart_->yAxis->setRange(0, top > 0 ? top * 1.3 : 1);
  chart_->replot();
}

}  // namespace osc::ui
