// The workbench's incremental dynamic analysis: the capacities oscilab-ida
// writes for the command the workbench gives, the fragility's points as the
// empirical distribution of the capacities, a run's histories opened by a
// double click, the settings through a setup file, and the settings that are
// refused with the name of their box.
#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "../spectra/program_run.h"
#include "files.h"
#include "model/params.h"
#include "records.h"
#include "study/csv_writer.h"
#include "temp_dir.h"
#include "tests/ui_workbench/quiet_messenger.h"
#include "ui/history_window.h"
#include "ui/ida_view.h"
#include "ui/messenger.h"
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

using QuietMessenger = RecordingMessenger<QString>;

// A quickly collapsing oscillator: the defaults with In-Cycle (alpha) 0.3 and
// a coarse time step; with a ductility cap of 3 every record collapses within
// a few runs.
ParamSet Collapsing() {
  ParamSet p = DefaultParams();
  p.InCycleAlpha = 0.3;
  SetParamByName(p, "time-step=0.002");
  return p;
}

// Three short records (8 s); the second with a scale of 1.5 that multiplies
// its IM.
struct Suite {
  osctest::TempDir dir;
  std::vector<std::pair<std::string, double>> records;
  Suite() {
    const std::pair<const char*, osctest::Pairs> files[] = {
        {"a.txt", osctest::SineRecord(400, 0.02, 2, 0.5, 1.3)},
        {"b.txt", osctest::SineRecord(400, 0.02, 2, 0.8, 2.1)},
        {"c.txt", osctest::SineRecord(400, 0.02, 2, 0.35, 1.7)}};
    const double scales[] = {1, 1.5, 1};
    for (int i = 0; i < 3; ++i) {
      const auto path = osctest::WriteRecord(dir.path(), files[i].first, files[i].second);
      records.emplace_back(std::filesystem::weakly_canonical(path).string(), scales[i]);
    }
  }
  void AddTo(WorkbenchWindow& w) const {
    for (const auto& [path, scale] : records) ASSERT_TRUE(w.AddRecord({path, false, scale}));
  }
  void WriteSuiteFile() const {
    std::ofstream out(dir.path() / "suite.csv");
    out << "path,scale\n";
    for (const auto& [path, scale] : records) out << path << "," << scale << "\n";
  }
};

QLineEdit* Box(const WorkbenchWindow& w, const char* name) {
  return w.findChild<QLineEdit*>(QString::fromLatin1(name));
}

void ChooseIda(WorkbenchWindow& w, const QString& muCap) {
  w.findChild<QComboBox*>(QStringLiteral("Study"))->setCurrentIndex(1);
  Box(w, "IdaMuCap")->setText(muCap);
}

bool RunToEnd(WorkbenchWindow& w) {
  QSignalSpy ended(&w, &WorkbenchWindow::runEnded);
  if (!w.Run()) return false;
  if (!ended.wait(120000)) return false;
  return ended.at(0).at(0).toBool();
}

// The data lines of a CSV file after its "# " block.
std::vector<std::string> DataLines(const std::filesystem::path& file) {
  std::istringstream in(osctest::ReadFile(file));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("#", 0) != 0) lines.push_back(line);
  return lines;
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream l(line);
  std::string cell;
  while (std::getline(l, cell, ',')) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.push_back("");
  return cells;
}

// The program run with the workbench's own command line, its capacities file.
std::vector<std::string> ProgramCapacities(const Suite& s, const WorkbenchWindow& w) {
  s.WriteSuiteFile();
  std::string command = w.CommandLine().toStdString();
  const std::string program = "oscilab-ida";
  EXPECT_EQ(command.rfind(program, 0), 0u) << command;
  command = std::string(OSCILAB_IDA_EXE) + " -q" + command.substr(program.size()) +
            " --capacities cap.csv --out ida.csv";
  const test::Outcome o = test::RunIn(s.dir, command);
  EXPECT_EQ(o.status, 0) << command << "\n" << o.err;
  return DataLines(s.dir / "cap.csv");
}

