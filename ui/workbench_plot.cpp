/*
 * Draws spectra as curves, dashed means and filled bands, with a crosshair that follows the mouse
 * or the keys, and saves the picture or gives its numbers as text. Show is the centre: it keeps
 * copies of the series and rebuilds the graphs from them, and the crosshair, the search for the
 * nearest point and DataText read those copies, not the graphs. Both mouse and keyboard end in
 * PlaceCrosshair, which keeps the selected curve and point valid for the series shown. Pictures
 * are taken while a guard object hides the readout layer.
 */
#include "ui/workbench_plot.h"

#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "model/error.h"
#include "model/number_text.h"

namespace osc::ui {

namespace {

// The suite's median and band of group k: black and grey for a single group,
// otherwise a dark colour per group (damping, target) so groups are told apart.
QColor GroupColour(int k, int groups) {
  static const QColor colours[] = {QColor(0, 0, 0),     QColor(178, 24, 43),  QColor(33, 102, 172),
                                   QColor(27, 120, 55), QColor(118, 42, 131), QColor(140, 81, 10)};
  // The six colours repeat, so group 6 looks like group 0. A single group is black whatever k is.
  return groups <= 1 ? QColor(0, 0, 0) : colours[k % 6];
}

QString Num(double x) { return QString::fromStdString(FormatNumber(x)); }

// Puts the path in front of the reason, so the message tells which file could not be saved.
[[noreturn]] void Fail(const QString& path, const QString& why) {
  throw Error(Error::Kind::File, (path + QStringLiteral(": ") + why).toStdString());
}

}  // namespace

// Ten colours in turn: curve 12 gets the colour of curve 2. k must not be negative, as it indexes
// the array directly.
QColor CurveColour(int k) {
  static const QColor colours[] = {
      QColor(31, 119, 180),  QColor(255, 127, 14), QColor(44, 160, 44),   QColor(214, 39, 40),
      QColor(148, 103, 189), QColor(140, 86, 75),  QColor(227, 119, 194), QColor(127, 127, 127),
      QColor(188, 189, 34),  QColor(23, 190, 207)};
  return colours[k % 10];
}

WorkbenchPlot::WorkbenchPlot(QWidget* parent) : QCustomPlot(parent) {
  setObjectName(QStringLiteral("WorkbenchPlot"));
  setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  // The legend beside the data, never over a peak: its own column of the
  // layout, as wide as its entries.
  legend->setVisible(true);
  legend->setFont(QFont(font().family(), 8));
  // take() releases the legend without deleting it, so it can go into another layout; simplify()
  // then drops the cell it left empty.
  axisRect()->insetLayout()->take(legend);
  axisRect()->insetLayout()->simplify();
  side_ = new QCPLayoutGrid;
  plotLayout()->addElement(0, 1, side_);
  side_->addElement(0, 0, legend);
  side_->addElement(1, 0, new QCPLayoutElement(this));  // pushes the legend to the top
  // The tiny stretch factors, here and for the column, keep the legend at about its minimum size
  // and leave the spare room to the data.
  side_->setRowStretchFactor(0, 0.001);
  side_->setMargins(QMargins(0, 6, 6, 6));
  plotLayout()->setColumnStretchFactor(1, 0.001);
  setMinimumSize(360, 280);
  // Crosshair and read-out on a layer above everything else, left out of
  // every picture taken out of the plot.
  addLayer(QStringLiteral("readout"), layer(QStringLiteral("legend")), QCustomPlot::limAbove);
  // The plot owns its items once they are made with it as parent, so no code here deletes them.
  // The layer has to exist before an item is assigned to it.
  tracer_ = new QCPItemTracer(this);
  tracer_->setLayer(QStringLiteral("readout"));
  tracer_->setStyle(QCPItemTracer::tsCrosshair);
  tracer_->setPen(QPen(QColor(90, 90, 90), 0, Qt::DashLine));
  tracer_->setVisible(false);
  label_ = new QCPItemText(this);
  label_->setLayer(QStringLiteral("readout"));
  label_->setPositionAlignment(Qt::AlignTop | Qt::AlignLeft);
  // Placed by a ratio of the axis rectangle, so the read-out stays in its corner while the axes
  // are dragged or zoomed.
  label_->position->setType(QCPItemPosition::ptAxisRectRatio);
  label_->position->setCoords(0.01, 0.01);
  label_->setPadding(QMargins(4, 2, 4, 2));
  label_->setBrush(QBrush(QColor(255, 255, 255, 230)));
  label_->setPen(QPen(QColor(160, 160, 160)));
  label_->setVisible(false);
  // The hint is not on the readout layer, so a picture of an empty plot does contain it.
  hint_ = new QCPItemText(this);
  hint_->position->setType(QCPItemPosition::ptAxisRectRatio);
  hint_->position->setCoords(0.5, 0.5);
  hint_->setPositionAlignment(Qt::AlignCenter);
  hint_->setColor(QColor(110, 110, 110));
  hint_->setText(QStringLiteral("Add records and press Run: the spectra are drawn here."));
  // Without tracking Qt reports mouse moves only while a button is held, and the crosshair would
  // not follow.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);  // the keys of keyPressEvent
  connect(this, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) {
    MoveCrosshair(e->position());
    replot(QCustomPlot::rpQueuedReplot);
  });
  connect(this, &QCustomPlot::mouseDoubleClick, this, &WorkbenchPlot::OnDoubleClick);
  // Has to come after the items are made, because Show uses the tracer, the label and the hint.
  ShowEmpty();
}

