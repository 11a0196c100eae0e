// Incremental dynamic analysis of a suite: every record traced (hunt & fill)
// on the scheduler's threads and in the kernel's lanes, each run of the
// NONLINEAR oscillator stopped as soon as it has collapsed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "collapse/intensity.h"
#include "collapse/trace.h"
#include "data/record.h"
#include "engine/collapse.h"
#include "model/params.h"

namespace osc {

struct IdaRecord {
  std::string name;       // for messages and the files
  RawRecord raw;          // as in its file (m/s^2)
  double suiteScale = 1;  // the suite's factor: im1 = suiteScale x IM of the file
};

struct IdaSetup {
  ParamSet derived;  // DeriveParams(.., Nonlinear) done
  CollapseRule rule;
  IntensityMeasure im;
  TraceRules rules;  // rules.imMax: 0 = maxScale x im1 of each record
  double maxScale = 100;
  unsigned threads = 1;  // at least 1
  // Records traced at once on each thread, one per lane of the kernel: 0 =
  // the kernel's width (OSCILAB_SIMD_WIDTH or the processor's widest), else
  // 1, 2, 4 or 8, capped at what the processor runs; 1 = one record at a
  // time on the scalar oscillator. The results are the same for every count.
  int lanes = 0;
};

struct IdaRecordResult {
  double imFile = 0;  // IM of the file's record (scale 1)
  double im1 = 0;     // IM of the record with its suite scale
  double imMax = 0;   // the trace's highest IM
  RecordTrace trace;
  // A run at IM x scales the file's accelerations by x / imFile.
  double ScaleOf(double im) const { return im / imFile; }
};

// One run at scale factor `scale` on the file's accelerations: the
// accelerations multiplied by it, normalised, integrated until collapse.
// A numerical failure comes back as a failed outcome with the engine's
// message; "cancelled" is thrown.
RunOutcome RunScaled(const IdaSetup& setup, const IdaRecord& rec, double scale,
                     const std::function<bool()>& stop);

// Where RunIda takes its records when they are handed out as the run goes
// (the ranks of the MPI program): Take() gives the index of the next record
// to trace, waiting for one when none is at hand, and nothing once no more
// will come. Called on the worker threads.
class IdaRecordSource {
 public:
  virtual ~IdaRecordSource() = default;
  virtual std::optional<size_t> Take() = 0;
};

// The lane count RunIda uses for `setup`. Throws osc::Error for a bad
// OSCILAB_SIMD_WIDTH.
int IdaLaneWidth(const IdaSetup& setup);

// Traces every record: the threads share the records, each thread tracing
// one record per lane and taking the next untraced record when one of its
// traces ends. The results are in the records' order and the same for every
// thread and lane count. stop() and onRecord(records traced so far) are
// called on the calling thread; "cancelled" is thrown when stop() turns true.
std::vector<IdaRecordResult> RunIda(const IdaSetup& setup, const std::vector<IdaRecord>& records,
                                    const std::function<bool()>& stop = {},
                                    const std::function<void(size_t)>& onRecord = {});

// Traces the records `source` hands out, as RunIda does: record i's result
// in place i (a record never handed out keeps an empty result). poll() and
// onRecord(records traced so far) are called on the calling thread only,
// every 20 ms or so, so that the caller can answer its messages there; when
// poll() says true the run ends with "cancelled".
std::vector<IdaRecordResult> RunIda(const IdaSetup& setup, const std::vector<IdaRecord>& records,
                                    IdaRecordSource& source, const std::function<bool()>& poll,
                                    const std::function<void(size_t)>& onRecord = {});

}  // namespace osc
