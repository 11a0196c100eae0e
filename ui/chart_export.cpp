/*
 * Turns the chart held by a ChartWindow into a picture or into numbers. The save functions first
 * go through ChartOf, which refuses a window without chart data, and then write to a staging file,
 * so a failed write leaves a file already at that path as it was. The CSV and the clipboard text
 * share ChartRows and differ in the separator and in the comment block above the header. A failed
 * save reaches the caller as an Error whose text starts with the path.
 */
#include "ui/chart_export.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QSaveFile>
#include <sstream>
#include <vector>

#include "model/error.h"
#include "model/number_text.h"
#include "ui/chart_window.h"
#include "ui/param_boxes.h"
#include "ui/svg_surface.h"

namespace osc::ui {

namespace {

[[noreturn]] void Fail(const QString& path, const QString& why) {
  throw Error(Error::Kind::File, (path + QStringLiteral(": ") + why).toStdString());
}

// The reference points into the window's own chart, so it must not be kept across a later
// ShowChart.
const ChartSpec& ChartOf(const ChartWindow& w, const QString& path) {
  if (!w.chart() || !w.chart()->xs || !w.chart()->ys)
    Fail(path, QStringLiteral("the window shows no chart yet"));
  return *w.chart();
}

void WriteStaged(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);  // a staging name, renamed on commit
  if (!f.open(QIODevice::WriteOnly))
    Fail(path, QStringLiteral("cannot be written: ") + f.errorString());
  // The result needs no check here: QSaveFile remembers a failed write, and commit() then returns
  // false.
  f.write(bytes);
  if (!f.commit()) Fail(path, QStringLiteral("cannot be written: ") + f.errorString());
}

}  // namespace

std::string RunNotes(const RunOptions& o, const ParamTexts& texts) {
  std::string n = "OSCILAB result chart\n";
  n += "record: " +
       (o.record.userSupplied ? o.record.userPath + " (user-supplied)"
                              : o.record.catalogueName + " (catalogue)") +
       "\n";
  n += std::string("analysis: ") + (o.type == AnalysisType::Nonlinear ? "NONLINEAR" : "LINEAR");
  n += o.sweep == SpectrumSweep::None    ? " time history"
       : o.sweep == SpectrumSweep::LoRes ? " response spectra, LO RES"
                                         : " response spectra, HI RES";
  n += "\nparameters:\n";
  // Walking the boxes rather than the texts keeps the order of the form, and a box without an
  // entry still gets its line, with nothing after the label.
  for (const ParamBox& b : kParamBoxes) {
    const auto it = texts.find(b.name);
    n +=
        std::string("  ") + b.label + " " + (it == texts.end() ? std::string() : it->second) + "\n";
  }
  return n;
}

std::string UnknownRunNotes() {
  return "OSCILAB result chart\n"
         "the result files were written before this session: their record, analysis type and "
         "parameters are not known\n";
}

QString ChartColumnX(const ChartSpec& chart) {
  // Trimming comes first so that a caption made only of spaces also counts as blank.
  const QString x = QString::fromStdString(chart.xCaption).trimmed();
  return x.isEmpty() ? QStringLiteral("Period (s)") : x;
}

QString ChartColumnY(const ChartSpec& chart) {
  return QString::fromStdString(chart.yCaption).trimmed();
}