// The legend is moved before the base class handles the resize, so that its layout already works
// with the new arrangement. The width comes from the event.
void WorkbenchPlot::resizeEvent(QResizeEvent* e) {
  PlaceLegend(e->size().width());
  QCustomPlot::resizeEvent(e);
}

// Empty cells are skipped: five entries wrapped into four columns fill a grid of eight cells, and
// the result is 5.
int WorkbenchPlot::LegendEntries() const {
  int n = 0;
  for (int i = 0; i < legend->itemCount(); ++i) n += legend->item(i) != nullptr;
  return n;
}

void WorkbenchPlot::PlaceLegend(int width, bool force) {
  // Beside the data on a wide plot; below it, in rows, when beside
  // it would leave the data less than about two thirds of the width.
  int entry = 0;  // the widest entry, whatever the legend's arrangement now
  for (int i = 0; i < legend->itemCount(); ++i)
    if (const QCPAbstractLegendItem* item = legend->item(i))  // a wrapped grid has empty cells
      entry = std::max(entry, item->minimumOuterSizeHint().width());
  // With a widest entry of 100 pixels the limit is 3 * 120 + 150 = 510: at 509 the legend goes
  // below, at 510 it stays beside the data.
  const bool below = width < 3 * (entry + 20) + 150;
  // Beside the data nothing depends on the exact width, so an unchanged place needs no work.
  // `force` is for changed entries.
  if (below == legendBelow_ && !below && !force) return;  // below: columns by width
  legendBelow_ = below;
  // The legend leaves its old layout first, so that simplify() can remove the emptied row below
  // the data and the cell in side_ is free.
  if (legend->layout()) legend->layout()->take(legend);
  if (below) {
    plotLayout()->addElement(1, 0, legend);
    plotLayout()->setRowStretchFactor(1, 0.001);
    // As many columns as the widest entry (and its icon) allows, up to four.
    legend->setWrap(std::clamp((width - 10) / (entry + 40), 1, 4));
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
  } else {
    // Removes the row that held the legend below the data; otherwise it would remain as an empty
    // strip. The side column stays, since side_ is still in it.
    plotLayout()->simplify();
    legend->setWrap(0);
    legend->setFillOrder(QCPLayoutGrid::foRowsFirst, true);
    side_->addElement(0, 0, legend);
  }
}

void WorkbenchPlot::SetHint(const QString& text) {
  hint_->setText(text);
  replot(QCustomPlot::rpQueuedReplot);
}

