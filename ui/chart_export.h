// The numbers and the picture of a result chart taken out: CSV with a "# "
// block naming the run that wrote the result files and a header row with
// units, tab-separated text for the clipboard, PNG and SVG.
#pragma once

#include <QString>
#include <string>

#include "engine/analysis.h"
#include "ui/result_charts.h"

namespace osc::ui {

class ChartWindow;

// The lines naming a run for Save Data: the record, the analysis type and
// every parameter box as typed (`texts` by input name).
std::string RunNotes(const RunOptions& options, const ParamTexts& texts);
// Before the first run of a session the files on disk come from elsewhere.
std::string UnknownRunNotes();

// The chart's column captions with units ("Time (s)", "Displ.(mm)"); a
// spectrum's blank horizontal caption is its period in seconds.
QString ChartColumnX(const ChartSpec& chart);
QString ChartColumnY(const ChartSpec& chart);

// "# " + each line of `notes`, "# chart: CAPTION", the header row, then one
// row per point, numbers with a period as the decimal separator.
std::string ChartDataCsv(const ChartSpec& chart, const std::string& notes);
// Header row and points, tab-separated.
QString ChartDataText(const ChartSpec& chart);

// By the file's extension (.png, .svg), through a staging file. Throws
// osc::Error naming the file.
void SaveChartImage(const ChartWindow& window, const QString& path);
// Throws osc::Error naming the file.
void SaveChartData(const ChartWindow& window, const QString& path);
// The picture and the numbers on the clipboard.
void CopyChart(const ChartWindow& window);

}  // namespace osc::ui
