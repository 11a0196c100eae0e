/*
 * Presents one incremental dynamic analysis as three tabs: curves, collapse fragility and a
 * capacities table. Show empties everything through ShowEmpty, stores its argument in shown_ and
 * then runs the three fill steps, which read from there. DrawCurves also notes in points_ where it
 * put the runs it drew; RunPixel and RunAt search that list, so a double click can be turned back
 * into record and run numbers. DrawFragility keeps the fit and the empirical points for the
 * accessors, and FillTable keeps the CSV text for copying. The labels must have an entry for each
 * result, as they are matched by position without a check.
 */
#include "ui/ida_view.h"

#include <qcustomplot.h>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "collapse/fractile_curves.h"
#include "model/number_text.h"
#include "study/ida_capacities.h"
#include "ui/workbench_plot.h"

namespace osc::ui {

namespace {

// Four significant digits: what a reader compares (the table's copy and the
// tooltips have every digit).
QString Num(double x) { return QString::number(x, 'g', 4); }

// The cells of one CSV line (quoted cells may hold commas and doubled quotes).
QStringList CsvCells(const QString& line) {
  QStringList cells;
  QString cell;
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      // Two quotes inside a quoted cell stand for one, so the second is skipped and the cell stays
      // open. The line "a ""b"", c",2 gives the cells a "b", c and 2.
      if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
        cell += c;
        ++i;
      } else if (c == QLatin1Char('"')) {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == QLatin1Char('"')) {
      quoted = true;
    } else if (c == QLatin1Char(',')) {
      cells << cell;
      cell.clear();
    } else {
      cell += c;
    }
  }
  // No comma follows the last cell, so it is added after the loop; an empty line therefore gives
  // one empty cell.
  cells << cell;
  return cells;
}

// The legend in the corner `corner` of the data, where the curves leave room.
QCustomPlot* NewPlot(QWidget* parent, const QString& name, Qt::Alignment corner) {
  auto* p = new QCustomPlot(parent);
  p->setObjectName(name);
  p->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  p->legend->setVisible(true);
  p->legend->setFont(QFont(p->font().family(), 8));
  // Element 0 of the inset layout is the legend that QCustomPlot puts there by default.
  p->axisRect()->insetLayout()->setInsetAlignment(0, corner);
  p->setMinimumSize(360, 280);
  return p;
}

}  // namespace

