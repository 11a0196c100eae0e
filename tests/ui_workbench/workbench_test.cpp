// The spectra workbench driven headless: records added and refused, a run to
// completion with its curves and legend, a cancelled run, the CSV against
// oscilab-spectra's, the picture files, the setup file, the oscillator behind
// a point, and the main window's entries.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "model/error.h"
#include "model/number_text.h"
#include "study/study_csv.h"
#include "ui/history_window.h"
#include "ui/main_window.h"
#include "ui/messenger.h"
#include "ui/study_runner.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

namespace fs = std::filesystem;

// Runs the whole workbench window without a user: a messenger that stores its texts stands in for
// the message boxes, and the fixture gives each test its own directory and window. A test writes
// records, fills the boxes by object name, runs to the end signal and then checks the result, the
// plot, the exported files or the messages. The command-line program serves as the reference for
// the CSV. The last test starts from the main window instead and reaches the workbench through its
// action.
class CapturingMessenger : public Messenger {
 public:
  // Storing the text and returning at once matters here: a modal box would wait for a click that
  // does not come.
  void Inform(QWidget*, const QString& text) override { informed.push_back(text); }
  void Fail(QWidget*, const QString& text) override { failures.push_back(text); }
  std::vector<QString> informed, failures;
};

// Reads bytes unchanged, so that files can be compared exactly. A file that cannot be opened gives
// an empty string, not an error, so a caller comparing two files must also check that one is not
// empty.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The test framework builds a new fixture for each test, so no records, messages or files pass
// from one to another.
class WorkbenchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The lambda holds this and calls params() each time the window asks, so a test can set
    // badParams after the window is built and still be heard.
    w = std::make_unique<WorkbenchWindow>([this] { return params(); }, &messenger);
    w->setWorkDir(work());
  }

  fs::path work() const { return fs::path(dir.path().toStdString()); }

  // n + 1 points at dt of two sines under a sine envelope, "time,acc".
  fs::path WriteRecord(const char* name, int n, double dt = 0.01, double amplitude = 3.0) const {
    const fs::path p = work() / name;
    std::ofstream out(p);
    char line[96];
    // i runs to n inclusive, and the sine envelope is zero at both ends. n is a divisor, so it
    // must be at least 1.
    for (int i = 0; i <= n; ++i) {
      const double t = i * dt;
      const double a = amplitude * std::sin(M_PI * i / n) *
                       (std::sin(2 * M_PI * 1.7 * t) + 0.5 * std::sin(2 * M_PI * 4.3 * t));
      // Four decimals hold the time steps used here, 0.005, 0.01 and 0.02 s, without rounding.
      std::snprintf(line, sizeof line, "%.4f,%.10f\n", t, a);
      out << line;
    }
    return p;
  }

  fs::path WriteAt2(const char* name) const {
    // Four header lines, the last with the point count and step, then ten values over two lines.
    // The numbers are written in mixed forms, with and without a leading zero or an exponent, and
    // the largest in size is negative, -1.5E-1.
    const fs::path p = work() / name;
    std::ofstream out(p);
    out << "PEER NGA STRONG MOTION DATABASE RECORD\n"
           "Test Valley, 01/02/2003, Station A, 090\n"
           "ACCELERATION TIME SERIES IN UNITS OF G\n"
           "NPTS=     10, DT=   .0100 SEC\n"
           "  .1000E-01 -.2500E-01  0.12345E-00   -1.5E-1  .0000E+00\n"
           "  2.0E-02  -.1234E-01  .05  -.08  .01\n";
    return p;
  }

  // Changes the text without sending editingFinished, so the window must read the box when it
  // needs the value. A missing box fails the test but ends only this helper.
  void Set(const char* name, const QString& text) {
    auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(e, nullptr) << name;
    e->setText(text);
  }
  // The index is the entry's position in the box, so reordering a box's entries changes what these
  // tests choose.
  void Choose(const char* name, int index) {
    auto* c = w->findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(c, nullptr) << name;
    c->setCurrentIndex(index);
  }
  // Runs to the end; true when it completed.
  bool RunToEnd(int timeoutMs = 60000) {
    // False stands for three outcomes: the run was refused, it did not end in time, or it ended
    // without completing. The spy is made before Run so that an early signal is not lost.
    QSignalSpy ended(w.get(), &WorkbenchWindow::runEnded);
    if (!w->Run()) return false;
    if (!ended.wait(timeoutMs)) return false;
    return ended.front().front().toBool();
  }

  // Stands in for the main window's boxes: the error thrown here is of the input kind, and its
  // text must reach the user through Run.
  ParamSet params() const {
    if (badParams) throw Error(Error::Kind::Input, "Stiffness (MN/m): \"x\" is not a number");
    return DefaultParams();
  }

  // Members are destroyed in reverse order, so the window goes first, while the messenger it
  // points to and the directory it works in still exist.
  QTemporaryDir dir;
  CapturingMessenger messenger;
  std::unique_ptr<WorkbenchWindow> w;
  bool badParams = false;
};