void WorkbenchPlot::ShowEmpty() { Show(QString(), QString(), {}, {}, {}, true); }

// Replaces everything drawn. Within the layer, graphs are painted in the order they are added,
// hence bands first, then curves, then means on top. With `rescale` false the present axis ranges,
// and so the user's zoom, are kept.
void WorkbenchPlot::Show(const QString& xCaption, const QString& yCaption,
                         const std::vector<PlotCurve>& curves, const std::vector<PlotCurve>& means,
                         const std::vector<PlotBand>& bands, bool rescale) {
  curves_ = curves;
  means_ = means;
  bands_ = bands;
  xCaption_ = xCaption;
  yCaption_ = yCaption;
  // The old selection holds indices into the former series, so it is cleared before anything can
  // use it with the new ones.
  PlaceCrosshair(-1, -1);
  clearGraphs();
  xAxis->setLabel(xCaption);
  yAxis->setLabel(yCaption);
  // Band k and mean k share one group colour, so the longer of the two lists decides whether
  // colours per group are needed.
  const int groups = static_cast<int>(std::max(means_.size(), bands_.size()));
  for (size_t k = 0; k < bands_.size(); ++k) {
    const PlotBand& b = bands_[k];
    QColor fill = groups <= 1 ? QColor(120, 120, 120) : GroupColour(static_cast<int>(k), groups);
    fill.setAlpha(groups <= 1 ? 60 : 45);
    const QPen edge(groups <= 1 ? fill.darker() : fill, 0);
    QCPGraph* lo = addGraph();
    lo->setData(b.x, b.lo);
    lo->setPen(edge);
    // A band is two graphs but one legend entry: the lower edge is taken out, and the upper one
    // carries the name and the fill down to it.
    lo->removeFromLegend();
    QCPGraph* hi = addGraph();
    hi->setData(b.x, b.hi);
    hi->setPen(edge);
    hi->setBrush(fill);
    hi->setChannelFillGraph(lo);
    hi->setName(b.name);
  }
  // Stays true when neither a curve nor a mean has a point; bands alone do not count.
  bool empty = true;
  for (size_t k = 0; k < curves_.size(); ++k) {
    QCPGraph* g = addGraph();
    g->setData(curves_[k].x, curves_[k].y);
    g->setPen(QPen(CurveColour(static_cast<int>(k)), 1.5));
    g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 3));
    g->setName(curves_[k].name);
    g->setProperty("curve", static_cast<int>(k));
    if (curves_[k].x.isEmpty()) g->removeFromLegend();  // nothing to point at
    empty = empty && curves_[k].x.isEmpty();
  }
  for (size_t k = 0; k < means_.size(); ++k) {
    const PlotCurve& m = means_[k];
    QCPGraph* g = addGraph();
    g->setData(m.x, m.y);
    g->setPen(QPen(GroupColour(static_cast<int>(k), groups), 2.5, Qt::DashLine));
    g->setName(m.name);
    if (m.x.isEmpty()) g->removeFromLegend();
    empty = empty && m.x.isEmpty();
  }
  // Of the graphs made here only the upper edges of bands have a brush, so this removes the legend
  // entries of bands without points. It runs before the legend is placed, so they do not count
  // towards its width.
  for (int i = 0; i < graphCount(); ++i)
    if (graph(i)->brush().style() != Qt::NoBrush && graph(i)->data()->isEmpty())
      graph(i)->removeFromLegend();
  // Before a first run, or when nothing has a point: a hint instead of empty
  // axes and an empty legend.
  PlaceLegend(width(), true);  // the entries changed: their width too
  hint_->setVisible(empty);
  legend->setVisible(!empty);
  xAxis->setVisible(!empty);
  yAxis->setVisible(!empty);
  if (rescale) ResetView();
  replot(QCustomPlot::rpQueuedReplot);
}

