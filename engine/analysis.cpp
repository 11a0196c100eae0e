#include "engine/analysis.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numbers>
#include <thread>

#include "data/line_format.h"
#include "engine/interval.h"
#include "model/number_text.h"

namespace osc {

namespace fs = std::filesystem;

int ModeCodeFor(AnalysisType type, SpectrumSweep sweep) {
  const bool nl = type == AnalysisType::Nonlinear;
  switch (sweep) {
    case SpectrumSweep::None: return nl ? 1 : 2;
    case SpectrumSweep::LoRes: return nl ? 3 : 5;
    case SpectrumSweep::HiRes: return nl ? 4 : 6;
  }
  return 0;
}

int PeriodCountFor(SpectrumSweep sweep) {
  switch (sweep) {
    case SpectrumSweep::None: return 1;
    case SpectrumSweep::LoRes: return 20;
    case SpectrumSweep::HiRes: return 100;
  }
  return 1;
}

double SweepPeriod(SpectrumSweep sweep, int j) {
  return sweep == SpectrumSweep::HiRes ? j / 20.0 : j / 10.0;
}

double SweepMass(double stiffness, double T) {
  const double pi = std::numbers::pi;
  return stiffness * 1e6 * T * T / (4 * pi * pi);
}

fs::path ResolveRecordFile(const RecordChoice& choice, const fs::path& workDir,
                           const std::vector<fs::path>& recordDirs) {
  if (choice.userSupplied) {
    if (choice.userPath.find_first_not_of(" \t") == std::string::npos) {
      throw Error(Error::Kind::Input, "USER-SUPPLIED: no record file name given");
    }
    const fs::path p(choice.userPath);
    return p.is_absolute() ? p : workDir / p;
  }
  return FindCatalogueRecord(choice.catalogueName, workDir, recordDirs);
}

namespace {

constexpr int kPollEvery = 256;  // substeps between two looks at the stop request

// Peak magnitude over a series, starting from the bounds 1000 and -1000; on a
// tie the minimum's magnitude is taken, which is the same number.
struct PeakTracker {
  double min = 1000, max = -1000;
  void Add(double d) {
    if (d < min) min = d;
    if (d > max) max = d;
  }
  double Peak() const { return std::fabs(min) >= std::fabs(max) ? std::fabs(min) : std::fabs(max); }
};

struct PeriodPeaks {
  double disp = 0;  // mm
  double acc = 0;   // g
};

// The three time-history files of a period. Staged files are written under a
// temporary name and put in place by Publish(), so a sweep that fails or is
// cancelled leaves the time histories of the previous run whole, however its
// periods were spread over threads.
class TimeHistoryFiles {
 public:
  TimeHistoryFiles(const fs::path& dir, bool staged)
      : final_{dir / kDynDispFile, dir / kDynAccFile, dir / kDynLoopsFile},
        written_{Written(final_[0], staged), Written(final_[1], staged),
                 Written(final_[2], staged)},
        disp_(written_[0]),
        acc_(written_[1]),
        loops_(written_[2]),
        staged_(staged) {}
  TimeHistoryFiles(const TimeHistoryFiles&) = delete;
  TimeHistoryFiles& operator=(const TimeHistoryFiles&) = delete;
  ~TimeHistoryFiles() {
    if (!staged_ || published_) return;
    disp_ = PairFileWriter();
    acc_ = PairFileWriter();
    loops_ = PairFileWriter();
    std::error_code ec;
    for (const auto& p : written_) fs::remove(p, ec);
  }

  void Write(const IntervalLine& l) {
    disp_.Write(l.time, l.dispMm);
    acc_.Write(l.time, l.accG);
    loops_.Write(l.dispMm, l.forceKn);
  }
  void Close() {
    disp_.Close();
    acc_.Close();
    loops_.Close();
  }
  // Staged files only: closes them and renames them over the result files.
  void Publish() {
    Close();
    for (size_t k = 0; k < final_.size(); ++k) {
      std::error_code ec;
      fs::rename(written_[k], final_[k], ec);
      if (ec) {
        throw Error(Error::Kind::File,
                    "cannot replace " + final_[k].string() + ": " + ec.message());
      }
    }
    published_ = true;
  }

