// The result charts' texts as drawn with the charts' own font: no text
// overlaps another, the frame or an axis through zero, for every chart kind
// on records of ordinary, tiny and large responses, at the windows' size and
// at a smaller and a larger one.
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/chart_window.h"
#include "ui/fonts.h"
#include "ui/painter_surface.h"
#include "ui/result_charts.h"

namespace osc::ui {
namespace {

// Paints like a chart window and writes down each text's rectangle in
// pixels, measured with the surface's own metrics.
class MeasuringSurface : public PainterSurface {
 public:
  struct Text {
    QString s;
    QRectF r;
  };
  MeasuringSurface(QImage& image, const QFont& font)
      : PainterSurface(image, font, QColor(0, 128, 0), Qt::black) {}
  std::vector<Text> texts;
  QPointF Pixel(double x, double y) const { return ToDevice(x, y); }

 protected:
  void DrawText(float x, float y, const QString& s) override {
    if (!s.trimmed().isEmpty()) {
      const QPointF a = ToDevice(x, y);
      texts.push_back({s, QRectF(a, QSizeF(metrics_.horizontalAdvance(s), metrics_.height()))});
    }
    PainterSurface::DrawText(x, y, s);
  }
};

// A sine of the given extremes sampled at 0.01 s over 10 s.
std::vector<double> Wave(double lo, double hi, double cycles, std::size_t n) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = lo + (hi - lo) * (0.5 + 0.5 * std::sin(2 * M_PI * cycles * double(i) / double(n)));
  return v;
}

struct Response {
  const char* name;
  double disp, force, acc, energy;  // peak magnitudes: mm, kN, g, kJ
  double dispLo;                    // the displacement's minimum, mm
  double spectrumLo;                // the spectrum's smallest displacement, mm
};

std::vector<ChartSpec> ChartsOf(const Response& r) {
  const std::size_t n = 1000;
  TimeHistorySeries h;
  for (std::size_t i = 0; i < n; ++i) h.time.push_back(0.01 * double(i));
  h.disp = Wave(r.dispLo, r.disp, 3, n);
  h.force = Wave(-r.force, r.force * 0.9, 3, n);
  h.acc = Wave(-r.acc, r.acc, 7, n);
  h.dispRange = {r.dispLo, r.disp};
  h.forceRange = {-r.force, r.force * 0.9};
  h.accRange = {-r.acc, r.acc};
  std::vector<ChartSpec> charts = TimeHistoryCharts(h);

  EnergySeries e;
  e.time = h.time;
  e.input = Wave(0, r.energy, 0.25, n);
  e.kinetic = Wave(-0.1 * r.energy, 0.4 * r.energy, 3, n);
  e.damping = Wave(0, 0.7 * r.energy, 0.25, n);
  e.spring = Wave(0, 0.3 * r.energy, 3, n);
  e.range = {-0.1 * r.energy, r.energy};
  charts.push_back(EnergyChart(e));

  SpectrumSeries s;
  for (int j = 1; j <= 80; ++j) s.period.push_back(0.05 * j);
  s.disp = Wave(r.spectrumLo, r.disp, 0.5, 80);
  s.acc = Wave(0.05 * r.acc, r.acc, 0.5, 80);
  s.dispRange = {r.spectrumLo, r.disp};
  s.accRange = {0.05 * r.acc, r.acc};
  for (ChartSpec& c : SpectrumCharts(s)) charts.push_back(std::move(c));
  return charts;
}

bool Overlap(const QRectF& a, const QRectF& b, double tol) {
  return a.left() + tol < b.right() && b.left() + tol < a.right() && a.top() + tol < b.bottom() &&
         b.top() + tol < a.bottom();
}

// The open rectangle, shrunk by tol, meets the segment from p to q (axis-parallel).
bool Crosses(const QRectF& r, QPointF p, QPointF q, double tol) {
  const QRectF in = r.adjusted(tol, tol, -tol, -tol);
  const double x0 = std::min(p.x(), q.x()), x1 = std::max(p.x(), q.x());
  const double y0 = std::min(p.y(), q.y()), y1 = std::max(p.y(), q.y());
  return x0 < in.right() && in.left() < x1 && y0 < in.bottom() && in.top() < y1;
}

TEST(ChartLabels, NoTextOverlapsAnotherTheFrameOrAnAxis) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // The force-displacement extremes -199.03 mm and -477.14 kN are a reported
  // pair of labels drawn over each other; the others span tiny to large.
  const Response responses[] = {
      {"ordinary", 312.4, 477.14, 0.83, 95.2, -199.03, 2.1},
      {"tiny", 0.004, 0.0021, 0.0003, 0.00001, -0.003, 0.0001},
      {"large", 98765.43, 1234567.89, 41.7, 876543.21, -87654.32, 0.5},
  };
  // The chart windows' client size (about 7230 x 2730 twips at 96 dpi), a
  // smaller and a larger one.
  const QSize sizes[] = {{482, 182}, {400, 150}, {900, 420}};
  for (const Response& r : responses) {
    for (const ChartSpec& chart : ChartsOf(r)) {
      for (const QSize size : sizes) {
        SCOPED_TRACE(std::string(r.name) + " " + chart.window + " " + std::to_string(size.width()) +
                     "x" + std::to_string(size.height()));
        QImage image(size, QImage::Format_RGB32);
        const bool bold = chart.window != "Form7" && chart.window != "Form8";
        MeasuringSurface s(image, ChartFont(8.25, bold));
        DrawChart(s, chart);
        s.Flush();
        // OSCILAB_CHART_PICTURES names a folder to keep the pictures in, to look at.
        if (const char* dir = std::getenv("OSCILAB_CHART_PICTURES"))
          image.save(QString::fromLatin1(dir) + QStringLiteral("/%1-%2-%3.png")
                                                    .arg(QString::fromLatin1(r.name))
                                                    .arg(QString::fromStdString(chart.window))
                                                    .arg(size.width()));

        const QPointF lo = s.Pixel(chart.xMin, chart.yMin), hi = s.Pixel(chart.xMax, chart.yMax);
        const QPointF z0 = s.Pixel(chart.xMin, 0), z1 = s.Pixel(chart.xMax, 0);
        const QPointF v0 = s.Pixel(0, chart.yMin), v1 = s.Pixel(0, chart.yMax);
        const std::pair<QPointF, QPointF> lines[] = {
            {lo, QPointF(hi.x(), lo.y())},
            {QPointF(lo.x(), hi.y()), hi},
            {lo, QPointF(lo.x(), hi.y())},
            {QPointF(hi.x(), lo.y()), hi},
            {z0, z1},
            {v0, v1},
        };
        const double tol = 0.01;  // pixels: labels may touch a line, not cross it
        for (std::size_t i = 0; i < s.texts.size(); ++i) {
          const auto& t = s.texts[i];
          for (const auto& [p, q] : lines)
            EXPECT_FALSE(Crosses(t.r, p, q, tol)) << t.s.toStdString() << " crosses a line";
          for (std::size_t j = i + 1; j < s.texts.size(); ++j)
            EXPECT_FALSE(Overlap(t.r, s.texts[j].r, tol))
                << t.s.toStdString() << " over " << s.texts[j].s.toStdString();
        }
        // At the windows' size and larger, nothing is left out: both
        // captions and the four range labels are drawn.
        if (size.width() >= 482) {
          std::vector<QString> wanted{QString::fromStdString(chart.xCaption),
                                      QString::fromStdString(chart.yCaption)};
          for (const auto& t : s.texts) std::erase(wanted, t.s);
          EXPECT_TRUE(wanted.empty()) << wanted.front().toStdString() << " left out";
          const std::size_t expected = 2 + 4 + chart.legend.size();
          EXPECT_EQ(s.texts.size(), expected);
        }
      }
    }
  }
  QLocale::setDefault(QLocale::c());
}

}  // namespace
}  // namespace osc::ui
