// oscilab-plot: a picture of a CSV file of the programs without a display.
// Draws with the workbench's plot on Qt's offscreen platform, so it runs on a
// cluster node with no X server.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "app/cli_common.h"
#include "model/error.h"
#include "study/csv_chart.h"
#include "ui/workbench_plot.h"

namespace {

// The default size, the file endings and the exit statuses promised here are set in PlotOptions,
// Parse and main, and have to be kept in step by hand.
constexpr const char* kUsage =
    "Usage: oscilab-plot FILE.csv [options]\n"
    "\n"
    "Draws a results file of oscilab-spectra (spectra or constant-ductility rows) or\n"
    "its statistics file as a picture, without a display: one curve per record and\n"
    "damping (and ductility target), the suite's lognormal median and its p16-p84\n"
    "band per damping, units on both axes, the legend beside the data.\n"
    "\n"
    "Options:\n"
    "  --quantity Q     the column to draw: sd, sv, sa, psv, psa, ductility (spectra);\n"
    "                   eta, fy, cy, r, uy, um, mu, sa (constant ductility); a column\n"
    "                   name or its start before the unit (default: the first one)\n"
    "  --log-x          logarithmic period axis\n"
    "  --log-y          logarithmic value axis (values <= 0 left out)\n"
    "  --stats FILE     the median and band from this statistics file; without it\n"
    "                   they are computed over the records of FILE.csv when it holds\n"
    "                   more than one (at the periods every record has)\n"
    "  --out FILE       the picture: .png, .svg or .pdf (default FILE.png beside\n"
    "                   FILE.csv)\n"
    "  --size WxH       picture size in pixels (default 1000x700)\n"
    "  -q, --quiet      no line on standard error when the picture is written\n"
    "  -h, --help       this text\n"
    "  --version        the program's version\n"
    "\n"
    "Rows with converged = 0 are left out. Exit status: 0 on success, 1 for a file\n"
    "that cannot be read or written, 2 for a wrong command line.\n";

// An empty string means that the option was not given. Parse fills in out before it returns, while
// an empty quantity or stats is left for main to deal with.
struct PlotOptions {
  std::string input, quantity, stats, out;
  bool logX = false, logY = false, quiet = false;
  int width = 1000, height = 700;
};

// Does not return, so callers need no fallback value after reporting a wrong command line.
[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "oscilab-plot: %s\nTry 'oscilab-plot --help'.\n", why.c_str());
  std::exit(2);
}

// Both numbers must use up their side of the x. For "1000x700" stoi reads 4 and 3 characters,
// which fits; for "1000x700px" it again reads 3 on the right, where 5 stand, and the size is
// refused. An empty or overflowing number makes stoi throw, which counts as refused too. w and h
// may already be changed when the result is false.
bool ParseSize(const std::string& s, int& w, int& h) {
  const std::size_t x = s.find('x');
  if (x == std::string::npos) return false;
  try {
    std::size_t a = 0, b = 0;
    w = std::stoi(s.substr(0, x), &a);
    h = std::stoi(s.substr(x + 1), &b);
    return a == x && b == s.size() - x - 1 && w >= 100 && h >= 100 && w <= 10000 && h <= 10000;
  } catch (const std::exception&) {
    return false;
  }
}

