// "Spectra Workbench": response spectra of the user's own records, computed
// on a worker thread and compared on one plot; the CSV, the picture and the
// setup taken out; a point of a spectrum opened as its oscillator's
// histories.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "study/single_oscillator.h"
#include "study/study.h"
#include "ui/workbench_setup.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QGroupBox;
class QStackedWidget;
class QTableWidget;
class QThread;
class QTimer;

namespace osc::ui {

class HistoryWindow;
class IdaView;
class Messenger;
class SlidingView;
struct SlidingOutcome;
class StudyRunner;
class WorkbenchPlot;
struct PeriodRows;
struct PlotBand;
struct PlotCurve;

class WorkbenchWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `params` reads the main window's parameter boxes (throws osc::Error with
  // the main window's messages); the linear and nonlinear oscillators use it.
  WorkbenchWindow(std::function<ParamSet()> params, Messenger* messenger,
                  QWidget* parent = nullptr);
  ~WorkbenchWindow() override;

  // Where relative record paths and catalogue names are looked for first.
  void setWorkDir(const std::filesystem::path& dir) { workDir_ = dir; }
  void setMessenger(Messenger* m) { messenger_ = m; }

  // Reads and describes the record; a record that cannot be read is refused
  // with the reader's message (returns false).
  bool AddRecord(const StudyRecord& r);
  // Record files chosen together: two PEER AT2 files of one station (their
  // second header lines equal but for the last item, the component) become
  // one record of two components; any other choice adds each file alone.
  void AddRecordFiles(const std::vector<std::string>& paths);
  void RemoveRecord(int row);
  // The scale of a row; a scale that is not a positive number is refused.
  bool SetScale(int row, double scale);
  // The second horizontal component of a row's record (a file of the same
  // spacing, for RotD spectra); an empty path removes it. Refused with the
  // reader's message when the file cannot be read or paired.
  bool SetComponent2(int row, const std::string& path);
  int RecordCount() const;

  // The study of the window's records and options. Throws osc::Error naming
  // the option at fault.
  Study CurrentStudy() const;
  // The study a setup describes, by the rules of Run; throws osc::Error.
  Study StudyOf(const WorkbenchSetup& setup, const std::function<ParamSet()>& params) const;
  WorkbenchSetup CurrentSetup() const;
  void ApplySetup(const WorkbenchSetup& s);  // records re-read and checked

  // Starts a run (false with a message when the options are bad, false
  // silently while one is under way).
  bool Run();
  void Cancel();
  bool Running() const;
  StudyRunner& runner() const { return *runner_; }
  // The last completed run, or nullptr (none yet, or a run under way).
  const StudyResult* Result() const { return final_.get(); }

  // Scales the records to the entered target spectrum, fitted over the grid
  // periods from TA to TB ("TA:TB") or at one period ("T1"), as
  // oscilab-spectra --fit does: each record's scale becomes its scale x fit
  // factor x suite factor, the factors are told in a message, and the scales
  // file is written when `scalesPath` is given. False after a message.
  bool ScaleToTarget(const QString& range, const QString& scalesPath = {});
  // Each returns false after a message naming the problem.
  bool ExportCsv(const QString& path);
  bool ExportImage(const QString& path);  // .png, .svg, .pdf
  bool SaveSetup(const QString& path);
  bool OpenSetup(const QString& path);
  void CopyToClipboard();

  // Runs the oscillator behind a point of the shown spectra and opens its
  // histories (nullptr after a message when it cannot be run).
  HistoryWindow* OpenOscillator(int curve, double periodS);

  // Opens a setup, runs it and writes its CSV to the setup's "exportCsv"
  // (a scripting aid: OSCILAB_WORKBENCH_AUTORUN names the setup file).
  void AutoRun(const QString& setupPath);

  // Incremental dynamic analysis to collapse, the study's other kind
  // (workbench_ida.cpp): chosen in the Study box.
  bool IdaChosen() const;
  IdaView* idaView() const { return idaView_; }
  // The last completed analysis' records, or nullptr.
  const std::vector<IdaRecordResult>* IdaResults() const { return idaResults_.get(); }
  // Runs the oscillator of run `run` of record `record` of the last analysis
  // and opens its histories (nullptr after a message).
  HistoryWindow* OpenIdaRun(int record, int run);
  // The command line of the options: oscilab-spectra's or oscilab-ida's.
  // Throws osc::Error naming a bad option.
  QString CommandLine() const;

  WorkbenchPlot* plot() const { return plot_; }
  // The sliding block's table and bar chart.
  SlidingView* slidingView() const { return slidingView_; }
  QComboBox* quantityBox() const { return quantity_; }

 signals:
  void runEnded(bool completed);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;  // Esc cancels the run