IdaView::IdaView(QWidget* parent) : QTabWidget(parent) {
  setObjectName(QStringLiteral("IdaView"));
  curves_ = NewPlot(this, QStringLiteral("IdaCurves"), Qt::AlignTop | Qt::AlignLeft);
  addTab(curves_, QStringLiteral("IDA curves"));
  auto* frag = new QWidget(this);
  auto* fl = new QVBoxLayout(frag);
  fl->setContentsMargins(0, 0, 0, 0);
  fragility_ = NewPlot(frag, QStringLiteral("IdaFragility"), Qt::AlignBottom | Qt::AlignRight);
  fragilityText_ = new QLabel(frag);
  fragilityText_->setObjectName(QStringLiteral("IdaFragilityText"));
  fragilityText_->setWordWrap(true);
  fragilityText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fl->addWidget(fragility_, 1);
  fl->addWidget(fragilityText_);
  addTab(frag, QStringLiteral("Fragility"));
  table_ = new QTableWidget(this);
  table_->setObjectName(QStringLiteral("IdaCapacities"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  addTab(table_, QStringLiteral("Capacities"));
  // Ctrl+C on the table takes the whole table as CSV text.
  auto* copy = new QShortcut(QKeySequence::Copy, table_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this,
          [this] { QApplication::clipboard()->setText(capacitiesCsv_); });
  // The click may miss a marker by up to 12 pixels. Beyond that RunAt returns -1 and no signal is
  // sent.
  connect(curves_, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent* e) {
    const auto [record, run] = RunAt(e->position(), 12);
    if (record >= 0) emit runActivated(record, run);
  });
  // Has to come last, because ShowEmpty uses the plots, the label and the table created above.
  ShowEmpty(QStringLiteral("Add records, choose the IDA settings and press Run."));
}

// Resets the stored results together with the widgets, so the accessors can't report a fit or a
// table that is no longer on screen.
void IdaView::ShowEmpty(const QString& hint) {
  shown_ = IdaShown{};
  points_.clear();
  fit_.reset();
  empiricalIm_.clear();
  empiricalP_.clear();
  capacitiesCsv_.clear();
  for (QCustomPlot* p : {curves_, fragility_}) {
    p->clearGraphs();
    // The IDA curves are QCPCurve objects, which clearGraphs leaves in place.
    p->clearPlottables();
    p->clearItems();
    p->legend->setVisible(false);
  }
  auto* text = new QCPItemText(curves_);
  // Placed by fractions of the axis rectangle, so the hint stays in the middle whatever the ranges
  // are and however the user drags or zooms.
  text->position->setType(QCPItemPosition::ptAxisRectRatio);
  text->position->setCoords(0.5, 0.5);
  text->setColor(QColor(110, 110, 110));
  text->setText(hint);
  fragilityText_->clear();
  table_->clear();
  table_->setRowCount(0);
  table_->setColumnCount(0);
  curves_->replot();
  fragility_->replot();
}

void IdaView::Show(const IdaShown& shown) {
  ShowEmpty(QString());
  // ShowEmpty has just added its hint item, blank here, and it is not wanted among the curves.
  curves_->clearItems();
  shown_ = shown;
  DrawCurves();
  DrawFragility();
  FillTable();
}

void IdaView::DrawCurves() {
  QCustomPlot* p = curves_;
  p->legend->setVisible(true);
  p->xAxis->setLabel(QStringLiteral("Ductility demand \u03bc (-)"));
  p->yAxis->setLabel(shown_.imCaption);
  const double edge = shown_.collapseMu;
  double top = 0;
  for (std::size_t r = 0; r < shown_.results.size(); ++r) {
    const RecordTrace& t = shown_.results[r].trace;
    const QColor colour = CurveColour(static_cast<int>(r));
    // The curve through (0, 0) and the runs that stood, in the order of IM.
    std::vector<int> order(t.runs.size());
    // Indices are sorted instead of the runs, because points_ and runActivated need the run's
    // position in the trace. Intensities 0.2, 0.8 and 0.4 give the order 0, 2, 1; the stable sort
    // keeps runs of equal intensity in trace order.
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return t.runs[a].im < t.runs[b].im; });
    // A QCPCurve joins its points in the order they are added. A QCPGraph would sort them by
    // ductility and misdraw a record whose ductility drops as the intensity rises.
    auto* curve = new QCPCurve(p->xAxis, p->yAxis);
    curve->setName(shown_.labels[r]);
    curve->setPen(QPen(colour, 1.6));
    curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colour, colour, 5));
    auto* crosses = new QCPGraph(p->xAxis, p->yAxis);
    crosses->setLineStyle(QCPGraph::lsNone);
    crosses->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCross, QPen(colour, 2), Qt::NoBrush, 10));
    // New plottables enter the legend by themselves; taking the extra ones out leaves one row per
    // record.
    crosses->removeFromLegend();
    QVector<double> cx, cy;
    curve->addData(0, 0);
    double lastStanding = 0, lastMu = 0;
    for (int k : order) {
      const TraceRun& run = t.runs[k];
      // A failed run gets no marker and no entry in points_, so it can't be clicked, and it does
      // not stretch the intensity axis.
      if (run.outcome.failed) continue;
      top = std::max(top, run.im);
      if (run.outcome.collapsed) {
        // Drawn at the collapse ductility, the right edge of the curves.
        cx.push_back(edge);
        cy.push_back(run.im);
        points_.push_back({static_cast<int>(r), k, edge, run.im});
        continue;
      }
      if (t.end == TraceEnd::Collapsed && run.im > t.imCollapse) {
        // Standing above the capacity (a resurrection): a ring off the curve.
        auto* ring = new QCPGraph(p->xAxis, p->yAxis);
        ring->setLineStyle(QCPGraph::lsNone);
        ring->setScatterStyle(
            QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(colour, 1.5), Qt::NoBrush, 8));
        ring->addData(run.outcome.mu, run.im);
        ring->removeFromLegend();
        // The ring can still be clicked, but lastStanding and lastMu stay as they are, so the
        // dotted line below starts from the curve's own last point.
        points_.push_back({static_cast<int>(r), k, run.outcome.mu, run.im});
        continue;
      }
      curve->addData(run.outcome.mu, run.im);
      // Runs come in rising intensity, so both values end up describing the highest run on the
      // curve, even if an earlier one had a larger ductility.
      lastStanding = std::max(lastStanding, run.im);
      lastMu = run.outcome.mu;
      points_.push_back({static_cast<int>(r), k, run.outcome.mu, run.im});
    }
    // A collapsed record's curve goes flat from its last standing run to the
    // collapse ductility at its capacity.
    if (t.end == TraceEnd::Collapsed && edge > lastMu) {
      auto* flat = new QCPCurve(p->xAxis, p->yAxis);
      flat->setPen(QPen(colour, 1.2, Qt::DotLine));
      flat->addData(lastMu, lastStanding);
      flat->addData(edge, t.imCollapse);
      flat->removeFromLegend();
    }
    crosses->setData(cx, cy);
  }
  // The fractiles: IM given ductility; a record that has not reached a
  // ductility (censored) leaves the fractiles above it unknown.
  std::vector<RecordTrace> traces;
  for (const IdaRecordResult& res : shown_.results) traces.push_back(res.trace);
  const std::vector<FractileRow> rows = FractileCurves(traces);
  const struct {
    const char* name;
    // A member pointer picks the column of FractileRow, so one loop can draw the three curves.
    double FractileRow::*value;
    Qt::PenStyle style;
  } fractiles[] = {{"16 % fractile", &FractileRow::p16, Qt::DashLine},
                   {"50 % fractile (median)", &FractileRow::p50, Qt::SolidLine},
                   {"84 % fractile", &FractileRow::p84, Qt::DashLine}};
  for (const auto& f : fractiles) {
    auto* g = new QCPCurve(p->xAxis, p->yAxis);
    g->setName(QString::fromUtf8(f.name));
    g->setPen(QPen(Qt::black, f.style == Qt::SolidLine ? 3 : 2, f.style));
    if (!rows.empty()) g->addData(0, 0);
    // Values that are not finite are left out, so a fractile curve ends at its last known point.
    for (const FractileRow& row : rows)
      if (std::isfinite(row.*(f.value))) g->addData(row.mu, row.*(f.value));
  }
  if (edge > 0) {
    auto* line = new QCPItemStraightLine(p);
    // A straight line item runs on beyond its two points, so equal x values give a vertical across
    // the whole plot.
    line->point1->setCoords(edge, 0);
    line->point2->setCoords(edge, 1);
    line->setPen(QPen(QColor(150, 150, 150), 1, Qt::DashDotLine));
    // This graph never gets data; it exists for its legend row, which explains the crosses of all
    // colours with a black one.
    auto* crossLegend = new QCPGraph(p->xAxis, p->yAxis);
    crossLegend->setName(QStringLiteral("collapse (\u03bc %1)").arg(Num(edge)));
    crossLegend->setLineStyle(QCPGraph::lsNone);
    crossLegend->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCross, QPen(Qt::black, 2), Qt::NoBrush, 10));
  }
  // The extra 5 % keeps markers at the collapse ductility or the top intensity from being cut in
  // half. The fallback of 1 avoids a range of zero width when there is nothing to scale by.
  p->xAxis->setRange(0, (edge > 0 ? edge : 1) * 1.05);
  p->yAxis->setRange(0, (top > 0 ? top : 1) * 1.05);
  p->replot();
}

