// "Display Results": the three time-history charts or the two spectrum
// charts, drawn from the result files of the last run.
#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "ui/result_charts.h"

class QWidget;

namespace osc::ui {

class ResultPlots {
 public:
  ResultPlots();
  ~ResultPlots();
  ResultPlots(const ResultPlots&) = delete;
  ResultPlots& operator=(const ResultPlots&) = delete;

  // Reads the result files in `dir` and draws the displacement, acceleration
  // and loop charts (ModeCode 1 or 2) or the two spectra (any other
  // ModeCode). Throws osc::Error naming the file and line of a missing, empty,
  // short or malformed result file; the windows are left as they were then.
  void Display(int modeCode, const std::filesystem::path& dir);

  // Reads dynenergy.dat in `dir` (checked against dyndisp.dat) and draws the
  // energy chart. Throws osc::Error naming the file and line of a fault; a
  // spectrum mode writes no energy file.
  void DisplayEnergy(const std::filesystem::path& dir);

  // After a run: the open chart windows of the run's kind are drawn again
  // from the files in `dir`; open windows of the other kind (and the energy
  // window after a spectrum run) are closed, their files no longer being
  // the run's. A file that cannot be read closes the windows it fed.
  void Refresh(int modeCode, const std::filesystem::path& dir);

  // What the chart windows' Save Data writes about the run behind the files
  // (record, analysis type, parameter set), from the next Display on.
  void SetNotes(std::string notes) { notes_ = std::move(notes); }

  // A chart window by name ("Form2", "Form4", "Form5", "Form7", "Form8",
  // "Form9"), or
  // nullptr while it has not been opened.
  QWidget* window(const QString& name) const;

 private:
  void Show(ChartSpec chart);

  struct Windows;
  std::unique_ptr<Windows> windows_;
  std::string notes_ = DefaultNotes();
  static std::string DefaultNotes();
};

}  // namespace osc::ui
