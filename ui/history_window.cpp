#include "ui/history_window.h"

#include <QVBoxLayout>
#include <qcustomplot.h>

namespace osc::ui {

namespace {

QVector<double> Vec(const std::vector<double>& v) { return QVector<double>(v.begin(), v.end()); }

QCustomPlot* NewPlot(QWidget* parent, const QString& x, const QString& y) {
  auto* p = new QCustomPlot(parent);
  p->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  p->xAxis->setLabel(x);
  p->yAxis->setLabel(y);
  p->setMinimumHeight(180);
  QObject::connect(p, &QCustomPlot::mouseDoubleClick, p, [p] {
    p->rescaleAxes();
    p->replot();
  });
  return p;
}

}  // namespace

HistoryWindow::HistoryWindow(const OscillatorHistory& h, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("OscillatorHistory"));
  setWindowTitle(QStringLiteral("Oscillator: ") + QString::fromStdString(h.title));
  auto* layout = new QVBoxLayout(this);
  plots_[0] = NewPlot(this, QStringLiteral("Time (s)"), QStringLiteral("Displacement (mm)"));
  plots_[1] = NewPlot(this, QStringLiteral("Time (s)"), QStringLiteral("Total acceleration (g)"));
  plots_[2] = NewPlot(this, QStringLiteral("Displacement (mm)"), QString::fromStdString(h.forceCaption));
  const QVector<double> t = Vec(h.timeS), u = Vec(h.dispMm);
  plots_[0]->addGraph()->setData(t, u, true);
  plots_[1]->addGraph()->setData(t, Vec(h.accG), true);
  // Loops double back on themselves: a parametric curve, in time order.
  auto* loop = new QCPCurve(plots_[2]->xAxis, plots_[2]->yAxis);
  loop->setData(t, u, Vec(h.force), true);
  for (QCustomPlot* p : plots_) {
    if (p->graphCount() > 0) p->graph(0)->setPen(QPen(QColor(31, 119, 180), 1));
    p->rescaleAxes();
    layout->addWidget(p);
  }
  loop->setPen(QPen(QColor(214, 39, 40), 1));
  resize(760, 720);
}

}  // namespace osc::ui