// The ticker is changed along with the scale, because a linear ticker would put its marks badly on
// a logarithmic axis. The view is then fitted anew.
void WorkbenchPlot::SetLogAxes(bool logX, bool logY) {
  const auto set = [](QCPAxis* a, bool log) {
    if (log) {
      a->setScaleType(QCPAxis::stLogarithmic);
      a->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    } else {
      a->setScaleType(QCPAxis::stLinear);
      a->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    }
  };
  set(xAxis, logX);
  set(yAxis, logY);
  ResetView();
}

void WorkbenchPlot::ResetView() {
  rescaleAxes();
  // A little room above the highest curve, and no empty log range.
  const QCPRange y = yAxis->range();
  // On a linear axis zero is always in view and 5 % is added on top: 0.2 to 2 becomes 0 to 2.1,
  // and -1 to 3 becomes -1 to 3.2. A logarithmic axis cannot show zero and keeps the fitted range.
  if (yAxis->scaleType() == QCPAxis::stLinear) {
    yAxis->setRange(std::min(0.0, y.lower), y.upper + 0.05 * (y.upper - std::min(0.0, y.lower)));
  }
  replot(QCustomPlot::rpQueuedReplot);
}

// Looks through the points of the curves, not of means or bands, and compares squared pixel
// distances, so what counts is nearness on the screen whatever the axis scales. With a limit of 8,
// a point 3 and 4 pixels away gives 25 against 64 and is a hit. Among equally near points the last
// one wins. Without a hit the default Hit is returned.
WorkbenchPlot::Hit WorkbenchPlot::Nearest(const QPointF& px, double maxPx) const {
  Hit best;
  double bestD = maxPx * maxPx;
  for (size_t k = 0; k < curves_.size(); ++k) {
    const PlotCurve& c = curves_[k];
    for (int i = 0; i < c.x.size(); ++i) {
      // A gap in a curve is stored as a value that is not finite; it has no place on the screen to
      // measure to.
      if (!std::isfinite(c.y[i])) continue;
      const double dx = xAxis->coordToPixel(c.x[i]) - px.x();
      const double dy = yAxis->coordToPixel(c.y[i]) - px.y();
      const double d = dx * dx + dy * dy;
      if (d <= bestD) {
        bestD = d;
        best = {static_cast<int>(k), c.x[i], c.y[i], i};
      }
    }
  }
  return best;
}

void WorkbenchPlot::MoveCrosshair(const QPointF& px) {
  // The limit is so large that in practice the nearest point is found wherever the mouse is.
  const Hit h = Nearest(px, 1e9);
  PlaceCrosshair(h.curve, h.point);
}

// Sets the selection and the visible crosshair together, so selCurve_ and selPoint_ are either
// both valid or both -1. An index out of range, such as the -1 of a failed search, is the way to
// hide the crosshair. It does not redraw; that is left to the caller.
void WorkbenchPlot::PlaceCrosshair(int curve, int point) {
  if (curve < 0 || curve >= CurveCount() || point < 0 || point >= curves_[curve].x.size()) {
    selCurve_ = selPoint_ = -1;
    tracer_->setVisible(false);
    label_->setVisible(false);
    return;
  }
  selCurve_ = curve;
  selPoint_ = point;
  const double x = curves_[curve].x[point], y = curves_[curve].y[point];
  // A tracer tied to a graph takes its position from that graph, so it is untied before the
  // coordinates are set.
  tracer_->setGraph(nullptr);
  tracer_->position->setCoords(x, y);
  tracer_->setVisible(true);
  // Four significant digits: what a reader compares; the exact numbers are
  // in the CSV and on the clipboard.
  label_->setText(QStringLiteral("%1 = %2, %3 = %4  (%5)")
                      .arg(xCaption_.section(QLatin1Char(' '), 0, 0), QString::number(x, 'g', 4),
                           yCaption_.section(QLatin1Char(' '), 0, 0), QString::number(y, 'g', 4),
                           curves_[curve].name));
  label_->setVisible(true);
}