 private:
  void BuildRecords(QWidget* panel);
  void BuildOptions(QWidget* panel);
  void BuildMenus();
  void FillRow(int row, const StudyRecord& r, const RecordInfo& info);
  // The records table's Arias intensity and D5-95 of a record ("-" when
  // undefined), and the Measures... dialog of the selected records.
  static std::pair<QString, QString> AriasAndDuration(const StudyRecord& r,
                                                      const std::filesystem::path& path);
  void ShowMeasures();
  void SetRunning(bool running);
  void OnPeriod(const PeriodRows& rows);
  void OnFinished(std::shared_ptr<const StudyResult> result);
  void OnFailed(const QString& message, bool cancelled);
  void FillQuantities();
  void Redraw(bool rescale);
  void Fail(const QString& text);
  QString GridText() const;
  // The target spectrum's box, and its curve and 90 % to 110 % band at the
  // periods when one is entered (workbench_target.cpp).
  void BuildTarget(QWidget* box, QFormLayout* form);
  void AskScaleToTarget();     // the range and the scales file from dialogs
  bool TargetEntered() const;  // a target spectrum that reads
  // The fit range box as [TA, TB] (nothing when empty or one period).
  std::optional<std::pair<double, double>> FitRangeS() const;
  void AddTargetCurve(const std::vector<double>& periods, std::vector<PlotCurve>& means,
                      std::vector<PlotBand>& bands) const;
  void SetGridText(const QString& text);
  HistoryWindow* ShowHistory(const OscillatorHistory& h);
  // The sliding block (workbench_sliding_run.cpp): its options, its view in
  // place of the spectrum plot, its run and what leaves it.
  static constexpr int kSlidingIndex = 3;  // in the Oscillator list
  void BuildSlidingOptions(QWidget* box, QFormLayout* form);
  void BuildSlidingView();
  bool SlidingChosen() const;
  void ShowSliding(bool on);
  void ClearSliding();
  bool RunSliding();
  void OnSlidingDone(std::shared_ptr<const SlidingOutcome> outcome);
  void EndSliding();  // waits for a run under way (the window is going)
  bool ExportSlidingCsv(const QString& path);
  void CopySliding();
  // The IDA settings' boxes, the study selector and the IDA view
  // (workbench_ida.cpp).
  void BuildIdaOptions(QWidget* box, QFormLayout* form);
  void ShowStudyKind();
  bool RunIdaStudy();
  void OnIdaFinished(std::shared_ptr<const std::vector<IdaRecordResult>> results);
  IdaSettings CurrentIdaSettings() const;
  void ApplyIdaSettings(const IdaSettings& s);
  void CopyIda();
  bool ExportIdaImage(const QString& path);

  std::function<ParamSet()> params_;
  Messenger* messenger_;
  std::filesystem::path workDir_ = ".";
  std::vector<StudyRecord> records_;

  // The study shown on the plot (the running one while it runs), its rows
  // filled in as periods finish, and which periods are done.
  std::optional<Study> shown_;
  StudyResult rows_;
  std::vector<char> done_;  // record x damping x period
  std::shared_ptr<const StudyResult> final_;
  // What each plotted curve is: record, damping, target.
  struct CurveKey {
    std::size_t record, damping, target;
  };
  std::vector<CurveKey> curveKeys_;
  std::vector<QWidget*> lockedWhileRunning_;
  QString autoExport_;

  StudyRunner* runner_ = nullptr;
  QTimer* redraw_ = nullptr;
  QTableWidget* table_ = nullptr;
  QComboBox* catalogue_ = nullptr;
  QComboBox* kind_ = nullptr;
  QLineEdit* dampings_ = nullptr;
  QComboBox* gridMode_ = nullptr;
  QLineEdit* tMin_ = nullptr;
  QLineEdit* tMax_ = nullptr;
  QSpinBox* count_ = nullptr;
  QCheckBox* logSpacing_ = nullptr;
  QLineEdit* periodList_ = nullptr;
  QLineEdit* ductility_ = nullptr;
  QLineEdit* rotd_ = nullptr;
  QLineEdit* target_ = nullptr;
  QString shownTarget_;            // the target last checked
  QLineEdit* fitRange_ = nullptr;  // Scale to Target's TA:TB or T1
  QComboBox* suiteRule_ = nullptr;
  QString scalesFile_;  // where Scale to Target last wrote the scales
  QDoubleSpinBox* scanStep_ = nullptr;
  QCheckBox* acceptNonmonotonic_ = nullptr;
  QCheckBox* keepLoopShape_ = nullptr;
  QPushButton* runButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* remaining_ = nullptr;
  QComboBox* quantity_ = nullptr;
  QCheckBox* logX_ = nullptr;
  QCheckBox* logY_ = nullptr;
  WorkbenchPlot* plot_ = nullptr;
  QAction* actRun_ = nullptr;
  QAction* actExportCsv_ = nullptr;
  QPointer<HistoryWindow> history_;
  QLineEdit* yieldCoefficients_ = nullptr;
  QCheckBox* oneWay_ = nullptr;
  SlidingView* slidingView_ = nullptr;
  QThread* slidingThread_ = nullptr;
  std::shared_ptr<const SlidingOutcome> sliding_;  // the last completed run
  // The IDA study: its boxes, view, the analysis shown and its results.
  QComboBox* study_ = nullptr;
  QGroupBox* idaBox_ = nullptr;
  QComboBox* idaIm_ = nullptr;
  QLineEdit* idaImPeriod_ = nullptr;
  std::vector<std::pair<QString IdaSettings::*, QLineEdit*>> idaBoxes_;
  QStackedWidget* views_ = nullptr;
  IdaView* idaView_ = nullptr;
  struct IdaRun {
    IdaSetup setup;
    std::vector<IdaRecord> records;
    std::vector<StudyRecord> given;
    std::optional<double> designIm;
  };
  std::optional<IdaRun> idaRun_;
  std::shared_ptr<const std::vector<IdaRecordResult>> idaResults_;
  bool autoRunChecked_ = false;
  bool filling_ = false;
};

}  // namespace osc::ui
