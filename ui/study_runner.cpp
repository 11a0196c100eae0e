#include "ui/study_runner.h"

#include <QThread>

#include "model/error.h"

namespace osc::ui {

namespace {

// Called on the worker thread; reports go to the GUI thread queued.
class Observer : public RunObserver {
 public:
  Observer(StudyRunner* runner, const std::atomic<bool>& stop, QElapsedTimer clock)
      : runner_(runner), stop_(stop), clock_(clock) {}
  void OnProgress(double f) override {
    const double elapsed = clock_.elapsed() / 1000.0;
    const double remaining = f > 0.01 ? elapsed * (1 - f) / f : -1;
    QMetaObject::invokeMethod(
        runner_, [r = runner_, f, remaining] { emit r->progress(f, remaining); },
        Qt::QueuedConnection);
  }
  bool ShouldStop() override { return stop_.load(std::memory_order_relaxed); }

 private:
  StudyRunner* runner_;
  const std::atomic<bool>& stop_;
  QElapsedTimer clock_;
};

}  // namespace

StudyRunner::StudyRunner(QObject* parent) : QObject(parent) {}

StudyRunner::~StudyRunner() {
  Cancel();
  if (thread_) {
    thread_->wait();
    delete thread_;
  }
}

bool StudyRunner::Start(Study study) {
  if (thread_) return false;
  stop_ = false;
  clock_.start();
  thread_ = QThread::create([this, study = std::move(study)] {
    Observer observer(this, stop_, clock_);
    const std::size_t M = study.ductilityTargets.size();
    const auto onPeriod = [&](const StudyResult& partial, std::size_t r, std::size_t d,
                              std::size_t p) {
      PeriodRows rows;
      rows.record = r;
      rows.damping = d;
      rows.period = p;
      if (M == 0) {
        rows.spectrum.push_back(partial.SpectrumAt(r, d, p));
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
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
}

void StudyRunner::Wait() {
  if (thread_) thread_->wait();
}

}  // namespace osc::ui