void WorkbenchPlot::keyPressEvent(QKeyEvent* e) {
  const int n = CurveCount();
  // The first curve that has points, from `from` in steps of `step`.
  const auto curveFrom = [this, n](int from, int step) {
    for (int k = 0; k < n; ++k) {
      // Adding n before the second remainder keeps the index in range for steps down: with three
      // curves, -1 becomes 2 and 3 becomes 0.
      const int c = ((from + step * k) % n + n) % n;
      if (!curves_[c].x.isEmpty()) return c;
    }
    return -1;
  };
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      if (selCurve_ < 0) {
        // Without a selection either arrow starts at the first point of the first curve with
        // points. When there is none, the -1 hides the crosshair.
        const int c = curveFrom(0, 1);
        PlaceCrosshair(c, 0);
      } else {
        const int last = static_cast<int>(curves_[selCurve_].x.size()) - 1;
        const int step = e->key() == Qt::Key_Left ? -1 : 1;
        // The point stops at the ends of the curve; it does not wrap round as the choice of curve
        // does.
        PlaceCrosshair(selCurve_, std::clamp(selPoint_ + step, 0, last));
      }
      break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      if (n == 0) break;
      const int step = e->key() == Qt::Key_Up ? 1 : -1;
      // Starts the search at the neighbour and passes over curves without points. If no other
      // curve has points, the search comes round to the present one.
      const int c = curveFrom(selCurve_ < 0 ? 0 : selCurve_ + step, step);
      if (c < 0) break;
      // The point of the new curve nearest in x to the one left.
      int point = 0;
      // Curves may have different x values, so the index cannot be carried over. Of two equally
      // near points the first is kept.
      if (selCurve_ >= 0) {
        const double x = curves_[selCurve_].x[selPoint_];
        for (int i = 0; i < curves_[c].x.size(); ++i)
          if (std::abs(curves_[c].x[i] - x) < std::abs(curves_[c].x[point] - x)) point = i;
      }
      PlaceCrosshair(c, point);
      break;
    }
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus: {
      // 0.8 narrows the ranges and 1.25 is its inverse, so on linear axes plus and then minus
      // gives back the same view.
      const double f = e->key() == Qt::Key_Minus ? 1.25 : 0.8;
      xAxis->scaleRange(f, xAxis->range().center());
      yAxis->scaleRange(f, yAxis->range().center());
      break;
    }
    case Qt::Key_Home: ResetView(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (selCurve_ >= 0) emit pointActivated(selCurve_, curves_[selCurve_].x[selPoint_]);
      break;
    // Keys not used here go to the base class, and the redraw below is skipped for them.
    default: QCustomPlot::keyPressEvent(e); return;
  }
  replot(QCustomPlot::rpQueuedReplot);
}

QString WorkbenchPlot::CrosshairText() const {
  return label_->visible() ? label_->text() : QString();
}

// A double click within 8 pixels of a point opens that point; anywhere else it resets the view.
void WorkbenchPlot::OnDoubleClick(QMouseEvent* e) {
  const Hit h = Nearest(e->position(), 8);
  if (h.curve >= 0) {
    emit pointActivated(h.curve, h.x);
  } else {
    ResetView();
  }
}

void WorkbenchPlot::SaveImage(const QString& path) {
  // The guard lives until the end of the method, so the crosshair comes back even when saving
  // throws.
  const ReadoutHidden hidden(this);
  SaveCustomPlot(*this, path);
}