// Follows the records table through good records, refused ones, edits of the scale and a removal.
TEST_F(WorkbenchTest, RecordsAreDescribedOrRefusedAtOnce) {
  ASSERT_TRUE(w->AddRecord({"NRIDGE1-60", true, 1.0}));
  ASSERT_TRUE(w->AddRecord({WriteRecord("a.txt", 300).string(), false, 2.0}));
  ASSERT_TRUE(w->AddRecord({WriteAt2("b.AT2").string(), false, 1.0}))
      << messenger.failures.back().toStdString();
  EXPECT_EQ(w->RecordCount(), 3);
  // Columns checked below: 1 is the scale, 2 the points, 3 the step, 4 the duration and 5 the PGA
  // in g. For a.txt, 300 steps of 0.01 s give 301 points and 3 s.
  auto* table = w->findChild<QTableWidget*>(QStringLiteral("Records"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("2501"));  // 0 to 25 s at 0.01 s
  EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("301"));
  EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("0.01"));
  EXPECT_EQ(table->item(1, 4)->text(), QStringLiteral("3"));
  EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("10"));
  // The AT2 file's peak is 0.15 g, in g whatever the scale's units.
  EXPECT_EQ(table->item(2, 5)->text(), QStringLiteral("0.1500"));

  // A file that is not a record, a missing file, an unknown catalogue name.
  std::ofstream(work() / "bad.txt") << "0,0\n0.01,zebra\n";
  EXPECT_FALSE(w->AddRecord({(work() / "bad.txt").string(), false, 1.0}));
  EXPECT_FALSE(w->AddRecord({(work() / "none.txt").string(), false, 1.0}));
  EXPECT_FALSE(w->AddRecord({"NOSUCH-1", true, 1.0}));
  EXPECT_EQ(w->RecordCount(), 3);
  // One message for each refusal, in the order of the calls, which the index checks below rely on.
  ASSERT_EQ(messenger.failures.size(), 3u);
  EXPECT_TRUE(messenger.failures[0].contains(QStringLiteral("bad.txt")))
      << messenger.failures[0].toStdString();
  EXPECT_TRUE(messenger.failures[1].contains(QStringLiteral("none.txt")));
  EXPECT_TRUE(messenger.failures[2].contains(QStringLiteral("NOSUCH-1")));

  // The scale is edited in the table; PGA follows; a bad scale is put back.
  table->item(2, 1)->setText(QStringLiteral("2"));
  // 0.15 g x 2 = 0.30 g. Setting the item's text stands for the user's edit, and the table must
  // have followed by the time the call returns.
  EXPECT_EQ(table->item(2, 5)->text(), QStringLiteral("0.3000"));
  table->item(2, 1)->setText(QStringLiteral("-1"));
  // The last good scale, 2, comes back rather than the first one, and the refusal adds one message
  // to the three above.
  EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("2"));
  EXPECT_EQ(messenger.failures.size(), 4u);
  w->RemoveRecord(0);
  EXPECT_EQ(w->RecordCount(), 2);
  // The rows move up, so a.txt, second until now, is in row 0.
  EXPECT_EQ(table->item(0, 0)->text().toStdString(), (work() / "a.txt").string());
}

