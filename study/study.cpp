#include "study/study.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "data/line_format.h"
#include "engine/modes.h"
#include "engine/oscillator.h"
#include "engine/period_run.h"
#include "engine/sweep_kernel.h"
#include "model/error.h"
#include "model/number_text.h"
#include "spectra/inelastic_spectrum.h"
#include "study/sha256.h"
#include "study/study_task.h"

namespace osc {

namespace fs = std::filesystem;

const char* OscillatorKindName(OscillatorKind kind) {
  switch (kind) {
    case OscillatorKind::Elastic: return "elastic";
    case OscillatorKind::Linear: return "linear";
    case OscillatorKind::Nonlinear: return "nonlinear";
  }
  return "?";
}

fs::path StudyRecordPath(const StudyRecord& r, const Study& study) {
  if (r.catalogue) return FindCatalogueRecord(r.given, study.workDir, study.recordDirs);
  const fs::path p(r.given);
  return p.is_absolute() ? p : study.workDir / p;
}

namespace {

[[noreturn]] void BadOption(const std::string& msg) { throw Error(Error::Kind::Input, msg); }

}  // namespace

RawRecord ReadScaledRecord(const StudyRecord& r, const fs::path& path, std::string* sha256) {
  const std::string contents = ReadWholeFile(path);
  if (sha256) *sha256 = Sha256Hex(contents);
  // Pairs or a PEER AT2 file, told apart by the header as every reader does.
  RawRecord raw = LooksLikeAt2(contents) ? ParseAt2Text(contents, path.string())
                                         : ParseRecordText(contents, path.string());
  for (size_t i = 0; i < raw.acc.size(); ++i) {
    raw.acc[i] *= r.scale;
    if (!std::isfinite(raw.acc[i])) {
      throw Error(Error::Kind::File, path.string() + ": point " + std::to_string(i + 1) +
                                         ": the acceleration times the scale " +
                                         FormatNumber(r.scale) +
                                         " is beyond the range of a double");
    }
  }
  return raw;
}

namespace {

RecordInfo Describe(const StudyRecord& r, const fs::path& path, const RawRecord& raw,
                    std::string sha256) {
  RecordInfo info;
  info.given = r.given;
  info.path = path;
  info.sha256 = std::move(sha256);
  info.scale = r.scale;
  info.points = raw.time.size();
  info.dtS = raw.time[1] - raw.time[0];
  for (size_t i = 2; i < raw.time.size() && info.uniform; ++i) {
    // Times written with a few decimals differ from multiples of dt by
    // rounding; a relative 1e-6 tells a uniform record from an irregular one.
    info.uniform = std::fabs((raw.time[i] - raw.time[i - 1]) - info.dtS) <= 1e-6 * info.dtS;
  }
  info.durationS = raw.time.back() - raw.time.front();
  double peak = 0;
  for (double a : raw.acc) peak = std::max(peak, std::fabs(a));
  info.pgaG = peak / kGravity;
  return info;
}

}  // namespace

RecordInfo InspectRecord(const StudyRecord& r, const Study& study) {
  const fs::path path = StudyRecordPath(r, study);
  std::string sha;
  const RawRecord raw = ReadScaledRecord(r, path, &sha);
  return Describe(r, path, raw, std::move(sha));
}

void CheckStudy(const Study& study) {
  if (study.records.empty()) BadOption("no record given (--record, --record-file or --suite)");
  for (const auto& r : study.records) {
    if (!(r.scale > 0) || !std::isfinite(r.scale)) {
      BadOption("--scale " + FormatNumber(r.scale) + " for " + r.given +
                ": a scale must be a positive number");
    }
  }
  if (study.periods.empty()) BadOption("--periods: no period given");
  for (double T : study.periods) {
    if (!(T > 0) || !std::isfinite(T)) {
      BadOption("--periods: " + FormatNumber(T) + " s is not a period (periods must be > 0)");
    }
  }
  if (study.dampingsPct.empty()) BadOption("--damping: no damping ratio given");
  for (double d : study.dampingsPct) {
    if (!(d >= 0 && d < 100)) {
      BadOption("--damping: " + FormatNumber(d) +
                " % is outside 0 to 100 % (the oscillator must be underdamped)");
    }
  }
  if (!study.ductilityTargets.empty() && study.kind != OscillatorKind::Nonlinear) {
    BadOption("--ductility: constant-ductility spectra need --oscillator nonlinear");
  }
  for (double mu : study.ductilityTargets) {
    if (!(mu > 1) || !std::isfinite(mu)) {
      BadOption("--ductility: " + FormatNumber(mu) +
                " is not a ductility target (targets must be > 1)");
    }
  }
  if (study.kind != OscillatorKind::Elastic) {
    // The first period's oscillator tells whether the parameter set can run.
    ParamSet p = study.params;
    DeriveParams(p);
    if (study.kind == OscillatorKind::Linear) p.Kappa = 0.001;
    p.YieldRatio = ComputeYieldRatio(p);
    const ParamSet first = PeriodParams(p, study.periods.front());
    if (first.MassKg / 1e6 == 0.0) {
      BadOption("stiffness is " + FormatNumber(p.Stiffness) +
                " MN/m: the masses of the periods are set from the stiffness, which must not be 0");
    }
    CheckOscillatorParams(first, study.kind == OscillatorKind::Nonlinear);
  }
}

StudyResult RunStudy(const Study& study, RunObserver* observer, const PeriodDone& onPeriod) {
  CheckStudy(study);
  StudyResult result;
  // Every record is read, checked and described before any work starts.
  for (const auto& r : study.records) result.records.push_back(InspectRecord(r, study));
  LayOutStudyRows(study, result);
  const int kernelWidth = SweepKernelWidth();

  const size_t perRecord = study.dampingsPct.size() * study.periods.size();
  const double total = static_cast<double>(perRecord * study.records.size());
  size_t finishedBefore = 0;

  for (size_t ri = 0; ri < study.records.size(); ++ri) {
    const std::shared_ptr<const TaskRecord> rec = LoadTaskRecord(study, ri);
    std::atomic<bool> cancel{false};
    const StopRequested stop = [&cancel] { return cancel.load(std::memory_order_relaxed); };
    const size_t count = perRecord;
    const size_t first = ri * perRecord;  // the record's first task index
    const size_t P = study.periods.size();

    std::vector<char> done(count, 0);
    std::vector<std::exception_ptr> errors(count);
    std::atomic<size_t> next{0};
    std::atomic<size_t> failAt{count};  // the earliest failed task so far
    std::mutex mu;
    std::condition_variable cv;
    std::vector<size_t> finishedOrder;

    // Workers take a group of consecutive periods of one damping at a time
    // (fixed-strength periods share the kernel's lanes), sized for the
    // threads that share this record's dampings.
    unsigned threads = study.threads ? study.threads : std::thread::hardware_concurrency();
    threads = std::max(1u, threads);
    const size_t G =
        std::min(StudyTaskGroupSize(study, kernelWidth, threads, study.dampingsPct.size()), P);
    const size_t perDamping = (P + G - 1) / G;
    const size_t groups = study.dampingsPct.size() * perDamping;
    const auto worker = [&] {
      for (;;) {
        const size_t g = next.fetch_add(1);
        const size_t d = g / perDamping, p0 = (g % perDamping) * G;
        const size_t k0 = d * P + p0;
        if (g >= groups || k0 > failAt.load() || cancel.load()) return;
        const size_t n = std::min(G, P - p0);
        std::vector<TaskResult> results;
        try {
          results = ComputeStudyTaskGroup(study, *rec, d, p0, n, kernelWidth, stop);
        } catch (...) {
          results.assign(n, TaskResult{});
          for (TaskResult& r : results) r.error = std::current_exception();
        }
        for (size_t j = 0; j < n; ++j) {
          const size_t k = k0 + j;
          if (results[j].error) {
            size_t seen = failAt.load();
            while (k < seen && !failAt.compare_exchange_weak(seen, k)) {
            }
          } else {
            PlaceTaskRows(study, first + k, std::move(results[j].rows), result);
          }
        }
        {
          std::lock_guard lock(mu);
          for (size_t j = 0; j < n; ++j) {
            errors[k0 + j] = results[j].error;
            done[k0 + j] = 1;
            finishedOrder.push_back(k0 + j);
          }
        }
        cv.notify_one();
      }
    };

    threads = std::clamp<unsigned>(threads, 1, static_cast<unsigned>(groups));
    std::vector<std::thread> pool;
    const auto joinAll = [&] {
      cancel.store(true);
      for (auto& t : pool)
        if (t.joinable()) t.join();
    };
    try {
      for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
      size_t reported = 0;
      std::unique_lock lock(mu);
      while (reported < count) {
        cv.wait_for(lock, std::chrono::milliseconds(20));
        while (reported < finishedOrder.size()) {
          const size_t k = finishedOrder[reported++];
          if (errors[k]) continue;
          lock.unlock();
          if (onPeriod) onPeriod(result, ri, k / P, k % P);
          if (observer) observer->OnProgress((finishedBefore + reported) / total);
          lock.lock();
        }
        if (failAt.load() < count) {
          // Every task before the failed one must finish so that the error
          // reported is the earliest, whatever the thread count.
          const size_t f = failAt.load();
          bool earlierDone = true;
          for (size_t k = 0; k < f && earlierDone; ++k) earlierDone = done[k];
          if (earlierDone) break;
        }
        lock.unlock();
        const bool stopNow = observer && observer->ShouldStop();
        lock.lock();
        if (stopNow) {
          lock.unlock();
          joinAll();
          ThrowCancelled();
        }
      }
    } catch (...) {
      joinAll();
      throw;
    }
    joinAll();
    const size_t f = failAt.load();
    // The task's message already names the record, damping and period.
    if (f < count) std::rethrow_exception(errors[f]);
    finishedBefore += count;
  }
  for (const auto& row : result.ductility) result.unconverged += row.converged ? 0 : 1;
  return result;
}

}  // namespace osc
