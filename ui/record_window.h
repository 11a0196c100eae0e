// The Record window: one ground record at a glance. Its acceleration,
// velocity and displacement one above the other on a shared time axis, the
// Husid curve with the 5-95 % window shaded, the Fourier amplitude spectrum
// (raw and Konno-Ohmachi smoothed, log-log), the table of intensity
// measures, and processing controls whose every change recomputes them all.
#pragma once

#include <QMainWindow>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

#include "motion/intensity_measures.h"
#include "motion/processing.h"

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace osc::ui {

class RecordWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `useForAnalysis` receives the path of a processed record written in the
  // working folder, for the main window's analysis.
  explicit RecordWindow(std::function<void(const QString&)> useForAnalysis,
                        QWidget* parent = nullptr);

  // Reads a record file; false (with the reason in the status line) when it
  // cannot be read.
  bool openRecord(const std::filesystem::path& path, const QString& name);
  void setWorkDir(const std::filesystem::path& dir) { workDir_ = dir; }

  // The processing the controls describe.
  Processing processing() const;
  const ProcessedRecord& processed() const { return processed_; }
  // Empty when the processed record has no measures (an all-zero record).
  const std::optional<IntensityMeasures>& measures() const { return measures_; }
  // Writes the processed record as pairs after "# " lines naming the steps.
  // Throws osc::Error naming the file.
  void saveProcessed(const std::filesystem::path& path) const;
  // The status line: what the last update did, or why it failed.
  QString status() const;
  // Use for analysis: writes the record under the name in the box, in the
  // working folder, and hands its path on. False when it could not.
  bool useForAnalysis();
  QLineEdit* nameBox() const { return nameBox_; }

 private:
  void BuildControls(QWidget* side);
  void BuildMenus();
  void Recompute();  // after every change of the controls
  void Redraw();
  void FillMeasures();
  void ChooseFile();
  void SaveProcessedDialog();
  void ExportPicture(const QString& format);
  void ExportCsv();
  void CopyPicture();

  std::function<void(const QString&)> useForAnalysis_;
  std::filesystem::path workDir_ = ".";
  std::filesystem::path path_;
  QString name_;
  RawRecord raw_;
  ProcessedRecord processed_;
  std::optional<IntensityMeasures> measures_;

  QComboBox* baseline_ = nullptr;
  QComboBox* filterKind_ = nullptr;
  QDoubleSpinBox* lowCorner_ = nullptr;   // high-pass corner, Hz
  QDoubleSpinBox* highCorner_ = nullptr;  // low-pass corner, Hz
  QSpinBox* order_ = nullptr;
  QCheckBox* causal_ = nullptr;
  QLineEdit* nameBox_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QCustomPlot* histories_ = nullptr;  // three axis rects, one time axis
  QCustomPlot* husid_ = nullptr;
  QCustomPlot* fourier_ = nullptr;
};

}  // namespace osc::ui