// One run feeds every check here: curves, CSV, crosshair, a change of quantity and the clipboard.
TEST_F(WorkbenchTest, RunFillsCurvesMeanAndBandAndExportsTheProgramsCsv) {
  // The two files differ in step and length, 4 s at 0.01 s and 6 s at 0.02 s, so the study cannot
  // lean on a common time base.
  const fs::path a = WriteRecord("a.txt", 400), b = WriteRecord("b.txt", 300, 0.02, 2.0);
  ASSERT_TRUE(w->AddRecord({a.string(), false, 1.5}));
  ASSERT_TRUE(w->AddRecord({b.string(), false, 1.0}));
  ASSERT_TRUE(w->AddRecord({"NRIDGE1-60", true, 1.0}));
  Set("Dampings", QStringLiteral("2,5"));
  Choose("GridMode", 2);
  Set("TMin", QStringLiteral("0.05"));
  Set("TMax", QStringLiteral("3"));
  // With TMin and TMax this is the grid that the command below spells as 0.05:3:25:log; the
  // spacing box is left as the window sets it.
  w->findChild<QSpinBox*>(QStringLiteral("Count"))->setValue(25);
  ASSERT_TRUE(RunToEnd()) << (messenger.failures.empty() ? ""
                                                         : messenger.failures.back().toStdString());
  ASSERT_NE(w->Result(), nullptr);

  // 3 records x 2 dampings, a mean and a band per damping.
  WorkbenchPlot* plot = w->plot();
  EXPECT_EQ(plot->CurveCount(), 6);
  for (const PlotCurve& c : plot->Curves()) EXPECT_EQ(c.x.size(), 25) << c.name.toStdString();
  EXPECT_EQ(plot->LegendEntries(), 6 + 2 + 2);
  // No quantity has been chosen yet, so this is the one the window starts with.
  EXPECT_EQ(plot->yAxis->label(), QStringLiteral("SD (mm)"));
  EXPECT_EQ(plot->xAxis->label(), QStringLiteral("Period (s)"));
  // The first curve's points are the first record's rows at 2 %.
  for (int p = 0; p < 25; ++p) EXPECT_EQ(plot->Curves()[0].y[p], w->Result()->spectrum[p].sdMm);

  // The same study by the program, typed by hand.
  const fs::path mine = work() / "workbench.csv";
  ASSERT_TRUE(w->ExportCsv(QString::fromStdString(mine.string())));
  // Records come in the order they were added, and each --scale follows the record it belongs to;
  // the two records at scale 1 leave it out.
  const std::string cmd =
      "cd '" + work().string() + "' && '" OSCILAB_SPECTRA_EXE "' --record-file '" + a.string() +
      "' --scale 1.5 --record-file '" + b.string() +
      "' --record NRIDGE1-60 --damping 2,5 --periods 0.05:3:25:log --out prog.csv"
      " >prog.out 2>prog.err";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Slurp(work() / "prog.err");
  const std::string prog = Slurp(work() / "prog.csv");
  // Without this check two empty reads would count as equal files.
  ASSERT_FALSE(prog.empty());
  EXPECT_EQ(Slurp(mine), prog);

  // The crosshair snaps to a point and names it (on a laid-out plot, at the
  // size the window opens at on a large screen: points far enough apart that
  // the nearest one to a pixel 2 px off is the point itself).
  w->resize(1200, 760);
  w->show();
  // The plot has its final size only once the window is shown, and the pixel positions below
  // depend on that size.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  const PlotCurve& c0 = plot->Curves()[0];
  plot->replot();
  // Pixel y grows downwards, so the pointer is 2 px right of the point and 1 px above it, about
  // 2.2 px away and well within the 8 passed to Nearest.
  const QPointF px(plot->xAxis->coordToPixel(c0.x[10]) + 2,
                   plot->yAxis->coordToPixel(c0.y[10]) - 1);
  const WorkbenchPlot::Hit hit = plot->Nearest(px, 8);
  // Exact, because the hit must carry the curve's own x and not the pointer's position turned back
  // into a period.
  EXPECT_EQ(hit.x, c0.x[10]);
  plot->MoveCrosshair(px);
  EXPECT_TRUE(plot->CrosshairText().startsWith(
      QStringLiteral("Period = ") + QString::number(c0.x[10], 'g', 4) + QLatin1Char(',')))
      << plot->CrosshairText().toStdString();

  // Another quantity and log axes.
  auto* q = w->quantityBox();
  // Only the selection changes: the new axis and values come from the finished result, without a
  // second run.
  q->setCurrentIndex(q->findText(QStringLiteral("PSA")));
  EXPECT_EQ(plot->yAxis->label(), QStringLiteral("PSA (g)"));
  w->findChild<QCheckBox*>(QStringLiteral("LogX"))->setChecked(true);
  EXPECT_EQ(plot->xAxis->scaleType(), QCPAxis::stLogarithmic);

  // Copy: the picture and the numbers, tab-separated.
  w->CopyToClipboard();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->hasImage());
  const QStringList lines = clip->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // One header line and one line for each of the 25 periods.
  EXPECT_EQ(lines.size(), 1 + 25);
  // The period column, then 6 curves, 2 means and a lower and upper edge for each of the 2 bands:
  // 13 columns, so 12 tabs.
  EXPECT_EQ(lines[0].count(QLatin1Char('\t')), 6 + 2 + 4);
}