TEST(WorkbenchIda, CapacitiesAndFragilityPointsAreTheProgramsAndTheirEmpiricalDistribution) {
  Suite suite;
  QuietMessenger messenger;
  WorkbenchWindow w(Collapsing, &messenger);
  suite.AddTo(w);
  ChooseIda(w, QStringLiteral("3"));
  // The spectrum's boxes are idle and the IDA settings shown, with the
  // program's defaults.
  EXPECT_FALSE(w.findChild<QLineEdit*>(QStringLiteral("Dampings"))->isEnabled());
  EXPECT_FALSE(w.findChild<QComboBox*>(QStringLiteral("GridMode"))->isEnabled());
  EXPECT_FALSE(w.findChild<QGroupBox*>(QStringLiteral("IdaBox"))->isHidden());
  EXPECT_EQ(Box(w, "IdaRuns")->text(), QStringLiteral("12"));
  EXPECT_EQ(Box(w, "IdaImStart")->text(), QStringLiteral("0.1"));
  EXPECT_EQ(Box(w, "IdaTolerance")->text(), QStringLiteral("0.01"));
  ASSERT_TRUE(RunToEnd(w)) << (messenger.failures.empty() ? ""
                                                          : messenger.failures[0].toStdString());
  ASSERT_NE(w.IdaResults(), nullptr);

  // The same table as the program's file, to the last digit.
  const std::vector<std::string> program = ProgramCapacities(suite, w);
  ASSERT_EQ(program.size(), 4u);
  std::string table;
  for (const std::string& l : program) table += l + "\n";
  EXPECT_EQ(w.idaView()->CapacitiesText().toStdString(), table);
  // Edit > Copy takes the table as that text, whichever tab is shown.
  for (int tab : {0, 1, 2}) {
    w.idaView()->setCurrentIndex(tab);
    QApplication::clipboard()->clear();
    w.findChild<QAction*>(QStringLiteral("Copy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), table) << tab;
  }

  // The fragility's points: the i-th smallest capacity (the program's
  // im_collapse column) at i / n of the n = 3 records.
  std::vector<double> caps;
  for (std::size_t i = 1; i < program.size(); ++i) {
    const auto cells = Cells(program[i]);
    ASSERT_EQ(cells.back(), "collapsed") << program[i];
    caps.push_back(std::stod(cells[5]));
  }
  std::sort(caps.begin(), caps.end());
  const IdaView& view = *w.idaView();
  ASSERT_EQ(view.EmpiricalIm().size(), 3);
  const double fractions[] = {1.0 / 3, 2.0 / 3, 1.0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(view.EmpiricalIm()[i], caps[i]) << i;
    EXPECT_DOUBLE_EQ(view.EmpiricalP()[i], fractions[i]) << i;
  }
  // The method of moments from the same three numbers, worked here:
  // median exp(mean ln c), beta the sample deviation of ln c.
  double mean = 0, ss = 0;
  for (double c : caps) mean += std::log(c) / 3;
  for (double c : caps) ss += (std::log(c) - mean) * (std::log(c) - mean);
  ASSERT_TRUE(view.Fit().has_value());
  EXPECT_NEAR(view.Fit()->median, std::exp(mean), 1e-12 * std::exp(mean));
  EXPECT_NEAR(view.Fit()->beta, std::sqrt(ss / 2), 1e-12);
  EXPECT_EQ(view.Fit()->method, "moments");
  EXPECT_TRUE(view.FragilityText().contains(QStringLiteral("3 of 3 records collapsed")))
      << view.FragilityText().toStdString();

  // With the IM max between the smallest and the next capacity, records that
  // do not collapse up to it are censored: they are no points, the fractions
  // stay counted over all three records, and the text says so.
  const double imMax = std::sqrt(caps[0] * caps[1]);
  Box(w, "IdaImMax")->setText(QString::number(imMax, 'g', 17));
  ASSERT_TRUE(RunToEnd(w));
  const std::vector<std::string> censored = ProgramCapacities(suite, w);
  std::string censoredTable;
  std::vector<double> collapsed;
  for (const std::string& l : censored) {
    censoredTable += l + "\n";
    if (Cells(l).back() == "collapsed") collapsed.push_back(std::stod(Cells(l)[5]));
  }
  EXPECT_EQ(w.idaView()->CapacitiesText().toStdString(), censoredTable);
  ASSERT_GE(collapsed.size(), 1u);
  ASSERT_LE(collapsed.size(), 2u);
  std::sort(collapsed.begin(), collapsed.end());
  ASSERT_EQ(view.EmpiricalIm().size(), static_cast<qsizetype>(collapsed.size()));
  for (std::size_t i = 0; i < collapsed.size(); ++i) {
    EXPECT_EQ(view.EmpiricalIm()[i], collapsed[i]);
    EXPECT_DOUBLE_EQ(view.EmpiricalP()[i], fractions[i]);
  }
  const QString said = QStringLiteral("%1 of 3 records collapsed; %2 censored")
                           .arg(collapsed.size())
                           .arg(3 - collapsed.size());
  EXPECT_TRUE(view.FragilityText().contains(said)) << view.FragilityText().toStdString();
  EXPECT_TRUE(messenger.failures.empty());
}

TEST(WorkbenchIda, DoubleClickOnARunOpensItsHistoriesAtItsScale) {
  Suite suite;
  QuietMessenger messenger;
  WorkbenchWindow w(Collapsing, &messenger);
  suite.AddTo(w);
  ChooseIda(w, QStringLiteral("3"));
  w.resize(1200, 760);
  w.show();
  ASSERT_TRUE(RunToEnd(w));
  const IdaRecordResult& b = (*w.IdaResults())[1];
  ASSERT_EQ(b.trace.end, TraceEnd::Collapsed);
  // Its highest run that stood, and its first collapse.
  int standing = -1, collapsing = -1;
  for (int k = 0; k < static_cast<int>(b.trace.runs.size()); ++k) {
    if (b.trace.runs[k].im == b.trace.imNonCollapse) standing = k;
    if (b.trace.runs[k].im == b.trace.imCollapse) collapsing = k;
  }
  ASSERT_GE(standing, 0);
  ASSERT_GE(collapsing, 0);
  IdaView& view = *w.idaView();
  view.setCurrentIndex(0);
  view.CurvesPlot()->replot();
  QCoreApplication::processEvents();
  for (const auto& [run, words] : {std::pair{standing, QStringLiteral("")},
                                   std::pair{collapsing, QStringLiteral(", collapsed at t = ")}}) {
    SCOPED_TRACE(run);
    const QPointF px = view.RunPixel(1, run);
    ASSERT_GE(px.x(), 0);
    QTest::mouseDClick(view.CurvesPlot(), Qt::LeftButton, {}, px.toPoint());
    auto* history = w.findChild<HistoryWindow*>();
    ASSERT_NE(history, nullptr);
    const TraceRun& r = b.trace.runs[run];
    // The scale on the file's accelerations, as the capacities file writes
    // it: the record's IM over the file's (its scale of 1.5 included).
    const double scale = r.im / b.imFile;
    const QString title = history->windowTitle();
    EXPECT_TRUE(title.contains(QStringLiteral(", run %1: ").arg(run + 1))) << title.toStdString();
    EXPECT_TRUE(
        title.contains(QStringLiteral("scale ") + QString::fromStdString(FormatShortest(scale))))
        << title.toStdString();
    EXPECT_EQ(title.contains(QStringLiteral("collapsed at t")), !words.isEmpty());
    // The histories are that run's oscillator: its peak displacement.
    double peak = 0;
    for (auto it = history->Plot(0)->graph(0)->data()->begin();
         it != history->Plot(0)->graph(0)->data()->end(); ++it)
      peak = std::max(peak, std::fabs(it->value));
    EXPECT_NEAR(peak, r.outcome.umMm, 1e-9 * r.outcome.umMm);
    history->close();
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(messenger.failures.empty());

  // The plot shown goes out as PNG; another kind of picture is refused by
  // name and nothing is written.
  const auto png = suite.dir / "fragility.png";
  view.setCurrentIndex(1);
  ASSERT_TRUE(w.ExportImage(QString::fromStdString(png.string())));
  QImage picture(QString::fromStdString(png.string()));
  EXPECT_EQ(picture.size(), view.FragilityPlot()->size());
  const auto svg = suite.dir / "fragility.svg";
  EXPECT_FALSE(w.ExportImage(QString::fromStdString(svg.string())));
  ASSERT_EQ(messenger.failures.size(), 1u);
  EXPECT_TRUE(messenger.failures[0].contains(QStringLiteral("fragility.svg")));
  EXPECT_FALSE(std::filesystem::exists(svg));
}

TEST(WorkbenchIda, CancelStopsTheRunAndLeavesNoResult) {
  Suite suite;
  QuietMessenger messenger;
  WorkbenchWindow w(Collapsing, &messenger);
  suite.AddTo(w);
  ChooseIda(w, QStringLiteral("3"));
  // So many runs that the trace cannot end before the stop is seen.
  Box(w, "IdaRuns")->setText(QStringLiteral("999999"));
  Box(w, "IdaTolerance")->setText(QStringLiteral("1e-9"));
  QSignalSpy ended(&w, &WorkbenchWindow::runEnded);
  ASSERT_TRUE(w.Run());
  EXPECT_TRUE(w.Running());
  EXPECT_FALSE(Box(w, "IdaRuns")->isEnabled());  // locked while it runs
  QTest::keyClick(&w, Qt::Key_Escape);
  ASSERT_TRUE(ended.wait(120000));
  EXPECT_FALSE(ended.at(0).at(0).toBool());
  EXPECT_FALSE(w.Running());
  EXPECT_EQ(w.IdaResults(), nullptr);
  EXPECT_TRUE(Box(w, "IdaRuns")->isEnabled());
  EXPECT_TRUE(messenger.failures.empty());
}

TEST(WorkbenchIda, SettingsGoThroughTheSetupFileAndBadOnesAreNamed) {
  Suite suite;
  QuietMessenger messenger;
  WorkbenchWindow w(Collapsing, &messenger);
  suite.AddTo(w);
  ChooseIda(w, QStringLiteral("4"));
  w.findChild<QComboBox*>(QStringLiteral("IdaIm"))->setCurrentIndex(1);
  w.findChild<QLineEdit*>(QStringLiteral("IdaImPeriod"))->setText(QStringLiteral("0.5"));
  const std::pair<const char*, const char*> texts[] = {
      {"IdaImDamping", "3"},    {"IdaRuns", "9"},  {"IdaImStart", "0.2"}, {"IdaImStep", "0.15"},
      {"IdaTolerance", "0.02"}, {"IdaImMax", "5"}, {"IdaDesignIm", "0.4"}};
  for (const auto& [name, text] : texts) Box(w, name)->setText(QString::fromLatin1(text));
  EXPECT_EQ(w.CommandLine().toStdString(),
            "oscilab-ida --suite suite.csv --set time-step=0.002 --set alpha=0.3 --mu-cap 4 --im "
            "sa:0.5 --im-damping 3 --runs 9 --im-start 0.2 --im-step 0.15 --tolerance 0.02 "
            "--im-max 5 --design-im 0.4");
  const QString path = QString::fromStdString((suite.dir / "setup.json").string());
  ASSERT_TRUE(w.SaveSetup(path));
  WorkbenchWindow other(Collapsing, &messenger);
  ASSERT_TRUE(other.OpenSetup(path));
  EXPECT_TRUE(other.IdaChosen());
  EXPECT_EQ(other.CurrentSetup().idaSettings, w.CurrentSetup().idaSettings);
  EXPECT_EQ(other.CommandLine(), w.CommandLine());
  EXPECT_TRUE(messenger.failures.empty());

  // A bad value in the file is named with the file and its key.
  const std::string json = osctest::ReadFile(suite.dir / "setup.json");
  const struct {
    std::string from, to, named;
  } bad[] = {{"\"runs\": \"9\"", "\"runs\": \"2\"", "\"runs\""},
             {"\"tolerance\": \"0.02\"", "\"tolerance\": \"1\"", "\"tolerance\""},
             {"\"muCap\": \"4\"", "\"muCap\": 4", "\"muCap\""},
             {"\"study\": \"ida\"", "\"study\": \"sliding\"", "\"study\""}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.to);
    std::string changed = json;
    const auto at = changed.find(b.from);
    ASSERT_NE(at, std::string::npos) << json;
    changed.replace(at, b.from.size(), b.to);
    suite.dir.Write("bad.json", changed);
    messenger.failures.clear();
    EXPECT_FALSE(other.OpenSetup(QString::fromStdString((suite.dir / "bad.json").string())));
    ASSERT_EQ(messenger.failures.size(), 1u);
    EXPECT_TRUE(messenger.failures[0].contains(QStringLiteral("bad.json")));
    EXPECT_TRUE(messenger.failures[0].contains(QString::fromStdString(b.named)))
        << messenger.failures[0].toStdString();
  }
}

TEST(WorkbenchIda, BadSettingsAreRefusedWithTheNameOfTheirBox) {
  Suite suite;
  QuietMessenger messenger;
  const struct {
    const char* box;  // nullptr: the oscillator's cases
    const char* text;
    const char* named;
  } cases[] = {
      {"IdaImStart", "0", "IM start (--im-start): 0 must be greater than 0"},
      {"IdaImStep", "-0.1", "IM step (--im-step)"},
      {"IdaRuns", "2", "Runs (--runs)"},
      {"IdaTolerance", "1", "Tolerance (--tolerance)"},
      {"IdaMuCap", "1", "Mu cap (--mu-cap): 1 must be greater than 1"},
      {"IdaImDamping", "five", "IM damping (--im-damping)"},
      {"IdaImMax", "0", "IM max (--im-max)"},
      {"IdaDesignIm", "-1", "Design IM (--design-im)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    WorkbenchWindow w(Collapsing, &messenger);
    suite.AddTo(w);
    ChooseIda(w, QString());
    Box(w, c.box)->setText(QString::fromLatin1(c.text));
    messenger.failures.clear();
    EXPECT_FALSE(w.Run());
    EXPECT_FALSE(w.Running());
    ASSERT_EQ(messenger.failures.size(), 1u);
    EXPECT_TRUE(messenger.failures[0].contains(QString::fromLatin1(c.named)))
        << messenger.failures[0].toStdString();
  }
  // A linear oscillator never collapses; nor does one whose post-peak line
  // rises (In-Cycle (alpha) -0.3: it never reaches zero force) without a
  // ductility cap.
  {
    WorkbenchWindow w(Collapsing, &messenger);
    suite.AddTo(w);
    ChooseIda(w, QString());
    w.findChild<QComboBox*>(QStringLiteral("Oscillator"))->setCurrentIndex(1);
    messenger.failures.clear();
    EXPECT_FALSE(w.Run());
    ASSERT_EQ(messenger.failures.size(), 1u);
    EXPECT_TRUE(messenger.failures[0].contains(
        QStringLiteral("Oscillator: a linear oscillator has no post-peak strength loss")))
        << messenger.failures[0].toStdString();
  }
  {
    WorkbenchWindow w(
        [] {
          ParamSet p = Collapsing();
          p.InCycleAlpha = -0.3;
          return p;
        },
        &messenger);
    suite.AddTo(w);
    ChooseIda(w, QString());
    messenger.failures.clear();
    EXPECT_FALSE(w.Run());
    ASSERT_EQ(messenger.failures.size(), 1u);
    EXPECT_TRUE(messenger.failures[0].contains(QStringLiteral("can never collapse")) &&
                messenger.failures[0].contains(QStringLiteral("Mu cap (--mu-cap)")))
        << messenger.failures[0].toStdString();
  }
}

}  // namespace
}  // namespace osc::ui