void IdaView::DrawFragility() {
  QCustomPlot* p = fragility_;
  p->xAxis->setLabel(shown_.imCaption);
  p->yAxis->setLabel(QStringLiteral("Probability of collapse (-)"));
  std::vector<double> caps, censored;
  int counted = 0;
  for (const IdaRecordResult& res : shown_.results) {
    // Failed records are left out of the fit and also of `counted`, the denominator of the
    // empirical fractions.
    if (res.trace.end == TraceEnd::Failed) continue;
    ++counted;
    if (res.trace.end == TraceEnd::Collapsed) caps.push_back(res.trace.imCollapse);
    if (res.trace.end == TraceEnd::Censored) censored.push_back(res.trace.imHighest);
  }
  fit_ = FitFragility(caps, censored);
  // The empirical distribution: the i-th smallest capacity at i / n, the
  // fraction of the n traced records that collapsed at or below it.
  std::vector<double> sorted = caps;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    empiricalIm_.push_back(sorted[i]);
    // Capacities 0.5 and 0.8 with one censored record give n = 3 and heights of 1/3 and 2/3, so
    // with censored records the points stay below 1. The division is sound because a capacity in
    // the list means `counted` is at least 1.
    empiricalP_.push_back(static_cast<double>(i + 1) / counted);
  }
  // Collects the largest intensity drawn: capacities, censored records, the end of the fit and the
  // design value each widen it in turn.
  double right = sorted.empty() ? 1 : sorted.back();
  for (double c : censored) right = std::max(right, c);
  p->legend->setVisible(true);
  if (fit_) {
    auto* g = p->addGraph();
    g->setName(QStringLiteral("lognormal fit (%1)").arg(QString::fromStdString(fit_->method)));
    g->setPen(QPen(Qt::black, 2));
    for (const auto& [im, prob] : FragilityGrid(*fit_, caps)) g->addData(im, prob);
    right = std::max(right, FragilityGrid(*fit_, caps).back().first);
  }
  auto* pts = p->addGraph();
  pts->setName(QStringLiteral("capacities: i-th smallest at i / %1").arg(counted));
  pts->setLineStyle(QCPGraph::lsNone);
  pts->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(QColor(214, 39, 40), 2),
                                       QBrush(Qt::white), 8));
  pts->setData(empiricalIm_, empiricalP_);
  if (!censored.empty()) {
    auto* cens = p->addGraph();
    cens->setName(
        QStringLiteral("%1 censored: no collapse up to the IM shown").arg(censored.size()));
    cens->setLineStyle(QCPGraph::lsNone);
    cens->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssTriangle, QPen(Qt::darkGray, 2), Qt::NoBrush, 8));
    // The triangles sit on the axis because a censored record has no collapse fraction of its own;
    // just their intensity carries meaning.
    for (double c : censored) cens->addData(c, 0);
  }
  if (shown_.designIm) {
    auto* line = new QCPItemStraightLine(p);
    line->point1->setCoords(*shown_.designIm, 0);
    line->point2->setCoords(*shown_.designIm, 1);
    line->setPen(QPen(QColor(33, 102, 172), 1, Qt::DashLine));
    auto* label = new QCPItemText(p);
    label->position->setCoords(*shown_.designIm, 0.5);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setRotation(-90);
    label->setColor(QColor(33, 102, 172));
    label->setText(QStringLiteral("design IM %1 g").arg(Num(*shown_.designIm)));
    right = std::max(right, *shown_.designIm);
  }
  p->xAxis->setRange(0, right * 1.05);
  // Slightly above 1, so that a point at probability 1 is drawn whole.
  p->yAxis->setRange(0, 1.02);
  p->replot();

  QString text = QStringLiteral("%1 of %2 records collapsed").arg(caps.size()).arg(counted);
  if (!censored.empty())
    text +=
        QStringLiteral("; %1 censored (no collapse up to the highest IM run)").arg(censored.size());
  // The summary counts against `counted`, so the failed records are named separately to account
  // for the full suite.
  if (counted < static_cast<int>(shown_.results.size()))
    text += QStringLiteral("; %1 failed, left out")
                .arg(static_cast<int>(shown_.results.size()) - counted);
  if (fit_) {
    text += QStringLiteral(". Median %1 g, \u03b2 %2 (%3)")
                .arg(Num(fit_->median), Num(fit_->beta), QString::fromStdString(fit_->method));
    // The margin needs both a fit and a design intensity: a median of 0.9 g against 0.6 g gives
    // 1.5.
    if (shown_.designIm)
      text += QStringLiteral("; collapse margin median / design IM = %1")
                  .arg(Num(fit_->median / *shown_.designIm));
  } else {
    text += QStringLiteral(". No lognormal fit: it needs two different capacities");
  }
  fragilityText_->setText(text + QLatin1Char('.'));
}