// Each format is checked by its own marks, at the start and at the end, so a file cut short would
// be noticed.
TEST_F(WorkbenchTest, PictureFilesAreValidImages) {
  ASSERT_TRUE(w->AddRecord({WriteRecord("a.txt", 200).string(), false, 1.0}));
  ASSERT_TRUE(RunToEnd());
  const QString png = dir.filePath(QStringLiteral("p.png")),
                svg = dir.filePath(QStringLiteral("p.svg")),
                pdf = dir.filePath(QStringLiteral("p.pdf"));
  ASSERT_TRUE(w->ExportImage(png));
  ASSERT_TRUE(w->ExportImage(svg));
  ASSERT_TRUE(w->ExportImage(pdf));
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), w->plot()->size());
  const std::string svgText = Slurp(svg.toStdString());
  EXPECT_NE(svgText.find("<svg"), std::string::npos);
  EXPECT_NE(svgText.find("</svg>"), std::string::npos);
  const std::string pdfText = Slurp(pdf.toStdString());
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // the mark.
  EXPECT_EQ(pdfText.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdfText.find("%%EOF"), std::string::npos);
  // An ending that is not supported must be refused before a file is created.
  EXPECT_FALSE(w->ExportImage(dir.filePath(QStringLiteral("p.bmp"))));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("p.bmp"))));
}

TEST_F(WorkbenchTest, CancelStopsALongRunAndLeavesNothingToExport) {
  // 60000 steps of 0.005 s make 300 s of record, enough for the run to be still going when Esc is
  // pressed.
  ASSERT_TRUE(w->AddRecord({WriteRecord("long.txt", 60000, 0.005).string(), false, 1.0}));
  Choose("Oscillator", 2);  // the nonlinear oscillator over 300 s
  Choose("GridMode", 1);
  QSignalSpy ended(w.get(), &WorkbenchWindow::runEnded);
  ASSERT_TRUE(w->Run());
  EXPECT_TRUE(w->Running());
  EXPECT_FALSE(w->Run());  // no second run while one is going
  QTest::qWait(300);
  // If the run had already ended, Esc would have nothing to cancel and the checks below would mean
  // nothing.
  ASSERT_TRUE(w->Running());
  QTest::keyClick(w.get(), Qt::Key_Escape);
  ASSERT_TRUE(ended.wait(1000)) << "still running a second after Esc";
  // runEnded is sent for a cancelled run too, with false, so whoever waits for it is released
  // either way.
  EXPECT_FALSE(ended.front().front().toBool());
  EXPECT_FALSE(w->Running());
  EXPECT_EQ(w->Result(), nullptr);
  EXPECT_TRUE(messenger.failures.empty());  // a cancel is no failure
  // Without a result the export returns false and leaves no file behind.
  EXPECT_FALSE(w->ExportCsv(dir.filePath(QStringLiteral("x.csv"))));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.csv"))));
}