PlotOptions Parse(int argc, char** argv) {
  PlotOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the value, so the loop does not see it as an argument of its own. The value
    // may therefore begin with a dash.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(a + " needs a value");
      return argv[++i];
    };
    // Arguments are handled from left to right, so help or version is answered only if nothing
    // before it was wrong.
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "--version") {
      std::printf("%s\n", osc::cli::VersionLine("oscilab-plot").c_str());
      std::exit(0);
    } else if (a == "--quantity") {
      o.quantity = value();
    } else if (a == "--stats") {
      o.stats = value();
    } else if (a == "--out") {
      o.out = value();
    } else if (a == "--size") {
      const std::string s = value();
      if (!ParseSize(s, o.width, o.height))
        Usage("--size " + s + ": give WIDTHxHEIGHT in pixels, each 100 to 10000, e.g. 1000x700");
    } else if (a == "--log-x") {
      o.logX = true;
    } else if (a == "--log-y") {
      o.logY = true;
    } else if (a == "-q" || a == "--quiet") {
      o.quiet = true;
    } else if (a.size() > 1 && a[0] == '-') {
      Usage("unknown option " + a);
    } else if (o.input.empty()) {
      o.input = a;
    } else {
      Usage("one CSV file at a time (" + o.input + " and " + a + ")");
    }
  }
  if (o.input.empty()) Usage("no CSV file given");
  if (o.out.empty()) {
    // completeBaseName drops only the last ending: "run.v2.csv" gives "run.v2.png" in the same
    // folder.
    const QFileInfo in(QString::fromStdString(o.input));
    o.out = (in.dir().filePath(in.completeBaseName()) + QStringLiteral(".png")).toStdString();
  }
  // The ending is compared in lower case, so "A.PNG" passes. Checking it here refuses a wrong one
  // before the CSV file is read.
  const QString suffix = QFileInfo(QString::fromStdString(o.out)).suffix().toLower();
  if (suffix != QLatin1String("png") && suffix != QLatin1String("svg") &&
      suffix != QLatin1String("pdf"))
    Usage("--out " + o.out + ": the picture is written as .png, .svg or .pdf");
  return o;
}

// Qt's notes about a missing desktop session (no runtime folder, no window
// manager) say nothing about the picture: left out; everything else is shown.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (text.startsWith(QLatin1String("QStandardPaths:")) ||
      text.contains(QLatin1String("propagateSizeHints")))
    return;
  std::fprintf(stderr, "oscilab-plot: %s\n", qPrintable(text));
  if (type == QtFatalMsg) std::abort();
}

// Copies the values into the container the plot's curves and bands take.
QVector<double> Q(const std::vector<double>& v) { return QVector<double>(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  // Comes before any Qt application exists, so help and usage errors need no platform to start.
  const PlotOptions o = Parse(argc, argv);
  // No display is needed or used, whatever the environment says.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Installed before QApplication is built, so that messages from its start-up pass through the
  // filter as well.
  qInstallMessageHandler(QtMessage);
  QApplication app(argc, argv);
  try {
    const osc::CsvTable table = osc::ReadCsvTable(o.input);
    std::optional<osc::CsvTable> stats;
    if (!o.stats.empty()) stats = osc::ReadCsvTable(o.stats);
    const std::string quantity = osc::ResolveQuantity(table, o.quantity);
    // Without --stats the pointer is null, and the median and band then come from the table
    // itself, as the usage text says. BuildChart is told about the log axis because values of zero
    // or less cannot be drawn on one.
    const osc::ChartData chart =
        osc::BuildChart(table, quantity, stats ? &*stats : nullptr, o.logY);
    std::vector<osc::ui::PlotCurve> curves, means;
    std::vector<osc::ui::PlotBand> bands;
    for (const auto& c : chart.curves)
      curves.push_back({QString::fromStdString(c.name), Q(c.x), Q(c.y)});
    for (const auto& c : chart.means)
      means.push_back({QString::fromStdString(c.name), Q(c.x), Q(c.y)});
    for (const auto& b : chart.bands)
      bands.push_back({QString::fromStdString(b.name), Q(b.x), Q(b.lo), Q(b.hi)});
    osc::ui::WorkbenchPlot plot;
    // Qt's resize keeps a widget within its minimum size, so the minimum is cleared first;
    // otherwise a small --size could give a larger picture than asked for.
    plot.setMinimumSize(0, 0);
    plot.resize(o.width, o.height);
    plot.SetHint(QStringLiteral("%1 holds no finite value of %2")
                     .arg(QString::fromStdString(o.input), QString::fromStdString(quantity)));
    plot.SetLogAxes(o.logX, o.logY);
    plot.Show(QString::fromStdString(chart.xCaption), QString::fromStdString(chart.yCaption),
              curves, means, bands, true);
    plot.SaveImage(QString::fromStdString(o.out));
    if (!o.quiet)
      std::fprintf(stderr, "%s of %s: %s\n", quantity.c_str(), o.input.c_str(), o.out.c_str());
    return 0;
  } catch (const osc::Error& e) {
    std::fprintf(stderr, "oscilab-plot: %s\n", e.what());
    // An Input error counts as a wrong command line and gives 2, while other kinds, such as File,
    // give 1.
    return e.kind() == osc::Error::Kind::Input ? 2 : 1;
  }
}
