// The workbench's spectrum plot: one curve per record x damping (x target),
// the suite's lognormal mean and +-1 sigma band, a crosshair that snaps to the
// nearest point, wheel zoom, drag, double-click, and the picture and numbers
// taken out as PNG, SVG, PDF or tab-separated text.
#pragma once

#include <qcustomplot.h>
#include <QString>
#include <QVector>
#include <vector>

namespace osc::ui {

struct PlotCurve {
  QString name;
  QVector<double> x, y;
};

struct PlotBand {
  QString name;
  QVector<double> x, lo, hi;
};

class WorkbenchPlot : public QCustomPlot {
  Q_OBJECT

 public:
  explicit WorkbenchPlot(QWidget* parent = nullptr);

  // Replaces what is drawn. Keeps the view the user zoomed to unless
  // `rescale`.
  void Show(const QString& xCaption, const QString& yCaption, const std::vector<PlotCurve>& curves,
            const std::vector<PlotCurve>& means, const std::vector<PlotBand>& bands, bool rescale);
  // No curves, axes or legend: the hint in the middle of the plot.
  void ShowEmpty();
  void SetHint(const QString& text);
  QString Hint() const { return hint_->visible() ? hint_->text() : QString(); }
  void SetLogAxes(bool logX, bool logY);
  void ResetView();

  // The legend's entries (a legend in rows also has empty cells).
  int LegendEntries() const;
  int CurveCount() const { return static_cast<int>(curves_.size()); }
  const std::vector<PlotCurve>& Curves() const { return curves_; }
  // The suite curves and their bands.
  const std::vector<PlotCurve>& Means() const { return means_; }
  const std::vector<PlotBand>& Bands() const { return bands_; }

  // The nearest curve point to a pixel position within `maxPx` pixels:
  // curve index and the point's x, or curve -1.
  struct Hit {
    int curve = -1;
    double x = 0, y = 0;
    int point = -1;  // index in the curve
  };
  Hit Nearest(const QPointF& px, double maxPx) const;
  // The crosshair's text ("" when hidden).
  QString CrosshairText() const;
  void MoveCrosshair(const QPointF& px);
  // The crosshair on point `point` of curve `curve` (hidden when there is
  // no such point).
  void PlaceCrosshair(int curve, int point);

  // By the file's extension: .png, .svg or .pdf, through a staging file.
  // Throws osc::Error naming the file.
  void SaveImage(const QString& path);
  QImage Image();
  // Header row, then one row per x of every curve, mean and band:
  // tab-separated, a period as the decimal separator.
  QString DataText() const;

 signals:
  // A double click on a point of curve `curve` at x.
  void pointActivated(int curve, double x);

 protected:
  // Left/Right: the crosshair to the previous/next point; Up/Down: to the
  // next/previous curve; +/-: zoom in/out; Home: the whole plot; Enter: the
  // oscillator of the point under the crosshair.
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void OnDoubleClick(QMouseEvent* e);
  // The legend beside the data or below it, by the plot's width.
  void PlaceLegend(int width, bool force = false);
  // Hides the crosshair and read-out while a picture is taken.
  class ReadoutHidden {
   public:
    explicit ReadoutHidden(WorkbenchPlot* plot);
    ~ReadoutHidden();
    ReadoutHidden(const ReadoutHidden&) = delete;
    ReadoutHidden& operator=(const ReadoutHidden&) = delete;

   private:
    WorkbenchPlot* plot_;
  };

  std::vector<PlotCurve> curves_, means_;
  std::vector<PlotBand> bands_;
  QString xCaption_, yCaption_;
  QCPItemTracer* tracer_ = nullptr;
  QCPItemText* label_ = nullptr;
  QCPItemText* hint_ = nullptr;
  QCPLayoutGrid* side_ = nullptr;  // the column beside the data
  bool legendBelow_ = false;
  int selCurve_ = -1, selPoint_ = -1;  // the point under the crosshair
};

// Saves a plot by the file's extension, .png, .svg or .pdf, at its size on
// screen, through a staging file. Throws osc::Error naming the file.
void SaveCustomPlot(QCustomPlot& plot, const QString& path);

// The k-th of ten distinct colours (again after ten), one per curve or
// record, the same in every plot of the workbench.
QColor CurveColour(int k);

}  // namespace osc::ui