TEST_F(WorkbenchTest, ClosingDuringARunCancelsIt) {
  ASSERT_TRUE(w->AddRecord({WriteRecord("long.txt", 60000, 0.005).string(), false, 1.0}));
  Choose("Oscillator", 2);
  Choose("GridMode", 1);
  w->show();
  ASSERT_TRUE(w->Run());
  QTest::qWait(100);
  w->close();
  // The window hides at once and does not wait for the worker to stop.
  EXPECT_FALSE(w->isVisible());
  // The worker has ended: the runner's thread is joined, nothing remains.
  QSignalSpy ended(w.get(), &WorkbenchWindow::runEnded);
  // The spy is made after close(), so this passes only if runEnded arrives later, through the
  // event loop.
  ASSERT_TRUE(ended.wait(1000));
  EXPECT_FALSE(w->Running());
}

// Each case spoils one option, and Run must refuse with a single message that names it, without
// starting a worker.
TEST_F(WorkbenchTest, BadOptionsAndTheMainWindowsParametersAreRefusedBeforeARun) {
  ASSERT_TRUE(w->AddRecord({WriteRecord("a.txt", 100).string(), false, 1.0}));
  struct Case {
    std::function<void()> set;
    const char* says;
  };
  const Case cases[] = {
      {[&] { Set("Dampings", QStringLiteral("5,abc")); }, "Damping ratios"},
      {[&] { Set("Dampings", QStringLiteral("120")); }, "120"},
      {[&] {
         Choose("GridMode", 3);
         Set("PeriodList", QStringLiteral("0.5,-1"));
       },
       "--periods"},
      {[&] {
         Choose("Oscillator", 2);
         Set("Ductility", QStringLiteral("0.5"));
       },
       "0.5"},
      {[&] {
         Choose("Oscillator", 1);
         badParams = true;
       },
       "Stiffness (MN/m)"},
  };
  // All boxes that matter go back to good choices first, then the case spoils its own, so no fault
  // is carried into the next case.
  for (const Case& c : cases) {
    Set("Dampings", QStringLiteral("5"));
    // A bad period list or ductility text stays in its box from an earlier case, but does no harm
    // once the grid mode or oscillator no longer asks for it.
    Choose("GridMode", 0);
    Choose("Oscillator", 0);
    badParams = false;
    c.set();
    // Cleared after the options are set, so that the count below holds only what Run itself
    // reports.
    messenger.failures.clear();
    EXPECT_FALSE(w->Run()) << c.says;
    ASSERT_EQ(messenger.failures.size(), 1u) << c.says;
    EXPECT_TRUE(messenger.failures[0].contains(QString::fromLatin1(c.says)))
        << messenger.failures[0].toStdString();
    EXPECT_FALSE(w->Running());
  }
}

