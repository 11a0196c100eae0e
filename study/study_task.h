// A study's work as tasks that can be computed one by one anywhere: task
// (record, damping, period) gives that period's rows, read from the record
// where the task runs. The single-machine run, the parts of a sharded run and
// the ranks of a distributed run all compute their rows here.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

#include "data/record.h"
#include "spectra/elastic_lanes.h"
#include "spectra/inelastic_spectrum.h"
#include "study/study.h"

namespace osc {

// Task index k = (record x dampings + damping) x periods + period: the order
// of the result rows.
struct StudyTask {
  std::size_t record = 0, damping = 0, period = 0;
};

std::size_t StudyTaskCount(const Study& study);
StudyTask StudyTaskAt(const Study& study, std::size_t k);

// The rows of one task: one spectrum row, or one row per ductility target.
struct TaskRows {
  std::vector<SpectrumRow> spectrum;
  std::vector<DuctilityRow> ductility;
};

// A record read and scaled for its tasks, with each damping's oscillator case
// (linear and nonlinear). Not copied: the cases point at `raw`.
struct TaskRecord {
  std::size_t record = 0;
  RawRecord raw;
  RawRecord raw2;  // the second component, when the record has one (same times as raw)
  std::vector<InelasticCase> cases;      // per damping
  std::vector<GroundRecord> normalised;  // per damping: raw / PeakDisp
  // Elastic and constant-ductility studies: raw's intervals by length, for
  // the elastic oscillators in lanes (sorted once for all the record's groups).
  IntervalClasses classes;
  TaskRecord() = default;
  TaskRecord(const TaskRecord&) = delete;
  TaskRecord& operator=(const TaskRecord&) = delete;
};

// Reads record `record` of the study. Throws osc::Error naming the file.
std::shared_ptr<const TaskRecord> LoadTaskRecord(const Study& study, std::size_t record);
// The same from the record as InspectRecord hands it over (raw2 empty for a
// record of one component).
std::shared_ptr<const TaskRecord> MakeTaskRecord(const Study& study, std::size_t record,
                                                 RawRecord raw, RawRecord raw2);

// Keeps the last record read, so that tasks of one record read it once.
// One per thread.
class TaskRecordCache {
 public:
  const TaskRecord& Get(const Study& study, std::size_t record);

 private:
  std::shared_ptr<const TaskRecord> last_;
};

// A task's rows, or its error (as ComputeStudyTask throws it).
struct TaskResult {
  TaskRows rows;
  std::exception_ptr error;
};

// Computes one task (through its study's kind, study_kind.h). A failure is an osc::Error whose
// message starts with the record, damping and period ("NAME, damping 5 %, period 0.1 s: ...");
// "cancelled" passes unchanged. A constant-ductility task runs its trials in
// `kernelWidth` lanes, beside those it is about to ask for (the same rows for
// every width).
TaskRows ComputeStudyTask(const Study& study, const TaskRecord& rec, std::size_t damping,
                          std::size_t period, const StopRequested& stop, int kernelWidth = 1);

// How many consecutive periods of one record and damping are computed
// together. With a kernel of several lanes: at most the lane count for
// fixed-strength studies, whose periods share the lanes; twice that for
// constant-ductility studies, whose searches share them; four times that for
// elastic studies, whose lanes take periods of equal step counts. 1 with one
// lane.
//
// `workers` (ranks x threads) share the groups of `blocks` runs of the
// study's periods (a run: one record and damping; 0: every record and
// damping of the study). Of that size and its halves down to min(lanes, 4),
// the largest that leaves the busiest worker the fewest periods when the
// groups go, largest first, each to the least loaded worker: no worker idles
// while another still holds several groups. One worker: the full size.
std::size_t StudyTaskGroupSize(const Study& study, int kernelWidth, std::size_t workers = 1,
                               std::size_t blocks = 0);

// The tasks of periods p0 .. p0 + n - 1 of one record and damping, computed
// together in the lanes of the vector kernels (`kernelWidth` lanes). Every task's rows are
// ComputeStudyTask's, byte for byte. Only "cancelled" is thrown.
std::vector<TaskResult> ComputeStudyTaskGroup(const Study& study, const TaskRecord& rec,
                                              std::size_t damping, std::size_t p0, std::size_t n,
                                              int kernelWidth, const StopRequested& stop);

// Inside a catch handler: keeps the exception in flight as `out`'s error, an
// osc::Error named as ComputeStudyTask names it; "cancelled" is thrown on.
void KeepTaskError(TaskResult& out, const Study& study, const TaskRecord& rec, std::size_t d,
                   std::size_t p);
// Periods p0 .. p0 + n - 1 each computed alone by ComputeStudyTask.
std::vector<TaskResult> ComputeTasksAlone(const Study& study, const TaskRecord& rec, std::size_t d,
                                          std::size_t p0, std::size_t n, int kernelWidth,
                                          const StopRequested& stop);

// Puts a task's rows in their places of a result laid out by LayOutStudyRows.
void PlaceTaskRows(const Study& study, std::size_t k, TaskRows rows, StudyResult& result);

// Sizes result.spectrum or result.ductility and fills in every row's indices.
void LayOutStudyRows(const Study& study, StudyResult& result);

// The record's points x the substeps of each interval for task k: of the
// elastic recursion (intervals cut to T/20, so short periods cost more) and
// of the program's oscillator (cut to the time step).
struct TaskSteps {
  double elastic = 0, substeps = 0;
};
TaskSteps TaskStepsOf(const Study& study, const std::vector<RecordInfo>& records, std::size_t k);

// A relative estimate of a task's cost, for handing out the costliest first:
// the record's points x the substeps of each interval (elastic: intervals cut
// to T/20, so short periods cost more) x the runs of the oscillator the
// task needs (about 40 for constant ductility, per target).
double StudyTaskCost(const Study& study, const std::vector<RecordInfo>& records, std::size_t k);

// Every task index, costliest first (ties in index order).
std::vector<std::size_t> TasksCostliestFirst(const Study& study,
                                             const std::vector<RecordInfo>& records);

}  // namespace osc
