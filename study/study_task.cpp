/*
 * Numbers the tasks of a study, prepares the record they share, computes them singly or in groups,
 * and puts their rows in the result. A task number k stands for a record, a damping and a period,
 * and scheduling, sharding and placing all use that numbering. The physics is reached through
 * KindOf; the code here adds the naming of failures and lets cancellation pass through.
 * LayOutStudyRows must size the result before PlaceTaskRows is called.
 */
#include "study/study_task.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <queue>

#include "data/line_format.h"
#include "engine/modes.h"
#include "model/error.h"
#include "model/number_text.h"
#include "study/record_pair.h"
#include "study/study_kind.h"

namespace osc {

std::size_t StudyTaskCount(const Study& study) {
  return study.records.size() * study.dampingsPct.size() * study.periods.size();
}

// The period runs fastest, then the damping, then the record. With 2 dampings and 3 periods, k =
// 10 is record 10 / 6 = 1, damping (10 / 3) % 2 = 1 and period 10 % 3 = 1. Both lists must be
// non-empty.
StudyTask StudyTaskAt(const Study& study, std::size_t k) {
  const std::size_t D = study.dampingsPct.size(), P = study.periods.size();
  return {k / (D * P), (k / P) % D, k % P};
}

std::shared_ptr<const TaskRecord> LoadTaskRecord(const Study& study, std::size_t record) {
  const StudyRecord& r = study.records.at(record);
  RawRecord raw = ReadScaledRecord(r, StudyRecordPath(r, study), nullptr);
  // Stays empty for a record with one component.
  RawRecord raw2;
  if (!r.component2.empty()) raw2 = ReadSecondComponent(r, raw, nullptr, nullptr);
  return MakeTaskRecord(study, record, std::move(raw), std::move(raw2));
}

std::shared_ptr<const TaskRecord> MakeTaskRecord(const Study& study, std::size_t record,
                                                 RawRecord raw, RawRecord raw2) {
  auto rec = std::make_shared<TaskRecord>();
  rec->record = record;
  rec->raw = std::move(raw);
  rec->raw2 = std::move(raw2);
  // Built for elastic studies and for any study with ductility targets; other studies leave it
  // unset.
  if (study.kind == OscillatorKind::Elastic || !study.ductilityTargets.empty())
    rec->classes = IntervalClassesOf(rec->raw);
  if (study.kind != OscillatorKind::Elastic) {
    const bool nl = study.kind == OscillatorKind::Nonlinear;
    for (double d : study.dampingsPct) {
      // The case points at rec->raw, which stays where it is.
      rec->cases.push_back(MakeInelasticCase(study.params, nl, d, rec->raw));
      rec->cases.back().keepLoopShape = study.keepLoopShape;
      rec->cases.back().peaks = StudyPeakMode(study);
      // Runs parallel to cases, one entry per damping in the study's order, and needs the peak
      // displacement of the case just added.
      rec->normalised.push_back(NormaliseRecord(rec->raw, rec->cases.back().base.PeakDisp));
    }
  }
  return rec;
}

// The reference holds until a call asks for another record. Only the record's index is compared,
// so one cache serves one study. If loading throws, the cache is left empty and the next call
// loads again.
const TaskRecord& TaskRecordCache::Get(const Study& study, std::size_t record) {
  if (!last_ || last_->record != record) {
    last_.reset();  // one record held at a time
    last_ = LoadTaskRecord(study, record);
  }
  return *last_;
}

namespace {

// Keeps the kind of the error, so callers can still tell failures apart, and puts the record,
// damping and period before its text.
Error NamedTaskError(const Study& study, const TaskRecord& rec, std::size_t d, std::size_t p,
                     const Error& e) {
  return Error(e.kind(), study.records[rec.record].given + ", damping " +
                             FormatNumber(study.dampingsPct[d]) + " %, period " +
                             FormatNumber(study.periods[p]) + " s: " + e.what());
}

}  // namespace

TaskRows ComputeStudyTask(const Study& study, const TaskRecord& rec, std::size_t d, std::size_t p,
                          const StopRequested& stop, int kernelWidth) {
  try {
    return KindOf(study).ComputeTask(study, rec, d, p, stop, kernelWidth);
  } catch (const Error& e) {
    // Cancellation is no failure of this task, so it goes on without the task's name.
    if (e.kind() == Error::Kind::Cancelled) throw;
    throw NamedTaskError(study, rec, d, p, e);
  }
}

// Must be called from inside a catch block, since the bare throw picks up the exception being
// handled; with none, the program would terminate. Cancellation is thrown on and leaves out as it
// was. An exception that is not an osc::Error is kept without the task's name.
void KeepTaskError(TaskResult& out, const Study& study, const TaskRecord& rec, std::size_t d,
                   std::size_t p) {
  try {
    throw;
  } catch (const Error& e) {
    if (e.kind() == Error::Kind::Cancelled) throw;
    out.error = std::make_exception_ptr(NamedTaskError(study, rec, d, p, e));
  } catch (...) {
    out.error = std::current_exception();
  }
}

// A failure fills only its own slot and the remaining periods are still computed. ComputeStudyTask
// has already named the task in an osc::Error, so it is stored as it comes.
std::vector<TaskResult> ComputeTasksAlone(const Study& study, const TaskRecord& rec, std::size_t d,
                                          std::size_t p0, std::size_t n, int kernelWidth,
                                          const StopRequested& stop) {
  std::vector<TaskResult> out(n);
  for (std::size_t j = 0; j < n; ++j) {
    try {
      out[j].rows = ComputeStudyTask(study, rec, d, p0 + j, stop, kernelWidth);
    } catch (const Error& e) {
      if (e.kind() == Error::Kind::Cancelled) throw;
      out[j].error = std::current_exception();
    } catch (...) {
      out[j].error = std::current_exception();
    }
  }
  return out;
}

namespace {

// The periods of the busiest of `workers` when each of `blocks` runs of P
// periods is cut into groups of G (the last one shorter) and the groups go,
// largest first, each to the least loaded worker.
std::size_t BusiestWorkerPeriods(std::size_t P, std::size_t blocks, std::size_t G,
                                 std::size_t workers) {
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> load;
  for (std::size_t w = 0; w < workers; ++w) load.push(0);
  const auto give = [&](std::size_t periods, std::size_t groups) {
    for (std::size_t i = 0; i < groups; ++i) {
      const std::size_t least = load.top();
      load.pop();
      load.push(least + periods);
    }
  };
  // Full groups go before the shorter rest, which gives the largest-first order. With 10 periods,
  // one block, groups of 4 and two workers, the groups 4, 4, 2 make loads of 6 and 4, so the
  // result is 6.
  give(G, blocks * (P / G));
  if (P % G != 0) give(P % G, blocks);
  std::size_t busiest = 0;
  // The heap gives its smallest load first, so the last one popped is the largest.
  for (; !load.empty(); load.pop()) busiest = load.top();
  return busiest;
}

}  // namespace

// Starts from the size that suits the lanes and halves it only where that lightens the busiest
// worker. For an elastic study with width 8, 100 periods, one block and 8 workers, 32 leaves that
// worker 32 periods, 16 leaves 16, and 8 and 4 leave 16 as well, so 16 is returned.
std::size_t StudyTaskGroupSize(const Study& study, int kernelWidth, std::size_t workers,
                               std::size_t blocks) {
  if (kernelWidth < 2) return 1;
  const std::size_t W = static_cast<std::size_t>(kernelWidth);
  // Elastic: lanes take only periods that cut the record's intervals into as
  // many steps, so a group offers more periods than lanes. Constant
  // ductility: twice as many searches as lanes, so that while some wait for
  // their trial the others fill the lanes.
  const std::size_t G = study.kind == OscillatorKind::Elastic ? 4 * W
                        : study.ductilityTargets.empty()      ? W
                                                              : 2 * W;
  const std::size_t P = study.periods.size();
  // Zero blocks stands for the whole study: one block per record and damping.
  if (blocks == 0) blocks = study.records.size() * study.dampingsPct.size();
  // With a single worker there is no load to balance.
  if (workers < 2 || P == 0 || blocks == 0) return G;
  // Four lanes compute a period for about the cost of eight (the README's
  // sweep figures by lane count), two lanes for much more: the floor.
  const std::size_t floor = std::min<std::size_t>(W, 4);
  std::size_t best = G, fewest = BusiestWorkerPeriods(P, blocks, G, workers);
  for (std::size_t g = G / 2; g >= floor; g /= 2) {
    const std::size_t busiest = BusiestWorkerPeriods(P, blocks, g, workers);
    // Strictly fewer, so on a tie the larger group stays and more lanes can be filled.
    if (busiest < fewest) best = g, fewest = busiest;
  }
  return best;
}

std::vector<TaskResult> ComputeStudyTaskGroup(const Study& study, const TaskRecord& rec,
                                              std::size_t d, std::size_t p0, std::size_t n,
                                              int kernelWidth, const StopRequested& stop) {
  return KindOf(study).ComputeGroup(study, rec, d, p0, n, kernelWidth, stop);
}

// The place comes from k and from the row's own percentile or target index; the record, damping
// and period stored in the row are not consulted. An index outside the result throws through at().
void PlaceTaskRows(const Study& study, std::size_t k, TaskRows rows, StudyResult& result) {
  const StudyTask t = StudyTaskAt(study, k);
  for (SpectrumRow& row : rows.spectrum)
    result.spectrum.at(result.SpectrumIndex(t.record, t.damping, t.period, row.rotd)) =
        std::move(row);
  for (DuctilityRow& row : rows.ductility) {
    const std::size_t i = result.DuctilityIndex(t.record, t.damping, row.target, t.period);
    result.ductility.at(i) = std::move(row);
  }
}

void LayOutStudyRows(const Study& study, StudyResult& result) {
  const std::size_t R = study.records.size(), D = study.dampingsPct.size(),
                    P = study.periods.size(), M = study.ductilityTargets.size(),
                    Q = study.rotdPercentiles.size();
  result.dampings = D;
  result.targets = M;
  result.periods = P;
  result.rotds = Q;
  // Only one of the two tables is sized. Without percentiles the spectrum still has one layer: 2
  // records, 3 dampings and 100 periods give 600 rows. Each row gets its indices here, so it is
  // identified even before its values arrive.
  if (M == 0) {
    result.spectrum.resize(R * D * std::max<std::size_t>(Q, 1) * P);
    for (std::size_t r = 0; r < R; ++r)
      for (std::size_t d = 0; d < D; ++d)
        for (std::size_t q = 0; q < std::max<std::size_t>(Q, 1); ++q)
          for (std::size_t p = 0; p < P; ++p) {
            SpectrumRow& row = result.SpectrumAt(r, d, p, q);
            row.record = r;
            row.damping = d;
            row.period = p;
            row.rotd = q;
          }
  } else {
    result.ductility.resize(R * D * M * P);
    for (std::size_t r = 0; r < R; ++r)
      for (std::size_t d = 0; d < D; ++d)
        for (std::size_t t = 0; t < M; ++t)
          for (std::size_t p = 0; p < P; ++p) {
            DuctilityRow& row = result.DuctilityAt(r, d, t, p);
            row.record = r;
            row.damping = d;
            row.target = t;
            row.period = p;
          }
  }
}

TaskSteps TaskStepsOf(const Study& study, const std::vector<RecordInfo>& records, std::size_t k) {
  const StudyTask t = StudyTaskAt(study, k);
  const RecordInfo& info = records.at(t.record);
  // The count becomes a double before 1 is taken off, so a record of 0 points gives -1, not a huge
  // unsigned number, and is raised to 1.
  const double intervals = std::max<double>(1, static_cast<double>(info.points) - 1);
  const double T = study.periods[t.period];
  // Without a usable time step 0.01 s is assumed, which keeps the estimate above zero.
  const double dt = info.dtS > 0 ? info.dtS : 0.01;
  TaskSteps steps;
  // The elastic recursion's steps of at most T/20 per interval.
  steps.elastic = intervals * std::max(1.0, std::ceil(dt / (T / 20)));
  // With no TimeStep set, h is dt and each interval counts as one substep.
  const double h = study.params.TimeStep > 0 ? study.params.TimeStep : dt;
  steps.substeps = intervals * std::max(1.0, std::ceil(dt / h));
  return steps;
}

double StudyTaskCost(const Study& study, const std::vector<RecordInfo>& records, std::size_t k) {
  return KindOf(study).TaskCost(study, records, k);
}

std::vector<std::size_t> TasksCostliestFirst(const Study& study,
                                             const std::vector<RecordInfo>& records) {
  const std::size_t n = StudyTaskCount(study);
  std::vector<double> cost(n);
  // Each cost is worked out once, ahead of the sort, and not at every comparison.
  for (std::size_t k = 0; k < n; ++k) cost[k] = StudyTaskCost(study, records, k);
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stable, so tasks of equal cost stay in ascending order: costs 2, 5, 5 give 1, 2, 0. ShardTasks
  // needs this, as jobs that ordered ties differently would split the study differently.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });
  return order;
}

}  // namespace osc
