// The Record window's plots, menus and exports.
#include <qcustomplot.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QSvgGenerator>
#include <cmath>

#include "model/error.h"
#include "motion/fourier.h"
#include "motion/husid.h"
#include "motion/integration.h"
#include "motion/konno_ohmachi.h"
#include "motion/uniform_step.h"
#include "study/csv_writer.h"
#include "ui/record_window.h"

namespace osc::ui {

namespace {

// QCustomPlot takes its data as QVector, so each series is copied once on its way into a graph.
QVector<double> Vec(const std::vector<double>& v) { return QVector<double>(v.begin(), v.end()); }

}  // namespace

// The actions have this window as their context object, so their connections end when it is
// destroyed.
void RecordWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(QStringLiteral("&Open Record File..."), this, [this] { ChooseFile(); });
  file->addAction(QStringLiteral("&Save Processed Record..."), this,
                  [this] { SaveProcessedDialog(); });
  file->addSeparator();
  file->addAction(QStringLiteral("&Close"), this, [this] { close(); });
  QMenu* exp = menuBar()->addMenu(QStringLiteral("&Export"));
  exp->setObjectName(QStringLiteral("RecordExport"));
  exp->addAction(QStringLiteral("Save Picture as &PNG..."), this,
                 [this] { ExportPicture(QStringLiteral("png")); });
  exp->addAction(QStringLiteral("Save Picture as &SVG..."), this,
                 [this] { ExportPicture(QStringLiteral("svg")); });
  exp->addAction(QStringLiteral("Save Picture as P&DF..."), this,
                 [this] { ExportPicture(QStringLiteral("pdf")); });
  exp->addAction(QStringLiteral("Save Histories as &CSV..."), this, [this] { ExportCsv(); });
  exp->addAction(QStringLiteral("C&opy Picture"), this, [this] { CopyPicture(); });
}

