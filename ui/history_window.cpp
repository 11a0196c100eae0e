/*
 * Builds the whole window in the constructor: three response plots, an energy plot with four
 * curves, and a line of text on the energy balance. The series are copied into the plots, so the
 * history passed in is not needed afterwards. Later changes come from the user dragging or zooming
 * a plot, and a double click brings back its full range.
 */
#include "ui/history_window.h"

#include <qcustomplot.h>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/energy_balance.h"
#include "ui/screen_fit.h"

namespace osc::ui {

namespace {

QVector<double> Vec(const std::vector<double>& v) { return QVector<double>(v.begin(), v.end()); }

QCustomPlot* NewPlot(QWidget* parent, const QString& x, const QString& y) {
  auto* p = new QCustomPlot(parent);
  p->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  p->xAxis->setLabel(x);
  p->yAxis->setLabel(y);
  p->setMinimumHeight(140);  // four plots and the balance fit 768 px
  // Rescaling only changes the axis ranges; replot() is what makes the change visible. The plot is
  // also the connection's context, so the connection ends with it.
  QObject::connect(p, &QCustomPlot::mouseDoubleClick, p, [p] {
    p->rescaleAxes();
    p->replot();
  });
  return p;
}

}  // namespace

HistoryWindow::HistoryWindow(const OscillatorHistory& h, QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("OscillatorHistory"));
  setWindowTitle(QStringLiteral("Oscillator: ") + QString::fromStdString(h.title));
  auto* layout = new QVBoxLayout(this);
  plots_[0] = NewPlot(this, QStringLiteral("Time (s)"), QStringLiteral("Displacement (mm)"));
  plots_[1] = NewPlot(this, QStringLiteral("Time (s)"), QStringLiteral("Total acceleration (g)"));
  plots_[2] =
      NewPlot(this, QStringLiteral("Displacement (mm)"), QString::fromStdString(h.forceCaption));
  const QVector<double> t = Vec(h.timeS), u = Vec(h.dispMm);
  // The last argument says the data is already sorted, which skips the sort, so timeS must be in
  // ascending order.
  plots_[0]->addGraph()->setData(t, u, true);
  plots_[1]->addGraph()->setData(t, Vec(h.accG), true);
  // Loops double back on themselves: a parametric curve, in time order.
  auto* loop = new QCPCurve(plots_[2]->xAxis, plots_[2]->yAxis);
  // Time is the curve's parameter and is not drawn; it fixes the order in which the points of
  // displacement and force are joined. The plot owns the curve.
  loop->setData(t, u, Vec(h.force), true);
  for (int k = 0; k < 3; ++k) {
    QCustomPlot* p = plots_[k];
    // The loop plot holds a QCPCurve, which does not count as a graph, so graph(0) does not exist
    // there and its pen is set separately below.
    if (p->graphCount() > 0) p->graph(0)->setPen(QPen(QColor(31, 119, 180), 1));
    // Rescaling has to wait until the data is in, since it fits the axes to the curves.
    p->rescaleAxes();
    layout->addWidget(p);
  }
  loop->setPen(QPen(QColor(214, 39, 40), 1));

  // The energies: a curve each, told apart by colour and the legend.
  QCustomPlot* e = plots_[3] =
      NewPlot(this, QStringLiteral("Time (s)"), QString::fromStdString(h.energyCaption));
  // The table points at the vectors of h and is used only inside this constructor.
  const struct {
    const std::vector<double>* values;
    const char* name;
    QColor colour;
  } curves[] = {{&h.inputKj, "Input", QColor(31, 119, 180)},
                {&h.kineticKj, "Kinetic", QColor(255, 127, 14)},
                {&h.dampingKj, "Damping", QColor(44, 160, 44)},
                {&h.springKj, "Spring", QColor(214, 39, 40)}};
  for (const auto& c : curves) {
    QCPGraph* g = e->addGraph();
    g->setData(t, Vec(*c.values), true);
    g->setName(QString::fromLatin1(c.name));
    g->setPen(QPen(c.colour, 1));
  }
  e->legend->setVisible(true);
  e->legend->setBrush(QBrush(QColor(255, 255, 255, 190)));
  // Item 0 of the inset layout is the legend, moved here from its default place at the top right.
  e->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
  e->rescaleAxes();
  balance_ = new QLabel(QString::fromStdString(EnergyBalanceLine(h.balanceError)), this);
  balance_->setObjectName(QStringLiteral("EnergyBalance"));
  // The fixed height leaves spare vertical room to the plots.
  balance_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  layout->addWidget(balance_);
  layout->addWidget(e);
  FitOnScreen(this, QSize(760, 940));
}

}  // namespace osc::ui
