#include "study/study.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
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
#include "study/record_pair.h"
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

RecordInfo InspectRecord(const StudyRecord& r, const Study& study, RawRecord& raw,
                         RawRecord& raw2) {
  const fs::path path = StudyRecordPath(r, study);
  std::string sha;
  raw = ReadScaledRecord(r, path, &sha);
  RecordInfo info = Describe(r, path, raw, std::move(sha));
  raw2 = RawRecord{};
  if (!r.component2.empty()) {
    info.path2 = r.component2;
    raw2 = ReadSecondComponent(r, raw, &info.sha256Of2, &info.points2);
  }
  return info;
}

RecordInfo InspectRecord(const StudyRecord& r, const Study& study) {
  RawRecord raw, raw2;
  return InspectRecord(r, study, raw, raw2);
}

namespace {

void CheckRotd(const Study& study) {
  if (study.rotdPercentiles.empty()) return;
  if (study.kind != OscillatorKind::Elastic)
    BadOption(std::string("--rotd needs --oscillator elastic: RotD combines the two components' "
                          "displacement histories by angle, which holds only for a linear "
                          "response; ") +
              (study.kind == OscillatorKind::Nonlinear
                   ? "a nonlinear oscillator's response to the rotated pair is not that "
                     "combination"
                   : "the linear oscillator option runs the program's oscillator, whose "
                     "runs are not combined by angle"));
  for (double pct : study.rotdPercentiles)
    if (!(pct >= 0 && pct <= 100))
      BadOption("--rotd: " + FormatNumber(pct) + " is not a percentile (0 to 100)");
  if (!(study.rotdStepDeg > 0 && study.rotdStepDeg <= 90))
    BadOption("--rotd-step " + FormatNumber(study.rotdStepDeg) +
              ": the angle step must be above 0 and at most 90 degrees");
  for (const StudyRecord& r : study.records)
    if (r.component2.empty())
      BadOption("--rotd: " + (r.origin.empty() ? "" : r.origin + ": ") + "record " + r.given +
                " has no second component (give --component2 PATH after its record option, or "
                "a path2 column in the suite file)");
}

}  // namespace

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
  CheckRotd(study);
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

namespace {

// Every task of the study in the order handed out: the periods of each record
// and damping cut into groups of `groupSize` consecutive periods (the groups
// that share the kernel's lanes), the groups of all records costliest first
// (ties in index order), so no worker waits for a record to end while
// another still holds work of it.
std::vector<std::size_t> GroupsCostliestFirst(const Study& study,
                                              const std::vector<RecordInfo>& records,
                                              std::size_t groupSize) {
  const std::size_t P = study.periods.size(), n = StudyTaskCount(study);
  struct Group {
    std::size_t first = 0, size = 0;
    double cost = 0;
  };
  std::vector<Group> groups;
  for (std::size_t block = 0; block < n; block += P) {
    for (std::size_t p = 0; p < P; p += groupSize) {
      Group g{block + p, std::min(groupSize, P - p), 0.0};
      for (std::size_t k = g.first; k < g.first + g.size; ++k)
        g.cost += StudyTaskCost(study, records, k);
      groups.push_back(g);
    }
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.cost > b.cost; });
  std::vector<std::size_t> order;
  order.reserve(n);
  for (const Group& g : groups)
    for (std::size_t k = g.first; k < g.first + g.size; ++k) order.push_back(k);
  return order;
}

// The records read for the tasks, each once, shared by the workers and let go
// once all of its tasks are done.
class SharedRecords {
 public:
  explicit SharedRecords(const Study& study) : study_(study), slots_(study.records.size()) {
    const std::size_t perRecord = study.dampingsPct.size() * study.periods.size();
    for (Slot& s : slots_) s.left = perRecord;
  }
  // A record already read: its tasks take it instead of reading it again.
  void Seed(std::size_t record, std::shared_ptr<const TaskRecord> rec) {
    Slot& s = slots_[record];
    std::lock_guard lock(s.mu);
    s.rec = std::move(rec);
  }
  std::shared_ptr<const TaskRecord> Get(std::size_t record) {
    Slot& s = slots_[record];
    std::lock_guard lock(s.mu);
    if (!s.rec) s.rec = LoadTaskRecord(study_, record);
    return s.rec;
  }
  void Finished(std::size_t record, std::size_t tasks) {
    Slot& s = slots_[record];
    std::lock_guard lock(s.mu);
    s.left -= std::min(tasks, s.left);
    if (s.left == 0) s.rec.reset();
  }

