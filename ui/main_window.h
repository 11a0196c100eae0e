// "OSCILAB", the main window: every input of an analysis, the peak and period
// fields of the last single run, and the menus and toolbar of the commands.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "model/params.h"
#include "ui/animation_window.h"
#include "ui/window_logic.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace osc::ui {

class HelpWindow;
class ManualWindow;
class Messenger;
class ProgressWindow;
class ResultPlots;
class RunController;
class WorkbenchWindow;
class RecordWindow;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Messages go through `m` from now on (tests capture them); nullptr puts
  // back the window's own message boxes.
  void setMessenger(Messenger* m);
  // The folder of the result files and the input data file ("." = the
  // current directory).
  void setWorkDir(const std::filesystem::path& dir) { workDir_ = dir; }
  // What Exit does after the windows are closed (quits the application).
  void setQuitAction(std::function<void()> quit) { quit_ = std::move(quit); }

  // The commands.
  void OnPerformAnalysis();  // Perform Dynamic Analysis (F2)
  // Analysis > Single Time History: clears the spectrum option and restores
  // the record options as at start.
  void OnSingleTimeHistory();
  void OnDisplayResults();     // Display Results (F3)
  void OnPlayAnimation();      // Play Animation (F6)
  void OnEnergyHistory();      // Energy - Time History
  void OnLastInputDataFile();  // Last Input Data File
  void OnSaveInputData();      // Save Input Data
  void OnExit();               // Exit
  void OnAbout();              // About ...
  void ShowManual();           // F1
  void OpenWorkbench();        // Spectra Workbench... (F7)
  void OpenRecordWindow();     // Record... (F8): the current record at a glance
  void ChooseRecordFile();     // Choose Record File...: a file dialog, then SetUserRecordFile
  void SetUserRecordFile(const QString& path);
  WorkbenchWindow* workbenchWindow() const;

  // Analysis mode of the result files on disk: 0 before the first run.
  int modeCode() const { return modeCode_; }
  bool isRunning() const { return running_; }

  // The window's state as the logic sees it.
  ParamTexts paramTexts() const;  // the parameter boxes' texts by input name
  RecordControls recordControls() const;
  AnalysisControls analysisControls() const;

  HelpWindow* helpWindow() const { return help_; }
  ProgressWindow* progressWindow() const { return progress_; }
  ManualWindow* manualWindow() const { return manual_; }
  AnimationWindow* animationWindow() const { return animation_; }
  ResultPlots& resultPlots() const { return *plots_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // The window's surface and its panels, top to bottom in each column.
  void BuildSurface();
  void BuildAnalysisTypePanel(QWidget* surface);
  void BuildSpectrumPanel(QWidget* surface);
  void BuildStructurePanel(QWidget* surface);
  void BuildRecordPanel(QWidget* surface);
  void BuildIntegrationPanel(QWidget* surface);
  void BuildPeakResponsePanel(QWidget* surface);
  void BuildToolbar(QWidget* surface);
  void BuildActions();
  void BuildMenuBar();
  void AddWorkbenchCommands();
  void AddRecordCommands();
  void FillCatalogue();
  void ApplyRecordControls(const RecordControls& c);
  void ApplyCommandStates(const CommandStates& s);
  void ShowRunResult(const RunResult& r);
  void Quit();

  QLineEdit* box(const char* name) const;

  Messenger* messenger_;
  std::unique_ptr<Messenger> ownMessenger_;
  std::filesystem::path workDir_ = ".";
  std::function<void()> quit_;
  int modeCode_ = 0;
  bool running_ = false;
  bool exitRequested_ = false;
  RunController* run_ = nullptr;  // the controller of the run under way

  std::map<std::string, QLineEdit*> boxes_;
  // The analysis type (Option1, Option2), the spectrum sweep (Option3,
  // Option4) and the record source (Option5, Option6).
  QRadioButton* nonlinearOption_ = nullptr;
  QRadioButton* linearOption_ = nullptr;
  QRadioButton* loResOption_ = nullptr;
  QRadioButton* hiResOption_ = nullptr;
  QRadioButton* catalogueOption_ = nullptr;
  QRadioButton* userFileOption_ = nullptr;
  std::array<QRadioButton*, 6> options() const {
    return {nonlinearOption_, linearOption_,    loResOption_,
            hiResOption_,     catalogueOption_, userFileOption_};
  }
  std::array<bool, 6> optionEnabledBeforeRun_ = {};
  bool listEnabledBeforeRun_ = true, fileBoxEnabledBeforeRun_ = false;
  bool spectrumOptionWasChecked_ = false;  // when the press on Option3/4 began
  QComboBox* catalogueList_ = nullptr;     // Combo1
  QLineEdit* recordFileBox_ = nullptr;     // Text10, the user-supplied record file
  QLineEdit* circFrequencyBox_ = nullptr;
  QLineEdit* frequencyBox_ = nullptr;
  QLineEdit* periodBox_ = nullptr;
  // The peak displacement and ductility demand of the last single run.
  QLabel* displacementLabel_ = nullptr;  // Label41
  QLabel* ductilityLabel_ = nullptr;     // Label42
  QAction* actLastInputData_ = nullptr;
  QAction* actSaveInputData_ = nullptr;
  QAction* actExit_ = nullptr;
  QAction* actPerformAnalysis_ = nullptr;
  QAction* actSingleTimeHistory_ = nullptr;
  QAction* actDisplayResults_ = nullptr;
  QAction* actAnimation_ = nullptr;
  QAction* actEnergy_ = nullptr;
  QAction* actAbout_ = nullptr;
  QAction* actManual_ = nullptr;
  QToolButton* tool_[7] = {};  // Command3D1 ... Command3D6

  HelpWindow* help_ = nullptr;
  ProgressWindow* progress_ = nullptr;
  ManualWindow* manual_ = nullptr;
  QPointer<AnimationWindow> animation_;
  QPointer<WorkbenchWindow> workbench_;
  QPointer<RecordWindow> recordWindow_;
  std::unique_ptr<ResultPlots> plots_;
};

}  // namespace osc::ui