QString IdaView::FragilityText() const { return fragilityText_->text(); }

void IdaView::FillTable() {
  // The table is filled by parsing the same text that is copied, so the screen and the clipboard
  // come from one source.
  capacitiesCsv_ = QString::fromStdString(IdaCapacitiesTable(shown_.names, shown_.results));
  const QStringList lines = capacitiesCsv_.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const QStringList headers = {QStringLiteral("Record"),
                               QStringLiteral("IM1 (g)"),
                               QStringLiteral("Scale, no collapse (-)"),
                               QStringLiteral("Scale, collapse (-)"),
                               QStringLiteral("IM, no collapse (g)"),
                               QStringLiteral("IM, collapse (g)"),
                               QStringLiteral("Runs"),
                               QStringLiteral("Status")};
  table_->setColumnCount(static_cast<int>(headers.size()));
  table_->setHorizontalHeaderLabels(headers);
  // The first line holds the CSV's own headings, which are replaced by those above. The text must
  // therefore have at least that line, or the count would be negative.
  table_->setRowCount(static_cast<int>(lines.size()) - 1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList cells = CsvCells(lines[i]);
    for (qsizetype c = 0; c < cells.size() && c < headers.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      bool number = false;
      const double v = cells[c].toDouble(&number);
      // Columns 1 to 5 hold the scales and intensities. The limits keep a record named 101 as text
      // and the run count unrounded. A cell of 0.123456 shows 0.1235 and has the full text as its
      // tooltip.
      if (number && c >= 1 && c <= 5) {
        item->setText(Num(v));
        item->setToolTip(cells[c]);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      }
      table_->setItem(static_cast<int>(i - 1), static_cast<int>(c), item);
    }
  }
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setStretchLastSection(true);
}

// Converts with the current axis ranges, so the result is out of date after a drag or zoom. A
// failed or unknown run gives (-1, -1).
QPointF IdaView::RunPixel(int record, int run) const {
  for (const RunPoint& p : points_)
    if (p.record == record && p.run == run)
      return {curves_->xAxis->coordToPixel(p.x), curves_->yAxis->coordToPixel(p.y)};
  return {-1, -1};
}

std::pair<int, int> IdaView::RunAt(const QPointF& px, double maxPx) const {
  std::pair<int, int> best{-1, -1};
  // Distances are compared squared, which saves the root: a limit of 12 pixels becomes 144, and an
  // offset of 3 and 4 counts as 25.
  double bestD = maxPx * maxPx;
  for (const RunPoint& p : points_) {
    const double dx = curves_->xAxis->coordToPixel(p.x) - px.x();
    const double dy = curves_->yAxis->coordToPixel(p.y) - px.y();
    // With <= the later of two equally near runs wins. Collapsed runs share one ductility, so at
    // equal intensity their crosses coincide, and the one found is the record drawn later.
    if (dx * dx + dy * dy <= bestD) {
      bestD = dx * dx + dy * dy;
      best = {p.record, p.run};
    }
  }
  return best;
}

}  // namespace osc::ui
