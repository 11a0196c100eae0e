// The worker thread of an incremental dynamic analysis: the same thread,
// stop request and signals as a spectra study, the progress counted in
// records traced.
#include <QThread>

#include "model/error.h"
#include "ui/study_runner.h"

namespace osc::ui {

// Shares thread_ and stop_ with Start, so a study and this analysis exclude each other. The setup
// and records move into the thread's function and live there as long as it runs.
bool StudyRunner::StartIda(IdaSetup setup, std::vector<IdaRecord> records) {
  if (thread_) return false;
  stop_ = false;
  clock_.start();
  thread_ = QThread::create([this, setup = std::move(setup), records = std::move(records)] {
    const double n = static_cast<double>(records.size());
    const auto onRecord = [this, n](std::size_t done) {
      const double f = static_cast<double>(done) / n;
      const double elapsed = clock_.elapsed() / 1000.0;
      // Every record counts the same, whatever its length: 3 of 12 done after 60 s gives f = 0.25
      // and 180 s left. The test avoids dividing by zero.
      const double remaining = f > 0 ? elapsed * (1 - f) / f : -1;
      QMetaObject::invokeMethod(
          this, [this, f, remaining] { emit progress(f, remaining); }, Qt::QueuedConnection);
    };
    // Each outcome goes through here, so that Ended has cleared the thread before the signal is
    // emitted and a slot can start another run.
    const auto end = [this](auto&& signal) {
      QMetaObject::invokeMethod(
          this,
          [this, signal] {
            Ended();
            signal();
          },
          Qt::QueuedConnection);
    };
    try {
      auto results = std::make_shared<const std::vector<IdaRecordResult>>(RunIda(
          setup, records, [this] { return stop_.load(std::memory_order_relaxed); }, onRecord));
      end([this, results] { emit idaFinished(results); });
    } catch (const Error& e) {
      // The text and kind are copied out because the exception is gone by the time the queued call
      // runs.
      const QString msg = QString::fromStdString(e.what());
      const bool cancelled = e.kind() == Error::Kind::Cancelled;
      end([this, msg, cancelled] { emit failed(msg, cancelled); });
    } catch (const std::exception& e) {
      const QString msg =
          QStringLiteral("The analysis failed: ") + QString::fromStdString(e.what());
      end([this, msg] { emit failed(msg, false); });
    }
  });
  thread_->start();
  return true;
}

}  // namespace osc::ui