// Rebuilds all three plots from processed_ instead of updating them, so a change of the controls
// also resets any zoom or pan. It needs a record with samples, since it reads the first and last
// time; Recompute ensures this by returning early for fewer than two.
void RecordWindow::Redraw() {
  const RawRecord& rec = processed_.record;
  const GroundHistories h = Integrate(rec);
  const QVector<double> t = Vec(rec.time);

  // Acceleration, velocity and displacement: three axis rects whose time
  // axes move together, their left margins aligned.
  histories_->plotLayout()->clear();
  // Clearing the layout also deletes the plot's default axis rect and its axes, which is why each
  // graph below is given its own axes explicitly.
  histories_->clearPlottables();
  auto* margins = new QCPMarginGroup(histories_);
  // The series and the labels are matched by index; reordering one array means reordering the
  // other.
  const std::vector<double>* ys[3] = {&rec.acc, &h.vel, &h.disp};
  const char* labels[3] = {"Acceleration (m/s²)", "Velocity (m/s)", "Displacement (m)"};
  std::vector<QCPAxis*> timeAxes;
  for (int i = 0; i < 3; ++i) {
    auto* r = new QCPAxisRect(histories_);
    histories_->plotLayout()->addElement(i, 0, r);
    r->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    QCPAxis* x = r->axis(QCPAxis::atBottom);
    QCPAxis* y = r->axis(QCPAxis::atLeft);
    y->setLabel(QString::fromUtf8(labels[i]));
    if (i == 2) x->setLabel(QStringLiteral("Time (s)"));
    QCPGraph* g = histories_->addGraph(x, y);
    // The last argument says the times are already in ascending order, so QCustomPlot skips its
    // sort; the record must keep that order.
    g->setData(t, Vec(*ys[i]), true);
    // The axes are fitted before they are linked below. All three graphs share the same times, so
    // their time ranges already agree by then.
    g->rescaleAxes();
    // Dragging and zooming act on time alone, so each vertical axis keeps the range fitted to its
    // series.
    r->setRangeDrag(Qt::Horizontal);
    r->setRangeZoom(Qt::Horizontal);
    timeAxes.push_back(x);
  }
  // Each axis drives the other two, six connections in all. The mutual links do not loop forever
  // because setRange emits nothing when the range is already the one given.
  for (QCPAxis* a : timeAxes)
    for (QCPAxis* b : timeAxes)
      if (a != b)
        connect(a, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), b,
                qOverload<const QCPRange&>(&QCPAxis::setRange));
  histories_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  // A queued replot runs once control is back in the event loop, so several requests made before
  // that cost one drawing.
  histories_->replot(QCustomPlot::rpQueuedReplot);

  // The Husid curve in % of its total, the 5-95 % window shaded.
  husid_->clearPlottables();
  // The shaded band is an item, not a plottable, so it needs its own clearing; otherwise a band
  // would be added at every redraw.
  husid_->clearItems();
  const std::vector<double> hu = HusidIntegral(rec);
  // The integral only accumulates, so its last value is the total. Values of 0, 1 and 4 become 0,
  // 25 and 100 %.
  const double total = hu.back();
  QVector<double> pct(static_cast<int>(hu.size()));
  for (size_t i = 0; i < hu.size(); ++i)
    pct[static_cast<int>(i)] = total > 0 ? 100 * hu[i] / total : 0;
  husid_->addGraph()->setData(t, pct, true);
  husid_->xAxis->setLabel(QStringLiteral("Time (s)"));
  husid_->yAxis->setLabel(QStringLiteral("Arias intensity (% of the total)"));
  husid_->xAxis->setRange(rec.time.front(), rec.time.back());
  // The 5 % above the total keeps the end of the curve off the frame.
  husid_->yAxis->setRange(0, 105);
  // An all-zero record has a total of 0: its curve stays at 0 % and it gets no band, since there
  // is no 5 % or 95 % level to cross.
  if (total > 0) {
    auto* band = new QCPItemRect(husid_);
    band->topLeft->setCoords(HusidCrossing(rec, hu, 0.05), 100);
    band->bottomRight->setCoords(HusidCrossing(rec, hu, 0.95), 0);
    band->setPen(Qt::NoPen);
    band->setBrush(QColor(70, 130, 180, 50));
  }
  husid_->replot(QCustomPlot::rpQueuedReplot);

  // The Fourier spectrum on log-log axes, raw and smoothed (b = 40).
  fourier_->clearPlottables();
  // The spectrum is drawn only for a record with a uniform time step. For others the plot was just
  // cleared and stays without curves, so no spectrum of an earlier record is left standing.
  if (UniformStep(rec)) {
    const FourierSpectrum s = FourierAmplitude(rec);
    QVector<double> f, a, fc, b;
    // Starting at 1 leaves out the first entry; the logarithm of f.front() below needs a frequency
    // above zero.
    for (size_t k = 1; k < s.frequencyHz.size(); ++k) {
      if (!(s.amplitude[k] > 0)) continue;  // no place on a log axis
      f.push_back(s.frequencyHz[k]);
      a.push_back(s.amplitude[k]);
    }
    // The smoothed curve at 300 frequencies evenly spaced on the log axis:
    // the plot's resolution, without the N^2 cost of every frequency (about
    // 140 ms for a record padded to 20 000 points).
    if (f.size() > 1) {
      std::vector<double> centres(300);
      const double lo = std::log(f.front()), hi = std::log(f.back());
      // The first centre is the lowest plotted frequency and the last, j = 299, the highest. From
      // 0.1 to 10 Hz each centre is about 1.0155 times the one before. At least two frequencies
      // are required so that the centres span a range.
      for (size_t j = 0; j < centres.size(); ++j)
        centres[j] = std::exp(lo + (hi - lo) * static_cast<double>(j) / (centres.size() - 1));
      // The smoothing is given the whole spectrum, including the entries kept out of f, so leaving
      // points off the plot does not alter the smoothed values.
      const std::vector<double> sm = KonnoOhmachiSmoothAt(s.frequencyHz, s.amplitude, 40, centres);
      for (size_t j = 0; j < centres.size(); ++j) {
        if (!(sm[j] > 0)) continue;
        fc.push_back(centres[j]);
        b.push_back(sm[j]);
      }
    }
    // The raw curve is added first, so the smoothed one is drawn over it.
    QCPGraph* raw = fourier_->addGraph();
    raw->setData(f, a, true);
    raw->setPen(QPen(QColor(160, 160, 160)));
    raw->setName(QStringLiteral("FAS"));
    QCPGraph* smooth = fourier_->addGraph();
    smooth->setData(fc, b, true);
    smooth->setPen(QPen(QColor(200, 40, 40), 2));
    smooth->setName(QStringLiteral("Konno-Ohmachi, b = 40"));
    for (QCPAxis* ax : {fourier_->xAxis, fourier_->yAxis}) {
      // The scale type is set before rescaleAxes, so the fit is made for logarithmic axes.
      ax->setScaleType(QCPAxis::stLogarithmic);
      ax->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    }
    fourier_->rescaleAxes();
    fourier_->legend->setVisible(true);
  }
  // The labels are set outside the condition, so a plot without a spectrum still names its axes.
  fourier_->xAxis->setLabel(QStringLiteral("Frequency (Hz)"));
  fourier_->yAxis->setLabel(QStringLiteral("Fourier amplitude (m/s)"));
  fourier_->replot(QCustomPlot::rpQueuedReplot);
}