// The first half compares two windows through a saved file; the second opens three bad files in
// the window already filled.
TEST_F(WorkbenchTest, SetupRoundTripAndAMalformedSetupChangesNothing) {
  ASSERT_TRUE(w->AddRecord({WriteRecord("a.txt", 100).string(), false, 2.0}));
  ASSERT_TRUE(w->AddRecord({"NRIDGE1-60", true, 1.0}));
  Choose("Oscillator", 2);
  Set("Dampings", QStringLiteral("2,10"));
  Choose("GridMode", 2);
  Set("TMin", QStringLiteral("0.1"));
  Set("TMax", QStringLiteral("2"));
  // Linear spacing shows in the saved periods as 0.1:2:60, without the :log ending; the 60 is the
  // count box's value, which this test does not touch.
  w->findChild<QCheckBox*>(QStringLiteral("LogSpacing"))->setChecked(false);
  Set("Ductility", QStringLiteral("2,4"));
  const QString path = dir.filePath(QStringLiteral("setup.json"));
  ASSERT_TRUE(w->SaveSetup(path));

  WorkbenchWindow other([] { return DefaultParams(); }, &messenger);
  other.setWorkDir(work());
  ASSERT_TRUE(other.OpenSetup(path));
  const WorkbenchSetup a = w->CurrentSetup(), b = other.CurrentSetup();
  ASSERT_EQ(b.records.size(), 2u);
  EXPECT_EQ(b.records[0].given, a.records[0].given);
  EXPECT_EQ(b.records[0].scale, 2.0);
  EXPECT_TRUE(b.records[1].catalogue);
  EXPECT_EQ(b.kind, OscillatorKind::Nonlinear);
  EXPECT_EQ(b.dampings, QStringLiteral("2,10"));
  EXPECT_EQ(b.periods, QStringLiteral("0.1:2:60"));
  EXPECT_EQ(b.ductility, QStringLiteral("2,4"));
  // The command line puts the study into one text, so a single comparison covers more than the
  // members checked above.
  EXPECT_EQ(StudyCommandLine(other.CurrentStudy()), StudyCommandLine(w->CurrentStudy()));

  // Malformed, missing, and naming a record that cannot be read.
  std::ofstream(work() / "broken.json") << "{\"format\": \"oscilab-workbench-setup\", ";
  std::ofstream(work() / "badrec.json")
      << R"({"format": "oscilab-workbench-setup", "version": 1, "records": [{"record": "NOSUCH-2", "catalogue": true, "scale": 1}], "oscillator": "elastic", "dampings": "5", "periods": "lo"})";
  for (const char* name : {"broken.json", "missing.json", "badrec.json"}) {
    messenger.failures.clear();
    EXPECT_FALSE(other.OpenSetup(dir.filePath(QString::fromLatin1(name)))) << name;
    ASSERT_EQ(messenger.failures.size(), 1u) << name;
    // For badrec.json the message may name the record instead of the file, since the record is
    // what could not be read.
    EXPECT_TRUE(messenger.failures[0].contains(QString::fromLatin1(name)) ||
                messenger.failures[0].contains(QStringLiteral("NOSUCH-2")))
        << messenger.failures[0].toStdString();
    // Records and options both stay as they were, so a setup has to be checked to its end, records
    // included, before the window takes any of it.
    EXPECT_EQ(other.RecordCount(), 2) << name;
    EXPECT_EQ(other.CurrentSetup().dampings, QStringLiteral("2,10")) << name;
  }
}