 private:
  struct Slot {
    std::mutex mu;
    std::shared_ptr<const TaskRecord> rec;
    std::size_t left = 0;
  };
  const Study& study_;
  std::vector<Slot> slots_;
};

}  // namespace

StudyResult RunStudy(const Study& study, RunObserver* observer, const PeriodDone& onPeriod) {
  CheckStudy(study);
  StudyResult result;
  // Every record is read, checked and described before any work starts. The
  // last one read is kept for its tasks (a study of one record reads it
  // once); the others are let go as the next is read, so at most one record
  // is held before the work starts.
  RawRecord raw, raw2;
  for (const auto& r : study.records) result.records.push_back(InspectRecord(r, study, raw, raw2));
  LayOutStudyRows(study, result);
  // The elastic recursion gains from the widest lanes, the oscillator's
  // kernel runs fastest at four.
  const int kernelWidth =
      study.kind == OscillatorKind::Elastic ? ElasticKernelWidth() : SweepKernelWidth();
  const size_t P = study.periods.size();

  // The tasks of all records share the threads: a worker takes consecutive
  // periods of one record and damping at a time (fixed-strength periods
  // share the kernel's lanes), in groups sized for the threads that share
  // the whole study.
  JobRun run;
  run.threads = study.threads ? study.threads : HardwareThreads();
  run.work.batchSize =
      std::min(StudyTaskGroupSize(study, kernelWidth, run.threads), std::max<size_t>(P, 1));
  run.jobs = GroupsCostliestFirst(study, result.records, run.work.batchSize);
  run.work.joins = [P](size_t last, size_t next) {
    return next == last + 1 && next / P == last / P;
  };
  SharedRecords records(study);
  if (!study.records.empty() && StudyTaskCount(study) > 0) {
    const std::size_t last = study.records.size() - 1;
    records.Seed(last, MakeTaskRecord(study, last, std::move(raw), std::move(raw2)));
  }
  std::mutex placing;  // rows of different tasks go into one result
  run.work.run = [&](unsigned, std::span<const size_t> batch, const StopRequested& stop,
                     std::exception_ptr* errors) {
    const StudyTask t = StudyTaskAt(study, batch.front());
    const std::shared_ptr<const TaskRecord> rec = records.Get(t.record);
    std::vector<TaskResult> results =
        ComputeStudyTaskGroup(study, *rec, t.damping, t.period, batch.size(), kernelWidth, stop);
    {
      std::lock_guard lock(placing);
      for (size_t j = 0; j < batch.size(); ++j) {
        errors[j] = results[j].error;
        if (!errors[j]) PlaceTaskRows(study, batch[j], std::move(results[j].rows), result);
      }
    }
    records.Finished(t.record, batch.size());
  };
  const double total = static_cast<double>(StudyTaskCount(study));
  size_t reported = 0;
  run.onFinished = [&](size_t k, bool ok) {
    ++reported;
    if (ok && onPeriod) {
      const StudyTask t = StudyTaskAt(study, k);
      std::lock_guard lock(placing);
      onPeriod(result, t.record, t.damping, t.period);
    }
    if (observer) observer->OnProgress(static_cast<double>(reported) / total);
  };
  run.shouldStop = [observer] { return observer && observer->ShouldStop(); };
  // The task's message already names the record, damping and period.
  RunJobs(run);
  for (const auto& row : result.ductility) result.unconverged += row.converged ? 0 : 1;
  return result;
}

}  // namespace osc
