/*
 * Draws a chart onto a plot surface and keeps the result as an image for the window. ShowChart
 * stores the chart and renders it at once, so the image is ready for export before any paint
 * event; paintEvent copies the image and renders again only when it is missing or no longer fits
 * the window. DrawChart knows only the surface, which lets the SVG export use the same drawing
 * code. The context menu passes the window to the export functions and shows their errors.
 */
#include "ui/chart_window.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "model/error.h"
#include "ui/chart_export.h"
#include "ui/fonts.h"
#include "ui/painter_surface.h"
#include "ui/plot_primitives.h"
#include "ui/twips.h"

namespace osc::ui {

void DrawChart(PlotSurface& target, const ChartSpec& chart) {
  PlotAxes(target, chart.xMin, chart.xMax, chart.yMin, chart.yMax,
           QString::fromStdString(chart.title), QString::fromStdString(chart.xCaption),
           QString::fromStdString(chart.yCaption));
  if (chart.xs && chart.ys) PlotCurve(target, *chart.xs, *chart.ys, chart.xs->size(), 0);
  // The extra curves share the x values of the main one, and the point count is taken from xs for
  // them too. A curve without y values is passed over.
  for (const ChartSpec::Curve& curve : chart.moreCurves) {
    if (chart.xs && curve.ys)
      PlotCurve(target, *chart.xs, *curve.ys, chart.xs->size(), curve.lineStyle);
  }
  DrawLegend(target, chart);
}

void DrawLegend(PlotSurface& target, const ChartSpec& chart) {
  if (chart.legend.empty()) return;
  // In the right margin, from the top of the frame down: a short sample of
  // each curve's line style, then its label.
  const double dx = chart.xMax - chart.xMin;
  // Offsets are fractions of the x range because the surface works in chart units: for 0 to 10 the
  // sample runs from 10.15 to 10.5 and the label starts at 10.58.
  const double x0 = chart.xMax + 0.015 * dx;
  const double x1 = chart.xMax + 0.05 * dx;
  double y = chart.yMax;
  const int saved = target.lineStyle();
  for (size_t k = 0; k < chart.legend.size(); ++k) {
    const QString label = QString::fromStdString(chart.legend[k]);
    const double h = target.TextHeight(label);  // negative: text extends down
    // Label 0 belongs to the main curve, which is drawn in style 0, and label k to moreCurves[k -
    // 1], so the legend must not have more labels than there are curves.
    const int style = k == 0 ? 0 : chart.moreCurves[k - 1].lineStyle;
    target.setLineStyle(style);
    target.Line(static_cast<float>(x0), static_cast<float>(y + h / 2), static_cast<float>(x1),
                static_cast<float>(y + h / 2));
    // The saved style is put back within each pass, so the surface leaves the loop as it came.
    target.setLineStyle(saved);
    target.setCurrentPosition(static_cast<float>(x1 + 0.008 * dx), static_cast<float>(y));
    target.Print(label);
    // Since h is negative this moves down: with yMax 10 and h -1 the first sample lies at 9.5 and
    // the second label starts at 8.8.
    y += h * 1.2;
  }
}

ChartWindow::ChartWindow(const Layout& layout) : QWidget(nullptr) {
  setObjectName(QString::fromLatin1(layout.name));
  if (!layout.minMaxButtons) {
    // CustomizeWindowHint switches off the default decorations, so those wanted are listed; the
    // minimise and maximise buttons are left out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  }
  setFont(ChartFont(8.25, layout.boldFont));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, background());
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  // The image covers the whole client area; nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  move(TwipsToPixels(layout.left, this), TwipsToPixels(layout.top, this));
  resize(TwipsToPixels(layout.width, this), TwipsToPixels(layout.height, this));
}

void ChartWindow::ShowChart(ChartSpec chart) {
  // The caption must be read before the move below empties the chart.
  setWindowTitle(QString::fromStdString(chart.caption));
  chart_ = std::move(chart);
  Render();
  update();
}

void ChartWindow::Render() {
  const qreal dpr = devicePixelRatioF();
  // The image has device pixels but is drawn in logical ones: a 400 by 300 window at ratio 2 gets
  // 800 by 600 pixels. The ratio must be set before the surface starts painting.
  image_ = QImage(size() * dpr, QImage::Format_RGB32);
  image_.setDevicePixelRatio(dpr);
  // Text on the image has the size it has on the screen.
  image_.setDotsPerMeterX(static_cast<int>(std::lround(logicalDpiX() / 0.0254)));
  // Dots per inch become dots per metre: 96 gives 3780 after rounding.
  image_.setDotsPerMeterY(static_cast<int>(std::lround(logicalDpiY() / 0.0254)));
  image_.fill(background());
  if (!chart_) return;
  PainterSurface surface(image_, font(), background(), Qt::black);
  DrawChart(surface, *chart_);
}

void ChartWindow::paintEvent(QPaintEvent* event) {
  // A resize is noticed here by comparing logical sizes, so no resize handler is needed.
  if (image_.isNull() || image_.deviceIndependentSize() != QSizeF(size())) Render();
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawImage(QPointF(0, 0), image_);
}

void ChartWindow::contextMenuEvent(QContextMenuEvent* event) {
  if (!chart_) return;
  QMenu menu(this);
  // An Error must not escape through Qt's event handling, so it ends here as a message box. Other
  // exception types are not caught.
  const auto guarded = [this](const QString& title, auto&& f) {
    try {
      f();
    } catch (const Error& e) {
      QMessageBox::warning(this, title, QString::fromStdString(e.what()));
    }
  };
  menu.addAction(QStringLiteral("Save Image..."), this, [this, guarded] {
    const QString p = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Image"), QStringLiteral("chart.png"),
        QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
    // An empty path means the dialog was cancelled. The format follows the extension in the path,
    // not the filter picked.
    if (!p.isEmpty()) guarded(QStringLiteral("Save Image"), [&] { SaveChartImage(*this, p); });
  });
  menu.addAction(QStringLiteral("Save Data..."), this, [this, guarded] {
    const QString p =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save Data"), QStringLiteral("chart.csv"),
                                     QStringLiteral("CSV files (*.csv)"));
    if (!p.isEmpty()) guarded(QStringLiteral("Save Data"), [&] { SaveChartData(*this, p); });
  });
  menu.addAction(QStringLiteral("Copy"), this, [this] { CopyChart(*this); });
  menu.exec(event->globalPos());
}

}  // namespace osc::ui