namespace {

// The chart's y columns: one per curve; a chart with a legend names each
// curve's column by its label and the y caption's unit ("Input (kJ)").
std::vector<QString> ChartColumnsY(const ChartSpec& chart) {
  const QString y = ChartColumnY(chart);
  if (chart.legend.empty()) return {y};
  // The last parenthesis is taken, so one earlier in the caption does not end up in the unit;
  // without any, the labels stand alone.
  const qsizetype open = y.lastIndexOf(QLatin1Char('('));
  const QString unit = open >= 0 ? QLatin1Char(' ') + y.mid(open) : QString();
  std::vector<QString> columns;
  for (const std::string& label : chart.legend)
    columns.push_back(QString::fromStdString(label) + unit);
  return columns;
}

// The order, main curve first and then moreCurves, is the order of the legend's labels, which
// ChartRows relies on to pair columns with curves. The pointers borrow from the chart and are
// valid only as long as it is.
std::vector<const std::vector<double>*> ChartSeriesY(const ChartSpec& chart) {
  std::vector<const std::vector<double>*> ys;
  if (chart.ys) ys.push_back(chart.ys.get());
  for (const auto& c : chart.moreCurves) {
    if (c.ys) ys.push_back(c.ys.get());
  }
  return ys;
}

// The numbers as rows: x, then every curve's y, separated by `sep`.
std::string ChartRows(const ChartSpec& chart, char sep) {
  std::string out = ChartColumnX(chart).toStdString();
  const auto columns = ChartColumnsY(chart);
  const auto ys = ChartSeriesY(chart);
  // The header follows the number of curves, not of labels, so it has as many columns as the rows;
  // a curve beyond the last label gets the plain y caption.
  for (size_t k = 0; k < ys.size(); ++k) {
    out += sep;
    out += (k < columns.size() ? columns[k] : ChartColumnY(chart)).toStdString();
  }
  out += '\n';
  if (!chart.xs) return out;
  for (size_t i = 0; i < chart.xs->size(); ++i) {
    // Each row is built apart and added only when complete. The output ends at the first point
    // that some curve lacks: with five x values and curves of five and three points, three rows
    // are written.
    std::string row = FormatNumber((*chart.xs)[i]);
    bool complete = true;
    for (const auto* y : ys) {
      if (i >= y->size()) {
        complete = false;
        break;
      }
      row += sep;
      row += FormatNumber((*y)[i]);
    }
    if (!complete) break;
    out += row + '\n';
  }
  return out;
}

}  // namespace

std::string ChartDataCsv(const ChartSpec& chart, const std::string& notes) {
  std::ostringstream out;
  std::istringstream lines(notes);
  // getline drops the final newline of the notes, so no empty "# " line follows them, and empty
  // notes add nothing.
  for (std::string line; std::getline(lines, line);) out << "# " << line << "\n";
  out << "# chart: " << chart.caption << "\n";
  out << ChartRows(chart, ',');
  return out.str();
}

QString ChartDataText(const ChartSpec& chart) {
  return QString::fromStdString(ChartRows(chart, '\t'));
}

void SaveChartImage(const ChartWindow& window, const QString& path) {
  const ChartSpec& chart = ChartOf(window, path);
  // Lower case lets "chart.PNG" pass as well.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("png")) {
    QSaveFile f(path);
    // The order matters: commit() is reached only after the image was encoded in full. If an
    // earlier step fails, the staging file is dropped when f is destroyed.
    if (!f.open(QIODevice::WriteOnly) || !window.image().save(&f, "PNG") || !f.commit()) {
      Fail(path, QStringLiteral("cannot be written"));
    }
  } else if (suffix == QLatin1String("svg")) {
    // The SVG is drawn afresh from the chart at the window's size and font, whereas the PNG is the
    // retained image with the pixels it already has.
    SvgSurface svg(window.size(), window.font(), ChartWindow::background(), Qt::black);
    DrawChart(svg, chart);
    WriteStaged(path, svg.Document().toUtf8());
  } else {
    Fail(path, QStringLiteral("a chart is saved as .png or .svg"));
  }
}

void SaveChartData(const ChartWindow& window, const QString& path) {
  const ChartSpec& chart = ChartOf(window, path);
  WriteStaged(path, QByteArray::fromStdString(ChartDataCsv(chart, window.Notes())));
}

void CopyChart(const ChartWindow& window) {
  if (!window.chart()) return;
  // The clipboard takes ownership of the data, so it is not deleted here. A program that pastes
  // can choose the picture or the text.
  auto* data = new QMimeData;
  data->setImageData(window.image());
  data->setText(ChartDataText(*window.chart()));
  QApplication::clipboard()->setMimeData(data);
}

}  // namespace osc::ui