// Writes to a staging file beside the target and renames it when complete, so a failed attempt
// leaves an earlier picture at `path` as it was. The suffix of `path` chooses the format, in upper
// or lower case. Failures are thrown as File errors.
void SaveCustomPlot(QCustomPlot& plot, const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const QString staging = path + QStringLiteral(".staging");
  const int width = plot.width(), height = plot.height();
  bool ok = false;
  if (suffix == QLatin1String("png")) {
    ok = plot.savePng(staging, width, height, 1.0, -1);
  } else if (suffix == QLatin1String("pdf")) {
    ok = plot.savePdf(staging, width, height);
  } else if (suffix == QLatin1String("svg")) {
    QSvgGenerator svg;
    svg.setFileName(staging);
    svg.setSize(plot.size());
    svg.setViewBox(QRect(QPoint(0, 0), plot.size()));
    // 96 pixels per inch, a CSS pixel: a viewer shows the drawing at the
    // plot's size in pixels (the default 72 would enlarge it by a third).
    svg.setResolution(96);
    svg.setTitle(QStringLiteral("OSCILAB spectra"));
    QCPPainter painter;
    ok = painter.begin(&svg);
    if (ok) {
      plot.toPainter(&painter, width, height);
      // The painter has to be ended before the rename, since the SVG is not finished until then; a
      // failure at this point counts as a failed save.
      ok = painter.end();
    }
  } else {
    Fail(path, QStringLiteral("the picture is saved as .png, .svg or .pdf"));
  }
  std::error_code ec;
  // std::filesystem::rename replaces an existing file. The form with an error code does not throw,
  // so the staging file can still be removed below.
  if (ok) std::filesystem::rename(staging.toStdString(), path.toStdString(), ec);
  if (!ok || ec) {
    // The error code is used again only to keep the removal from throwing; its result does not
    // change the message.
    std::filesystem::remove(staging.toStdString(), ec);
    Fail(path, QStringLiteral("cannot be written"));
  }
}

QImage WorkbenchPlot::Image() {
  const ReadoutHidden hidden(this);
  // The image is complete before the guard is destroyed, so the readout is not in it.
  return toPixmap(width(), height()).toImage();
}

// Hides the layer as a whole and leaves the items' own visibility alone, so a crosshair that was
// hidden before is still hidden when the layer returns.
WorkbenchPlot::ReadoutHidden::ReadoutHidden(WorkbenchPlot* plot) : plot_(plot) {
  plot_->layer(QStringLiteral("readout"))->setVisible(false);
}

WorkbenchPlot::ReadoutHidden::~ReadoutHidden() {
  plot_->layer(QStringLiteral("readout"))->setVisible(true);
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

// Gives a tab-separated table: a heading line, then one line per x value, with curves first, then
// means, then the low and high edges of the bands.
QString WorkbenchPlot::DataText() const {
  // One column per series over the union of the x values.
  std::vector<std::pair<QString, const PlotCurve*>> cols;
  // Filled completely before pointers to its elements go into `cols`; adding to it later could
  // move the elements and leave those pointers dangling.
  std::vector<PlotCurve> bandCols;
  for (const PlotBand& b : bands_) {
    bandCols.push_back({b.name + QStringLiteral(" low"), b.x, b.lo});
    bandCols.push_back({b.name + QStringLiteral(" high"), b.x, b.hi});
  }
  for (const PlotCurve& c : curves_) cols.push_back({c.name, &c});
  for (const PlotCurve& c : means_) cols.push_back({c.name, &c});
  for (const PlotCurve& c : bandCols) cols.push_back({c.name, &c});
  std::vector<double> xs;
  for (const auto& [name, c] : cols) xs.insert(xs.end(), c->x.begin(), c->x.end());
  std::sort(xs.begin(), xs.end());
  // Only exactly equal x values are merged; two that differ in the last bit get a line each.
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  QString text = xCaption_;
  for (const auto& [name, c] : cols)
    text += QLatin1Char('\t') + name + QStringLiteral(": ") + yCaption_;
  text += QLatin1Char('\n');
  for (double x : xs) {
    text += Num(x);
    for (const auto& [name, c] : cols) {
      text += QLatin1Char('\t');
      // indexOf gives -1 when the series has no such x. The tab is already written, so the cell
      // stays empty and the columns remain aligned: a series with points at 1 and 3 has an empty
      // cell in the line for 2.
      const int i = static_cast<int>(c->x.indexOf(x));
      if (i >= 0 && std::isfinite(c->y[i])) text += Num(c->y[i]);
    }
    text += QLatin1Char('\n');
  }
  return text;
}

}  // namespace osc::ui
