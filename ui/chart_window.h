// A result chart window: green, black one-pixel drawing, no controls. It
// keeps its chart in an image, so covering and uncovering the window shows
// the chart again; a resized window draws the chart anew at its new size.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>
#include <string>

#include "ui/result_charts.h"

namespace osc::ui {

class PlotSurface;

// Frame, ticks, axes, captions and range labels, then the curve.
void DrawChart(PlotSurface& target, const ChartSpec& chart);
// The legend of a chart with several curves, in the frame's right margin.
void DrawLegend(PlotSurface& target, const ChartSpec& chart);

class ChartWindow : public QWidget {
  Q_OBJECT

 public:
  // Position and size in twips.
  struct Layout {
    const char* name;
    int left;
    int top;
    int width;
    int height;
    bool boldFont;
    bool minMaxButtons;
  };

  // A top-level window with no owner.
  explicit ChartWindow(const Layout& layout);

  // Takes the window's caption from `chart` and draws it.
  void ShowChart(ChartSpec chart);

  // The chart shown, or nothing before the first ShowChart.
  const std::optional<ChartSpec>& chart() const { return chart_; }
  // The retained drawing, the size of the client area.
  const QImage& image() const { return image_; }

  static QColor background() { return QColor(0, 192, 0); }

  // Lines naming the run that wrote the chart's result file (record,
  // analysis type, parameter set), for the comment block of Save Data.
  void SetNotes(std::string notes) { notes_ = std::move(notes); }
  const std::string& Notes() const { return notes_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Save Image..., Save Data..., Copy.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Render();

  std::optional<ChartSpec> chart_;
  QImage image_;
  std::string notes_;
};

}  // namespace osc::ui
