// Pictures without a display: oscilab-plot on each kind of result file the
// programs write (PNG, SVG, PDF: their size, and that the curves are drawn),
// its refusals, and the workbench plot it shares: legend beside the data,
// pictures without the crosshair, a colour per damping for the suite curves.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <sstream>
#include <tuple>

#include "ui/workbench_plot.h"

namespace osc::ui {
namespace {

// The first curve's colour and the second damping's suite colour in the plot
// (the palette of ui/workbench_plot.cpp; a picture without them has no curve).
const QColor kFirstCurve(31, 119, 180);
const QColor kSecondGroup(178, 24, 43);

int Count(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).rgb() == colour.rgb()) ++n;
  return n;
}

std::string Slurp(const QString& p) {
  std::ifstream in(p.toStdString(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Result {
  int code;
  QString err;
};

Result RunProgram(const QString& exe, const QStringList& args, const QString& dir) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(exe, args);
  EXPECT_TRUE(p.waitForFinished(120000)) << exe.toStdString();
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

class PlotProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new QTemporaryDir;
    // Two short records (3 s of two sines under a sine envelope, the second
    // scaled by 0.5), two dampings (elastic) and two targets (constant
    // ductility), each with its statistics file.
    for (const auto& [name, f1, f2] : {std::tuple{"a.txt", 1.7, 4.3}, {"b.txt", 2.9, 0.8}}) {
      std::ofstream out(dir->filePath(QString::fromLatin1(name)).toStdString());
      for (int i = 0; i <= 300; ++i) {
        const double t = i * 0.01;
        out << t << ','
            << 3 * std::sin(M_PI * i / 300) *
                   (std::sin(2 * M_PI * f1 * t) + 0.5 * std::sin(2 * M_PI * f2 * t))
            << '\n';
      }
    }
    const QString spectra = QStringLiteral(OSCILAB_SPECTRA_EXE);
    const QStringList records = {QStringLiteral("--record-file"),
                                 QStringLiteral("a.txt"),
                                 QStringLiteral("--record-file"),
                                 QStringLiteral("b.txt"),
                                 QStringLiteral("--scale"),
                                 QStringLiteral("0.5"),
                                 QStringLiteral("-q")};
    Result r = RunProgram(
        spectra,
        records + QStringList{"--damping", "2,5", "--out", "el.csv", "--stats", "el_stats.csv"},
        dir->path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = RunProgram(
        spectra,
        records + QStringList{"--oscillator", "nonlinear", "--ductility", "2,4", "--periods",
                              "0.3:1.5:3", "--out", "du.csv", "--stats", "du_stats.csv"},
        dir->path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
  }
  static void TearDownTestSuite() { delete dir; }
  static QString File(const char* name) { return dir->filePath(QString::fromLatin1(name)); }
  static Result Plot(const QStringList& args) {
    return RunProgram(QStringLiteral(OSCILAB_PLOT_EXE), args, dir->path());
  }
  static inline QTemporaryDir* dir = nullptr;
};

TEST_F(PlotProgram, EachKindOfFileGivesAPictureWithItsCurves) {
  const struct {
    QStringList args;
    const char* out;
    bool records;  // curves of records (else only the suite's)
  } cases[] = {
      {{"el.csv", "--quantity", "psa"}, "el.png", true},
      {{"el.csv", "--stats", "el_stats.csv", "--log-x", "--log-y", "--quantity", "sd"},
       "el.png",
       true},
      {{"du.csv", "--quantity", "cy"}, "du.png", true},
      {{"el_stats.csv", "--quantity", "sa"}, "el_stats.png", false},
      {{"du_stats.csv", "--quantity", "eta"}, "du_stats.png", false},
  };
  for (const auto& c : cases) {
    const std::string label = c.args.join(QLatin1Char(' ')).toStdString();
    QFile::remove(File(c.out));
    const Result r = Plot(c.args + QStringList{"--size", "900x600"});
    ASSERT_EQ(r.code, 0) << label << ": " << r.err.toStdString();
    const QImage image(File(c.out));
    ASSERT_FALSE(image.isNull()) << label;
    EXPECT_EQ(image.size(), QSize(900, 600)) << label;
    if (c.records) {
      EXPECT_GT(Count(image, kFirstCurve), 100) << label;
    }
    // Two dampings or two targets: the second group's median is drawn in its
    // own colour.
    EXPECT_GT(Count(image, kSecondGroup), 50) << label;
  }
}

TEST_F(PlotProgram, SvgAndPdfAreCompleteDrawings) {
  ASSERT_EQ(Plot({"el.csv", "--out", "el.svg", "--size", "800x500"}).code, 0);
  QSvgRenderer svg(File("el.svg"));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBoxF(), QRectF(0, 0, 800, 500));
  // Shown at 800 x 500 pixels: CSS pixels, 96 per inch, 800 / 96 * 25.4 mm.
  const std::string text = Slurp(File("el.svg"));
  EXPECT_NE(text.find("width=\"211.667mm\" height=\"132.292mm\""), std::string::npos)
      << text.substr(0, 200);
  QImage drawn(800, 500, QImage::Format_RGB32);
  drawn.fill(Qt::white);
  QPainter painter(&drawn);
  svg.render(&painter);
  painter.end();
  EXPECT_GT(Count(drawn, kFirstCurve), 100);

  ASSERT_EQ(Plot({"du.csv", "--out", "du.pdf"}).code, 0);
  const std::string pdf = Slurp(File("du.pdf"));
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
  EXPECT_GT(pdf.size(), 2000u);
}

TEST_F(PlotProgram, RefusalsNameTheProblemAndWriteNothing) {
  const struct {
    QStringList args;
    int code;
    const char* message;
  } cases[] = {
      {{"el.csv", "--quantity", "cyy", "--out", "x.png"}, 2, "--quantity cyy"},
      {{"missing.csv", "--out", "x.png"}, 1, "missing.csv: cannot be opened"},
      {{"el.csv", "--out", "x.bmp"}, 2, ".png, .svg or .pdf"},
      {{"el.csv", "--size", "10x10", "--out", "x.png"}, 2, "--size 10x10"},
      {{"el.csv", "--log-z", "--out", "x.png"}, 2, "unknown option --log-z"},
      {{"--out", "x.png"}, 2, "no CSV file given"},
  };
  for (const auto& c : cases) {
    const Result r = Plot(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(File("x.png")));
    EXPECT_FALSE(QFile::exists(File("x.bmp")));
  }
}

// A suite of two records at two dampings, drawn in a laid-out plot.
void ShowSuite(WorkbenchPlot& plot) {
  const QVector<double> x{0.5, 1, 2};
  plot.Show(QStringLiteral("Period (s)"), QStringLiteral("SD (mm)"),
            {{QStringLiteral("a, 2 %"), x, {10, 40, 30}},
             {QStringLiteral("b, 2 %"), x, {20, 30, 60}},
             {QStringLiteral("a, 5 %"), x, {8, 30, 25}},
             {QStringLiteral("b, 5 %"), x, {15, 25, 50}}},
            {{QStringLiteral("suite mean (lognormal), 2 %"), x, {14, 35, 42}},
             {QStringLiteral("suite mean (lognormal), 5 %"), x, {11, 27, 35}}},
            {{QStringLiteral("band, 2 %"), x, {10, 30, 30}, {20, 40, 60}},
             {QStringLiteral("band, 5 %"), x, {8, 25, 25}, {15, 30, 50}}},
            true);
  plot.replot();
}

TEST(WorkbenchPlotLook, LegendBesideTheDataAndPicturesWithoutTheCrosshair) {
  WorkbenchPlot plot;
  plot.resize(900, 600);
  ShowSuite(plot);
  EXPECT_TRUE(plot.legend->visible());
  EXPECT_FALSE(plot.legend->outerRect().intersects(plot.axisRect()->outerRect()));
  const QImage before = plot.Image();
  plot.MoveCrosshair(QPointF(plot.xAxis->coordToPixel(1), plot.yAxis->coordToPixel(40)));
  ASSERT_FALSE(plot.CrosshairText().isEmpty());
  plot.replot();
  EXPECT_NE(plot.toPixmap(900, 600).toImage(), before);  // the crosshair is on screen
  EXPECT_EQ(plot.Image(), before);                       // and not in the picture
  EXPECT_FALSE(plot.CrosshairText().isEmpty());          // and stays on screen
  EXPECT_GT(Count(before, kSecondGroup), 50);
  // On a narrow plot the legend goes below the data, still outside it.
  plot.resize(520, 480);
  ShowSuite(plot);
  EXPECT_FALSE(plot.legend->outerRect().intersects(plot.axisRect()->outerRect()));
  EXPECT_GE(plot.legend->outerRect().top(), plot.axisRect()->outerRect().bottom());
  EXPECT_EQ(plot.LegendEntries(), 4 + 2 + 2);
}

TEST(WorkbenchPlotLook, AnEmptyPlotShowsItsHintInsteadOfAxesAndLegend) {
  WorkbenchPlot plot;
  plot.resize(600, 400);
  EXPECT_FALSE(plot.Hint().isEmpty());
  EXPECT_FALSE(plot.xAxis->visible());
  EXPECT_FALSE(plot.legend->visible());
  // Curves without points (a cancelled run) leave the legend out too.
  plot.Show(QStringLiteral("Period (s)"), QStringLiteral("SD (mm)"),
            {{QStringLiteral("a, 5 %"), {}, {}}}, {}, {}, true);
  EXPECT_FALSE(plot.Hint().isEmpty());
  ShowSuite(plot);
  EXPECT_TRUE(plot.Hint().isEmpty());
  EXPECT_EQ(plot.LegendEntries(), 4 + 2 + 2);
}

TEST_F(PlotProgram, SpectraDrawsItsResultsInOneGo) {
  // oscilab-spectra --plot runs oscilab-plot on the files it has just
  // written: the picture is the one oscilab-plot draws of them itself.
  const QString spectra = QStringLiteral(OSCILAB_SPECTRA_EXE);
  const QStringList run = {"--record-file", "a.txt", "--record-file", "b.txt",      "-q",
                           "--out",         "g.csv", "--stats",       "g_stats.csv"};
  Result r = RunProgram(spectra, run + QStringList{"--plot", "g_one_go.png"}, dir->path());
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  r = Plot({"g.csv", "--stats", "g_stats.csv", "--out", "g_plot.png"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const std::string picture = Slurp(File("g_one_go.png"));
  EXPECT_EQ(picture.substr(1, 3), "PNG");
  EXPECT_EQ(picture, Slurp(File("g_plot.png")));
  // Refused before any work, writing nothing: another picture type, a part
  // of a sharded run, a picture that would replace the results.
  const struct {
    QStringList args;
    const char* says;
  } refused[] = {
      {{"--plot", "h.gif"}, "--plot h.gif: the picture is written as .png, .svg or .pdf"},
      {{"--plot", "h.png", "--shard", "1/2"}, "--plot: a part file is not drawn"},
      {{"--plot", "h.csv.png", "--out", "h.csv.png"}, "--plot"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.says);
    const QStringList args = QStringList{"--record-file", "a.txt", "-q"} + c.args;
    r = RunProgram(spectra, args, dir->path());
    EXPECT_EQ(r.code, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.says))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(File("h.png")));
    EXPECT_FALSE(QFile::exists(File("h.csv.png")));
  }
}

}  // namespace
}  // namespace osc::ui