// Saves the histories plot whichever tab is in front. The format string both builds the file
// filter, "png" giving "PNG (*.png)", and picks the writer; anything other than png or pdf takes
// the SVG branch.
void RecordWindow::ExportPicture(const QString& format) {
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Save Picture"), QString::fromStdString(workDir_.string()),
      format.toUpper() + QStringLiteral(" (*.") + format + QStringLiteral(")"));
  if (path.isEmpty()) return;
  bool ok = false;
  if (format == QStringLiteral("png")) {
    ok = histories_->savePng(path);
  } else if (format == QStringLiteral("pdf")) {
    ok = histories_->savePdf(path);
  } else {
    QSvgGenerator svg;
    // The generator takes its file name and size only while no painter is active on it, so they
    // are set first. Equal size and view box make one drawing unit one pixel of the widget.
    svg.setFileName(path);
    svg.setSize(histories_->size());
    svg.setViewBox(QRect(QPoint(0, 0), histories_->size()));
    QCPPainter painter(&svg);
    histories_->toPainter(&painter, histories_->width(), histories_->height());
    // Ending the painter completes the SVG file, so success is judged from its result.
    ok = painter.end();
  }
  statusLine_->setText((ok ? QStringLiteral("Saved: ") : QStringLiteral("Could not write ")) +
                       path);
}

void RecordWindow::ExportCsv() {
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Histories"),
                                                    QString::fromStdString(workDir_.string()),
                                                    QStringLiteral("CSV (*.csv)"));
  if (path.isEmpty()) return;
  try {
    StagedCsvWriter w(path.toStdString());
    w.WriteLine("# histories of " + name_.toStdString() + " (" + path_.string() + ")");
    if (processed_.steps.empty()) w.WriteLine("# processing: none (the record as read)");
    for (const std::string& s : processed_.steps) w.WriteLine("# " + s);
    w.WriteLine("time_s,acc_m_s2,vel_m_s,disp_m");
    const RawRecord& rec = processed_.record;
    // Redraw does not keep its histories, so they are integrated again here from the same
    // processed record.
    const GroundHistories h = Integrate(rec);
    std::string row;
    for (size_t i = 0; i < rec.time.size(); ++i) {
      row.clear();
      for (double v : {rec.time[i], rec.acc[i], h.vel[i], h.disp[i]}) AppendCsvNumber(row, v);
      w.WriteLine(row);
    }
    // Success is reported only after Commit; an Error before or during it puts its own text in the
    // status line instead.
    w.Commit();
    statusLine_->setText(QStringLiteral("Saved: ") + path);
  } catch (const Error& e) {
    statusLine_->setText(QString::fromStdString(e.what()));
  }
}

void RecordWindow::CopyPicture() { QApplication::clipboard()->setPixmap(histories_->toPixmap()); }

}  // namespace osc::ui
