/*
 * Runs a study on a worker thread and reports through signals emitted on the thread that owns the
 * runner. The worker posts progress, finished rows and the outcome as queued calls, so the owner
 * needs a running event loop to receive them. The call carrying the outcome runs Ended before it
 * emits, so a slot of finished or failed sees Running() false and may start the next run. The
 * worker shares only the atomic stop_ flag for cancelling; it leaves thread_ to the owner.
 */
#include "ui/study_runner.h"

#include <QThread>
#include <algorithm>
#include <cmath>

#include "model/error.h"

namespace osc::ui {

namespace {

// Called on the worker thread; reports go to the GUI thread queued.
class Observer : public RunObserver {
 public:
  Observer(StudyRunner* runner, const std::atomic<bool>& stop, QElapsedTimer clock,
           std::vector<double> seconds)
      : runner_(runner), stop_(stop), clock_(clock), seconds_(std::move(seconds)) {}
  void OnProgress(double tasks) override {
    const double f = WorkDone(tasks, seconds_);
    const double elapsed = clock_.elapsed() / 1000.0;
    // Assumes the rest goes at the average pace so far: 30 s at a share of 0.25 leaves 90 s. Up to
    // 1 % the estimate would be too rough, so -1 is sent.
    const double remaining = f > 0.01 ? elapsed * (1 - f) / f : -1;
    QMetaObject::invokeMethod(
        runner_, [r = runner_, f, remaining] { emit r->progress(f, remaining); },
        Qt::QueuedConnection);
  }
  // Relaxed order is enough because the flag guards no other data.
  bool ShouldStop() override { return stop_.load(std::memory_order_relaxed); }

 private:
  StudyRunner* runner_;
  const std::atomic<bool>& stop_;
  QElapsedTimer clock_;
  std::vector<double> seconds_;
};

}  // namespace

double WorkDone(double tasks, const std::vector<double>& seconds) {
  double total = 0;
  for (double s : seconds) total += s;
  if (!(total > 0) || !std::isfinite(total)) return tasks;
  const double n = static_cast<double>(seconds.size());
  // For lengths 10 and 30 and tasks = 0.75, tasks * n is 1.5, so r = 1 and done = 10 + 0.5 * 30 =
  // 25, a share of 0.625. At tasks = 1 the quotient equals the record count; the min keeps r on
  // the last record, which then counts in full.
  const std::size_t r = std::min(static_cast<std::size_t>(tasks * n), seconds.size() - 1);
  double done = 0;
  for (std::size_t i = 0; i < r; ++i) done += seconds[i];
  done += (tasks * n - static_cast<double>(r)) * seconds[r];  // within record r
  return std::clamp(done / total, 0.0, 1.0);
}

StudyRunner::StudyRunner(QObject* parent) : QObject(parent) {}

StudyRunner::~StudyRunner() {
  Cancel();
  // The thread is still here if it is running or if its outcome call was never delivered. It must
  // end before this object goes, since its function uses the members.
  if (thread_) {
    thread_->wait();
    delete thread_;
  }
}

bool StudyRunner::Start(Study study) {
  // Stays set after the worker has finished, until the queued outcome call has run Ended.
  if (thread_) return false;
  stop_ = false;
  clock_.start();
  thread_ = QThread::create([this, study = std::move(study)] {
    // Each record's length, for the time left (uniform when one cannot be read:
    // the run itself then reports why).
    std::vector<double> seconds;
    try {
      for (const StudyRecord& r : study.records)
        seconds.push_back(InspectRecord(r, study).durationS);
    } catch (const Error&) {
      // A partly filled list would match the wrong number of records, so all lengths are dropped
      // and WorkDone falls back to the task fraction.
      seconds.clear();
    }
    Observer observer(this, stop_, clock_, std::move(seconds));
    const std::size_t M = study.ductilityTargets.size();
    const auto onPeriod = [&](const StudyResult& partial, std::size_t r, std::size_t d,
                              std::size_t p) {
      // The rows are copied on the worker, so the receiving thread never reads the partial result.
      PeriodRows rows;
      rows.record = r;
      rows.damping = d;
      rows.period = p;
      if (M == 0) {
        // One row, or one per RotD percentile.
        for (std::size_t q = 0; q < std::max<std::size_t>(study.rotdPercentiles.size(), 1); ++q)
          rows.spectrum.push_back(partial.SpectrumAt(r, d, p, q));
      } else {
        for (std::size_t t = 0; t < M; ++t)
          rows.ductility.push_back(partial.DuctilityAt(r, d, t, p));
      }
      QMetaObject::invokeMethod(
          this, [this, rows = std::move(rows)] { emit periodDone(rows); }, Qt::QueuedConnection);
    };
    try {
      auto result = std::make_shared<const StudyResult>(RunStudy(study, &observer, onPeriod));
      QMetaObject::invokeMethod(
          this,
          [this, result] {
            Ended();
            emit finished(result);
          },
          Qt::QueuedConnection);
    } catch (const Error& e) {
      const QString msg = QString::fromStdString(e.what());
      const bool cancelled = e.kind() == Error::Kind::Cancelled;
      QMetaObject::invokeMethod(
          this,
          [this, msg, cancelled] {
            Ended();
            emit failed(msg, cancelled);
          },
          Qt::QueuedConnection);
    } catch (const std::exception& e) {
      // An exception leaving the thread function would end the program, so other standard
      // exceptions are reported as a failure too.
      const QString msg = QStringLiteral("The study failed: ") + QString::fromStdString(e.what());
      QMetaObject::invokeMethod(
          this,
          [this, msg] {
            Ended();
            emit failed(msg, false);
          },
          Qt::QueuedConnection);
    }
  });
  thread_->start();
  return true;
}

void StudyRunner::Ended() {
  if (!thread_) return;
  // The worker posts its outcome just before it returns, so it may still be on its way out; a
  // QThread must not be deleted while running.
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
}

// Leaves the thread object in place: Running() stays true until the queued outcome is delivered.
void StudyRunner::Wait() {
  if (thread_) thread_->wait();
}

}  // namespace osc::ui
