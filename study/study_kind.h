// A kind of study: what one task (record x damping x period) computes and
// how the rows it gives are written. Every path that runs or writes a study
// (the run on one machine, shards and their merge, the ranks of the MPI
// program, the CSV files, the workbench) reaches the kind through KindOf and
// this interface, and moves the rows as TaskRows (the row codec encodes
// them for ranks and part files).
//
// A new kind (record measures, incremental dynamic analysis) plugs in by
// adding its row type to TaskRows and StudyResult (with the codec's lines for
// it), implementing this interface in a file of its own, and naming it in
// KindOf; the scheduler, shards, merge and the provenance block need no
// change.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "study/quantities.h"
#include "study/study.h"
#include "study/study_task.h"

namespace osc {

class StudyKind {
 public:
  virtual ~StudyKind() = default;

  // A relative estimate of task k's cost, for handing out the costliest
  // first and for balancing shards.
  virtual double TaskCost(const Study& study, const std::vector<RecordInfo>& records,
                          std::size_t k) const = 0;

  // Task (d, p) of a record alone. Failures as thrown by the physics; the
  // caller names the task (ComputeStudyTask).
  virtual TaskRows ComputeTask(const Study& study, const TaskRecord& rec, std::size_t d,
                               std::size_t p, const StopRequested& stop, int kernelWidth) const = 0;
  // Periods p0 .. p0 + n - 1 of one record and damping together, in the
  // lanes of the vector kernels: each task's rows are ComputeTask's, byte for
  // byte, each failure named. Only "cancelled" is thrown.
  virtual std::vector<TaskResult> ComputeGroup(const Study& study, const TaskRecord& rec,
                                               std::size_t d, std::size_t p0, std::size_t n,
                                               int kernelWidth,
                                               const StopRequested& stop) const = 0;

  // The result file's header row and one line per row, in row order.
  virtual std::string RowsCsv(const Study& study, const StudyResult& result) const = 0;
  // The quantities the statistics file gives, in its order.
  virtual std::vector<Quantity> StatsQuantities(const Study& study) const = 0;
};

// Response spectra (elastic, or the program's oscillator at fixed strength),
// constant-ductility spectra or RotD spectra, as the study asks.
const StudyKind& KindOf(const Study& study);

// The study's columns that start every result line: record, scale, damping.
std::string RowHead(const Study& study, const RecordInfo& record, std::size_t damping);

}  // namespace osc
