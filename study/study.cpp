#include "study/study.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <span>

#include "data/line_format.h"
#include "engine/modes.h"
#include "engine/oscillator.h"
#include "engine/period_run.h"
#include "engine/sweep_kernel.h"
#include "engine/task_scheduler.h"
#include "model/error.h"
#include "model/number_text.h"
#include "spectra/inelastic_spectrum.h"
#include "study/sha256.h"
#include "study/study_task.h"

namespace osc {

namespace fs = std::filesystem;

fs::path StudyRecordPath(const StudyRecord& r, const Study& study) {
  if (r.catalogue) return FindCatalogueRecord(r.given, study.workDir, study.recordDirs);
  const fs::path p(r.given);
  return p.is_absolute() ? p : study.workDir / p;
}

PeakMode StudyPeakMode(const Study& study) {
  if (study.peaks) return *study.peaks;
  return study.kind == OscillatorKind::Elastic ? PeakMode::Steps : PeakMode::Samples;
}

namespace {

[[noreturn]] void BadOption(const std::string& msg) { throw Error(Error::Kind::Input, msg); }

}  // namespace

namespace {

RawRecord ReadScaled(const StudyRecord& r, const fs::path& path, std::string* sha256) {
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

}  // namespace

RawRecord ReadScaledRecord(const StudyRecord& r, const fs::path& path, std::string* sha256) {
  if (r.origin.empty()) return ReadScaled(r, path, sha256);
  try {
    return ReadScaled(r, path, sha256);
  } catch (const Error& e) {
    throw Error(e.kind(), r.origin + ": " + e.what());
  }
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
    DeriveParams(
        p, study.kind == OscillatorKind::Linear ? AnalysisType::Linear : AnalysisType::Nonlinear);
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
    const size_t first = ri * perRecord;  // the record's first task index
    const size_t P = study.periods.size();
    JobRun run;  // the record's tasks, numbered from 0
    run.jobs.resize(perRecord);
    for (size_t k = 0; k < perRecord; ++k) run.jobs[k] = k;
    run.threads = study.threads ? study.threads : HardwareThreads();
    // A worker takes consecutive periods of one damping at a time
    // (fixed-strength periods share the kernel's lanes), in groups sized for
    // the threads that share this record's dampings.
    run.work.batchSize =
        std::min(StudyTaskGroupSize(study, kernelWidth, run.threads, study.dampingsPct.size()), P);
    run.work.joins = [P](size_t last, size_t next) {
      return next == last + 1 && next / P == last / P;
    };
    run.work.run = [&](unsigned, std::span<const size_t> batch, const StopRequested& stop,
                       std::exception_ptr* errors) {
      const size_t k0 = batch.front();
      std::vector<TaskResult> results =
          ComputeStudyTaskGroup(study, *rec, k0 / P, k0 % P, batch.size(), kernelWidth, stop);
      for (size_t j = 0; j < batch.size(); ++j) {
        errors[j] = results[j].error;
        if (!errors[j]) PlaceTaskRows(study, first + k0 + j, std::move(results[j].rows), result);
      }
    };
    size_t reported = 0;
    run.onFinished = [&](size_t k, bool ok) {
      ++reported;
      if (ok && onPeriod) onPeriod(result, ri, k / P, k % P);
      if (observer) observer->OnProgress((finishedBefore + reported) / total);
    };
    run.shouldStop = [observer] { return observer && observer->ShouldStop(); };
    // The task's message already names the record, damping and period.
    RunJobs(run);
    finishedBefore += perRecord;
  }
  for (const auto& row : result.ductility) result.unconverged += row.converged ? 0 : 1;
  return result;
}

}  // namespace osc