 private:
  static fs::path Written(const fs::path& file, bool staged) {
    return staged ? fs::path(file.string() + ".part") : file;
  }

  std::array<fs::path, 3> final_, written_;
  PairFileWriter disp_, acc_, loops_;
  bool staged_;
  bool published_ = false;
};

// The two spectrum files of a sweep; one line each per period, in sweep order.
class SpectrumFiles {
 public:
  SpectrumFiles(const fs::path& dir, SpectrumSweep sweep)
      : sweep_(sweep), disp_(dir / kDispSpecFile), acc_(dir / kAccSpecFile) {}

  // Writes the lines of period j (1-based) and keeps them in the result.
  void Append(int j, const PeriodPeaks& pk, RunResult& result) {
    const double T = SweepPeriod(sweep_, j);
    disp_.Write(T, pk.disp);
    acc_.Write(T, pk.acc);
    result.spectrum.push_back({T, pk.disp, pk.acc});
  }
  void Close() {
    disp_.Close();
    acc_.Close();
  }

 private:
  SpectrumSweep sweep_;
  PairFileWriter disp_, acc_;
};

[[noreturn]] void Cancelled() {
  throw Error(Error::Kind::Cancelled,
              "Analysis cancelled; the result files hold what was written before the stop");
}

// Integrates one period over the whole record. `poll` runs every substep;
// `onInterval(i)` after every interval. Writes the time-history files when
// `files` is given.
template <class Poll, class OnInterval>
PeriodPeaks IntegratePeriod(const ParamSet& p, bool nonlinear, const GroundRecord& rec,
                            TimeHistoryFiles* files, Poll& poll, OnInterval&& onInterval) {
  Oscillator osc(p, nonlinear);
  osc.Start();
  PeakTracker disp, acc;
  const size_t N = rec.Points();
  for (size_t i = 2; i <= N; ++i) {
    const IntervalLine line =
        osc.RkInterval(rec.RecTime[i - 1], rec.RecTime[i], rec.RecAcc[i - 1], rec.RecAcc[i], poll);
    if (!std::isfinite(line.dispMm) || !std::isfinite(line.accG) || !std::isfinite(line.forceKn)) {
      throw Error(Error::Kind::Arithmetic,
                  "overflow in the result line at t = " + FormatNumber(line.time) +
                      " s of the record: the response is beyond the range of a double");
    }
    if (files) files->Write(line);
    disp.Add(line.dispMm);
    acc.Add(line.accG);
    onInterval(i);
  }
  if (files) files->Close();
  return {disp.Peak(), acc.Peak()};
}

// Calls the observer every kPollEvery substeps on the calling thread.
struct ObserverPoll {
  RunObserver* observer;
  int countdown = kPollEvery;
  void operator()() {
    if (--countdown == 0) {
      countdown = kPollEvery;
      if (observer && observer->ShouldStop()) Cancelled();
    }
  }
};

// On a sweep worker: stops when the user cancels, or when an earlier period
// of the sweep has failed (its error is the one the run reports).
struct WorkerPoll {
  const std::atomic<bool>* cancel;
  const std::atomic<int>* failAt;
  int period;
  int countdown = kPollEvery;
  void operator()() {
    if (--countdown == 0) {
      countdown = kPollEvery;
      if (cancel->load(std::memory_order_relaxed) ||
          failAt->load(std::memory_order_relaxed) < period) {
        Cancelled();
      }
    }
  }
};

ParamSet PeriodParams(const ParamSet& base, SpectrumSweep sweep, int j) {
  ParamSet p = base;
  p.MassKg = SweepMass(p.Stiffness, SweepPeriod(sweep, j));
  ComputeWeightAndDamping(p);
  return p;
}

// Runs the periods of a sweep on `threads` workers while the calling thread
// writes finished lines in sweep order and answers the observer. The files
// and the error reported are those of the sequential sweep.
void RunSweepParallel(const ParamSet& base, SpectrumSweep sweep, bool nonlinear,
                      const GroundRecord& rec, TimeHistoryFiles& lastPeriodFiles,
                      unsigned threads, SpectrumFiles& spectra,
                      RunObserver* observer, RunResult& result) {
  const int count = PeriodCountFor(sweep);
  std::vector<PeriodPeaks> peaks(count);
  std::vector<char> done(count, 0);
  std::vector<std::exception_ptr> errors(count);
  std::atomic<int> next{0};
  std::atomic<int> failAt{count};  // the earliest failed period so far
  std::atomic<bool> cancel{false};
  std::mutex mu;
  std::condition_variable cv;

  const auto worker = [&] {
    for (;;) {
      const int j = next.fetch_add(1);
      if (j >= count || j > failAt.load() || cancel.load()) return;
      std::exception_ptr error;
      PeriodPeaks pk;
      try {
        const ParamSet p = PeriodParams(base, sweep, j + 1);
        WorkerPoll poll{&cancel, &failAt, j};
        TimeHistoryFiles* files = j == count - 1 ? &lastPeriodFiles : nullptr;
        pk = IntegratePeriod(p, nonlinear, rec, files, poll, [](size_t) {});
      } catch (...) {
        error = std::current_exception();
        int seen = failAt.load();
        while (j < seen && !failAt.compare_exchange_weak(seen, j)) {
        }
      }
      {
        std::lock_guard lock(mu);
        peaks[j] = pk;
        errors[j] = error;
        done[j] = 1;
      }
      cv.notify_one();
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  // Safe to call twice: a cancel joins the workers and then throws through
  // the handler below, which joins again.
  const auto joinAll = [&] {
    for (auto& t : pool) {
      if (t.joinable()) t.join();
    }
  };

  int written = 0;
  std::exception_ptr failure;
  try {
    std::unique_lock lock(mu);
    while (written < count && !failure) {
      cv.wait_for(lock, std::chrono::milliseconds(20));
      while (written < count && done[written]) {
        if (errors[written]) {
          failure = errors[written];
          break;
        }
        const PeriodPeaks pk = peaks[written];
        lock.unlock();
        spectra.Append(written + 1, pk, result);
        ++written;
        if (observer) observer->OnProgress(static_cast<double>(written) / count);
        lock.lock();
      }
      if (failure || written == count) break;
      lock.unlock();
      const bool stopNow = observer && observer->ShouldStop();
      lock.lock();
      if (stopNow) {
        cancel.store(true);
        lock.unlock();
        joinAll();
        Cancelled();
      }
    }
  } catch (...) {
    cancel.store(true);
    joinAll();
    throw;
  }
  cancel.store(true);
  joinAll();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

RunResult RunAnalysis(const BoxTexts& boxes, const RunOptions& options, RunObserver* observer) {
  RunResult result;
  ParamSet p = ReadParamSet(boxes);
  const bool nonlinear = options.type == AnalysisType::Nonlinear;
  result.ModeCode = ModeCodeFor(options.type, options.sweep);
  result.PeriodCount = PeriodCountFor(options.sweep);
  if (!nonlinear) p.Kappa = 0.001;
  p.YieldRatio = ComputeYieldRatio(p);

  // Read the record and check the constant divisions of the equations before
  // any result file is touched, so a run that cannot start leaves the files of
  // the previous run as they were.
  result.recordFile = ResolveRecordFile(options.record, options.workDir, options.recordDirs);
  const GroundRecord rec = NormaliseRecord(ReadRecordFile(result.recordFile), p.PeakDisp);
  result.recordPoints = rec.Points();
  if (options.sweep == SpectrumSweep::None) {
    Oscillator check(p, nonlinear);
  } else {
    // The sweep's masses come from the stiffness, not from the Mass box.
    const ParamSet first = PeriodParams(p, options.sweep, 1);
    if (first.MassKg / 1e6 == 0.0) {
      throw Error(Error::Kind::Arithmetic,
                  "division by zero: a response-spectrum sweep derives each period's mass from "
                  "Stiffness (MN/m), which is " + FormatNumber(p.Stiffness));
    }
    Oscillator check(first, nonlinear);
  }

  const fs::path& dir = options.workDir;
  if (options.sweep == SpectrumSweep::None) {
    TimeHistoryFiles files(dir, false);
    ObserverPoll poll{observer};
    const double N = static_cast<double>(rec.Points());
    const PeriodPeaks pk = IntegratePeriod(p, nonlinear, rec, &files, poll, [&](size_t i) {
      if (observer) observer->OnProgress(static_cast<double>(i) / N);
    });
    result.RespDisp = pk.disp;
    if (nonlinear) {
      if (p.YieldDisp * 1000 == 0.0) {
        throw Error(Error::Kind::Arithmetic,
                    "division by zero: the ductility demand divides by Displacement @ Yield, "
                    "which is 0");
      }
      result.Ductility = result.RespDisp / (p.YieldDisp * 1000);
      if (!std::isfinite(*result.Ductility)) {
        throw Error(Error::Kind::Arithmetic,
                    "overflow: the ductility demand divides by Displacement @ Yield, which is "
                    "too small");
      }
    }
    const double denom = kGravity * p.Stiffness;
    if (denom == 0.0) {
      throw Error(Error::Kind::Arithmetic,
                  "division by zero: the natural period divides by Stiffness, which is 0");
    }
    if (p.Weight / denom < 0.0) {
      throw Error(Error::Kind::Arithmetic,
                  "invalid operation: the natural period takes the square root of Weight / "
                  "(9.81 x Stiffness), which is negative");
    }
    result.NatPeriod = kTwoPi * std::sqrt(p.Weight / denom);
    if (result.NatPeriod == 0.0) {
      throw Error(Error::Kind::Arithmetic,
                  "division by zero: the frequency divides by the natural period, which is 0 "
                  "(Mass (kg) is 0)");
    }
    result.Frequency = 1 / result.NatPeriod;
    result.CircFrequency = kTwoPi / result.NatPeriod;
    if (!std::isfinite(result.NatPeriod) || !std::isfinite(result.Frequency) ||
        !std::isfinite(result.CircFrequency)) {
      throw Error(Error::Kind::Arithmetic,
                  "overflow in the natural period or the frequency (check Stiffness and Mass)");
    }
    result.params = p;
    return result;
  }

  SpectrumFiles spectra(dir, options.sweep);
  // The time histories of the last period replace the result files only
  // when the whole sweep has succeeded.
  TimeHistoryFiles lastPeriodFiles(dir, true);
  const int count = result.PeriodCount;
  unsigned threads = options.threads ? options.threads : std::thread::hardware_concurrency();
  threads = std::clamp(threads, 1u, static_cast<unsigned>(count));
  if (threads == 1) {
    for (int j = 1; j <= count; ++j) {
      const ParamSet pj = PeriodParams(p, options.sweep, j);
      ObserverPoll poll{observer};
      const double N = static_cast<double>(rec.Points());
      const auto onInterval = [&](size_t i) {
        if (observer) observer->OnProgress((j - 1 + static_cast<double>(i) / N) / count);
      };
      TimeHistoryFiles* files = j == count ? &lastPeriodFiles : nullptr;
      const PeriodPeaks pk = IntegratePeriod(pj, nonlinear, rec, files, poll, onInterval);
      spectra.Append(j, pk, result);
      if (observer) observer->OnProgress(static_cast<double>(j) / count);
    }
  } else {
    RunSweepParallel(p, options.sweep, nonlinear, rec, lastPeriodFiles, threads, spectra, observer,
                     result);
  }
  spectra.Close();
  lastPeriodFiles.Publish();
  result.params = PeriodParams(p, options.sweep, count);
  return result;
}

}  // namespace osc
