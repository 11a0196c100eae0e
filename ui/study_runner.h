// Runs a spectra study on a worker thread: the window stays responsive (no
// event processing inside the computation), each finished period's rows come
// back to the GUI thread as they are done, and a stop request is seen within
// a fraction of a second.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "collapse/ida_suite.h"
#include "study/study.h"

class QThread;

namespace osc::ui {

// The rows of one finished period (one spectrum row, or one row per ductility
// target).
struct PeriodRows {
  std::size_t record = 0, damping = 0, period = 0;
  std::vector<SpectrumRow> spectrum;
  std::vector<DuctilityRow> ductility;
};

// The share of the work done when a fraction `tasks` of the tasks is: the
// records run one after another, each with the same tasks, and a record's
// work grows with its length, so the share is counted in record-seconds
// (`seconds`, one per record). Without lengths, `tasks` itself.
double WorkDone(double tasks, const std::vector<double>& seconds);

class StudyRunner : public QObject {
  Q_OBJECT

 public:
  explicit StudyRunner(QObject* parent = nullptr);
  ~StudyRunner() override;  // stops a run under way and waits for it

  // Starts `study` unless a run is under way (then returns false).
  bool Start(Study study);
  // Traces the records of an incremental dynamic analysis unless a run is
  // under way (then returns false); progress as records finish
  // (study_runner_ida.cpp).
  bool StartIda(IdaSetup setup, std::vector<IdaRecord> records);
  // Asks the run to stop; the worker sees it within a fraction of a second.
  void Cancel() { stop_ = true; }
  bool Running() const { return thread_ != nullptr; }
  // Blocks until the worker has ended (its last signals are then queued).
  void Wait();

 signals:
  void periodDone(const osc::ui::PeriodRows& rows);
  void progress(double fraction, double remainingS);  // remaining < 0: not yet known
  void finished(std::shared_ptr<const osc::StudyResult> result);
  void idaFinished(std::shared_ptr<const std::vector<osc::IdaRecordResult>> results);
  void failed(const QString& message, bool cancelled);

 private:
  void Ended();

  QThread* thread_ = nullptr;
  std::atomic<bool> stop_{false};
  QElapsedTimer clock_;
};

}  // namespace osc::ui
