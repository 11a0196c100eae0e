// The result charts' numbers and pictures taken out: CSV with the run's
// comment block and a header row with units, PNG and SVG files, and the
// notes the main window hands to the charts after a run.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <fstream>
#include <sstream>

#include "model/error.h"
#include "ui/chart_export.h"
#include "ui/chart_window.h"
#include "ui/main_window.h"
#include "ui/messenger.h"
#include "ui/param_boxes.h"
#include "ui/result_plots.h"

namespace osc::ui {
namespace {

// Builds charts from a few known points and checks what is taken out of them as text, CSV and
// image files. The chart made here goes straight into ChartDataCsv and ChartDataText, and also
// through a ChartWindow into saved files, where the CSV must equal what ChartDataCsv returns. A
// ChartWindow needs ShowChart before it can save an image. The last test runs a real analysis in a
// MainWindow and follows the run's notes into a result chart and its CSV.
ChartSpec SmallChart() {
  ChartSpec c;
  c.window = "Form7";
  c.caption = "Displacement Response Spectrum";
  c.xMin = 0;
  c.xMax = 2;
  c.yMin = 0;
  c.yMax = 30;
  // A blank x caption still has to give the column heading "Period (s)" in the export, so the
  // heading cannot simply be copied from here.
  c.xCaption = " ";
  // The leading blank must be gone in the exported heading.
  c.yCaption = " Spec Disp.(mm)";
  c.xs = std::make_shared<const std::vector<double>>(std::vector<double>{0.5, 1, 2});
  c.ys = std::make_shared<const std::vector<double>>(std::vector<double>{3.25, 12, 28.5});
  return c;
}

// Binary mode leaves line ends untouched, so the comparison is byte for byte. A file that cannot
// be opened gives an empty string.
std::string Slurp(const QString& p) {
  std::ifstream in(p.toStdString(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ChartExport, CsvHasTheRunsCommentsAHeaderWithUnitsAndThePoints) {
  // Each line of the notes gets its own "# ", and the chart's caption follows as a last comment
  // line.
  EXPECT_EQ(ChartDataCsv(SmallChart(), "record: R\nanalysis: A\n"),
            "# record: R\n# analysis: A\n# chart: Displacement Response Spectrum\n"
            "Period (s),Spec Disp.(mm)\n0.5,3.25\n1,12\n2,28.5\n");
  // The text form is separated by tabs and starts at the heading, without comment lines.
  EXPECT_EQ(ChartDataText(SmallChart()),
            QStringLiteral("Period (s)\tSpec Disp.(mm)\n0.5\t3.25\n1\t12\n2\t28.5\n"));
}

// A chart of several curves (the energies) gives a column per curve, named
// by its legend label and the y caption's unit.
TEST(ChartExport, EveryCurveOfAChartIsAColumn) {
  ChartSpec c;
  c.caption = "Energy - Time History";
  c.xCaption = "Time (s)";
  c.yCaption = "Energy (kJ)";
  c.xs = std::make_shared<const std::vector<double>>(std::vector<double>{0.01, 0.02});
  c.ys = std::make_shared<const std::vector<double>>(std::vector<double>{1, 2});
  // The further curves are given no x values and share the rows of xs: the second row is 0.02,
  // then 2, 0.25 and 1.5.
  c.moreCurves.push_back(
      {std::make_shared<const std::vector<double>>(std::vector<double>{0.5, 0.25}), 1});
  c.moreCurves.push_back(
      {std::make_shared<const std::vector<double>>(std::vector<double>{0.125, 1.5}), 2});
  // The first label belongs to ys, the next ones to moreCurves in order. With the unit from
  // "Energy (kJ)" the first heading becomes "Input (kJ)".
  c.legend = {"Input", "Kinetic", "Damping"};
  // Empty notes add no comment line, but the chart's own line stays.
  EXPECT_EQ(ChartDataCsv(c, ""),
            "# chart: Energy - Time History\n"
            "Time (s),Input (kJ),Kinetic (kJ),Damping (kJ)\n0.01,1,0.5,0.125\n0.02,2,0.25,1.5\n");
  EXPECT_EQ(ChartDataText(c), QStringLiteral("Time (s)\tInput (kJ)\tKinetic (kJ)\tDamping (kJ)\n"
                                             "0.01\t1\t0.5\t0.125\n0.02\t2\t0.25\t1.5\n"));
}

TEST(ChartExport, RunNotesNameTheRecordTheAnalysisAndEveryBox) {
  RunOptions o;
  o.type = AnalysisType::Linear;
  o.sweep = SpectrumSweep::HiRes;
  o.record.catalogueName = "KERN1-16";
  ParamTexts texts = DefaultParamTexts();
  // One text differs from its default, which shows that the notes quote the texts passed in.
  texts["stiffness"] = "7.5";
  const std::string n = RunNotes(o, texts);
  EXPECT_NE(n.find("record: KERN1-16 (catalogue)"), std::string::npos) << n;
  EXPECT_NE(n.find("analysis: LINEAR response spectra, HI RES"), std::string::npos) << n;
  EXPECT_NE(n.find("Stiffness (MN/m) = 7.5\n"), std::string::npos) << n;
  // One line for each box and four others, the record and the analysis among them; a new line in
  // the notes changes this count.
  EXPECT_EQ(std::count(n.begin(), n.end(), '\n'), 4 + static_cast<long>(kParamBoxes.size()));
}

TEST(ChartExport, ImagesArePngOfTheWindowAndWellFormedSvg) {
  QTemporaryDir dir;
  ChartWindow w({"Form7", 7500, 540, 7230, 2730, false, true});
  const QString none = dir.filePath(QStringLiteral("none.png"));
  EXPECT_THROW(SaveChartImage(w, none), Error);  // nothing shown yet
  w.ShowChart(SmallChart());
  w.SetNotes("record: R\n");
  const QString png = dir.filePath(QStringLiteral("c.png")),
                svg = dir.filePath(QStringLiteral("c.svg")),
                csv = dir.filePath(QStringLiteral("c.csv"));
  SaveChartImage(w, png);
  SaveChartImage(w, svg);
  SaveChartData(w, csv);
  // The file's extension picks the format, and one other than the supported ones is refused with
  // an Error.
  EXPECT_THROW(SaveChartImage(w, dir.filePath(QStringLiteral("c.gif"))), Error);

  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), w.image().size());
  // A pixel this close to the corner lies outside the drawing, so it shows the plain background.
  EXPECT_EQ(image.pixelColor(2, 2), ChartWindow::background());

  QFile f(svg);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&f);
  int lines = 0, texts = 0;
  QStringList words;
  // atEnd() is also true after a parse error, so malformed SVG ends the loop and shows up only in
  // the hasError() check below.
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("line")) ++lines;
    if (xml.isStartElement() && xml.name() == QLatin1String("text")) {
      ++texts;
      // Reads up to the closing tag and raises an error on a child element, so the text elements
      // must hold plain text.
      words << xml.readElementText();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_GT(lines, 2);  // the curve's two segments at least, and ticks
  EXPECT_TRUE(words.join(QLatin1Char(' ')).contains(QStringLiteral("Spec Disp.(mm)")));
  // The saved file must carry the notes given to the window by SetNotes.
  EXPECT_EQ(Slurp(csv), ChartDataCsv(SmallChart(), "record: R\n"));
}

// Drops the information messages and keeps the failures, so the test can tell that a run failed
// and print why.
class Quiet : public Messenger {
 public:
  void Inform(QWidget*, const QString&) override {}
  void Fail(QWidget*, const QString& t) override { failures << t; }
  QStringList failures;
};

TEST(ChartExport, ChartsOfARunCarryItsNotes) {
  QTemporaryDir dir;
  {
    // The enclosing block closes the stream, so the record is completely written before the
    // analysis reads it.
    std::ofstream out(dir.filePath(QStringLiteral("short.txt")).toStdString());
    // Writes 101 lines with times from 0 to 2 in steps of 0.02; i = 50 gives "1,1.95086".
    for (int i = 0; i <= 100; ++i) out << i * 0.02 << "," << 3 * std::sin(0.3 * i) << "\n";
  }
  // Declared before the window, which is given its address, so that it is destroyed after it.
  Quiet messenger;
  MainWindow main;
  main.setWorkDir(dir.path().toStdString());
  main.setMessenger(&messenger);
  // The bare name is found through the work directory set above, and the notes must later quote it
  // as given here.
  main.SetUserRecordFile(QStringLiteral("short.txt"));
  main.OnPerformAnalysis();
  ASSERT_TRUE(messenger.failures.isEmpty())
      << messenger.failures.join(QLatin1Char('\n')).toStdString();
  main.OnDisplayResults();
  // The cast keeps a null pointer null, so the check that follows still catches a missing window.
  auto* form2 = static_cast<ChartWindow*>(main.resultPlots().window(QStringLiteral("Form2")));
  ASSERT_NE(form2, nullptr);
  EXPECT_NE(form2->Notes().find("record: short.txt (user-supplied)"), std::string::npos)
      << form2->Notes();
  EXPECT_NE(form2->Notes().find("analysis: NONLINEAR time history"), std::string::npos);
  const std::string csv = ChartDataCsv(*form2->chart(), form2->Notes());
  // The leading line break proves that the heading starts a line of its own after the comments.
  EXPECT_NE(csv.find("\nTime (s),Displ.(mm)\n"), std::string::npos);
}

}  // namespace
}  // namespace osc::ui