// Goes from a point on a curve to the time histories behind it, and checks that they belong to the
// same oscillator as the result row.
TEST_F(WorkbenchTest, APointOpensItsOscillatorsHistories) {
  ASSERT_TRUE(w->AddRecord({WriteRecord("a.txt", 300).string(), false, 1.0}));
  Choose("Oscillator", 2);
  Choose("GridMode", 3);
  Set("PeriodList", QStringLiteral("0.3,0.9"));
  Set("Ductility", QStringLiteral("2"));
  ASSERT_TRUE(RunToEnd());
  // One record, damping and ductility leave one row for each period, so index 1 is the second
  // period.
  const DuctilityRow& row = w->Result()->ductility[1];  // T = 0.9 s
  ASSERT_TRUE(row.converged) << row.status;
  HistoryWindow* h = w->OpenOscillator(0, 0.9);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->windowTitle().contains(QStringLiteral("eta")));
  for (int k = 0; k < 4; ++k) EXPECT_GT(h->Plot(k)->plottableCount(), 0);
  // The energies: four named curves over the history's times, and the
  // balance error beside them.
  QCustomPlot* energy = h->Plot(3);
  ASSERT_EQ(energy->graphCount(), 4);
  EXPECT_TRUE(energy->legend->visible());
  const char* names[] = {"Input", "Kinetic", "Damping", "Spring"};
  for (int g = 0; g < 4; ++g) {
    EXPECT_EQ(energy->graph(g)->name(), QString::fromLatin1(names[g]));
    // Each energy has a value at every time of the displacement history, which is plot 0.
    EXPECT_EQ(energy->graph(g)->dataCount(), h->Plot(0)->graph(0)->dataCount());
  }
  EXPECT_EQ(energy->yAxis->label(), QStringLiteral("Energy (kJ)"));
  EXPECT_TRUE(h->BalanceLabel()->text().startsWith(QStringLiteral("Energy balance error = ")))
      << h->BalanceLabel()->text().toStdString();
  // The displacement history peaks at the row's peak displacement.
  double peak = 0;
  for (auto it = h->Plot(0)->graph(0)->data()->begin(); it != h->Plot(0)->graph(0)->data()->end();
       ++it)
    peak = std::max(peak, std::fabs(it->value));
  // Exact equality: the history shown must come from the same computation as the row, not from a
  // similar one. The peak is taken on absolute values, as it may lie on either side.
  EXPECT_EQ(peak, row.umMm);
  EXPECT_EQ(w->OpenOscillator(0, 0.5), nullptr);  // not a period of the study
}

// Covers the main window's side: the action and its button, the record file box, and the
// parameters handed to the workbench.
TEST(WorkbenchMainWindow, F7OpensTheWorkbenchAndChooseRecordFileFillsTheBox) {
  QTemporaryDir dir;
  CapturingMessenger messenger;
  MainWindow main;
  main.setWorkDir(dir.path().toStdString());
  main.setMessenger(&messenger);
  auto* act = main.findChild<QAction*>(QStringLiteral("SpectraWorkbench"));
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(act->shortcut(), QKeySequence(Qt::Key_F7));
  auto* button = main.findChild<QToolButton*>(QStringLiteral("WorkbenchButton"));
  ASSERT_NE(button, nullptr);
  // Its own picture, not Display Results' one.
  auto* results = main.findChild<QToolButton*>(QStringLiteral("Command3D3"));
  ASSERT_NE(results, nullptr);
  // Icons have no comparison of their own, so both are drawn at the same size and compared as
  // images.
  EXPECT_NE(button->icon().pixmap(32, 32).toImage(), results->icon().pixmap(32, 32).toImage());
  act->trigger();
  ASSERT_NE(main.workbenchWindow(), nullptr);
  EXPECT_TRUE(main.workbenchWindow()->isVisible());
  act->trigger();  // the same window again
  EXPECT_EQ(main.findChildren<QAction*>(QStringLiteral("ChooseRecordFile")).size(), 1);

  main.SetUserRecordFile(QStringLiteral("/data/my record.AT2"));
  EXPECT_TRUE(main.findChild<QRadioButton*>(QStringLiteral("Option6"))->isChecked());
  EXPECT_EQ(main.findChild<QLineEdit*>(QStringLiteral("Text10"))->text(),
            QStringLiteral("/data/my record.AT2"));
  // Nothing has failed so far, which lets the check after Run below expect exactly one message.
  EXPECT_TRUE(messenger.failures.empty());

  // The nonlinear oscillator reads the main window's boxes with its rules.
  main.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("abc"));
  WorkbenchWindow* wb = main.workbenchWindow();
  ASSERT_TRUE(wb->AddRecord({"NRIDGE1-60", true, 1.0}));
  wb->findChild<QComboBox*>(QStringLiteral("Oscillator"))->setCurrentIndex(2);
  // The text was spoiled after the workbench was opened, so the refusal shows that Run reads the
  // main window's boxes when it is called.
  EXPECT_FALSE(wb->Run());
  ASSERT_EQ(messenger.failures.size(), 1u);
  EXPECT_TRUE(messenger.failures[0].contains(QStringLiteral("abc")))
      << messenger.failures[0].toStdString();
}

}  // namespace
}  // namespace osc::ui
