#include "collapse/ida_suite.h"

#include <algorithm>
#include <new>

#include "engine/task_scheduler.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

RunOutcome RunScaled(const IdaSetup& setup, const IdaRecord& rec, double scale,
                     const std::function<bool()>& stop) {
  RunOutcome out;
  try {
    RawRecord raw = rec.raw;
    for (double& a : raw.acc) a *= scale;
    const GroundRecord g = NormaliseRecord(raw, setup.derived.PeakDisp, rec.name);
    const CollapseRun r = RunForCollapse(setup.derived, g, setup.rule, true, stop);
    out.collapsed = r.collapsed;
    out.collapseTimeS = r.collapseTimeS;
    out.mu = r.mu;
    out.umMm = r.peakDispMm;
    out.residualMm = r.residualMm;
  } catch (const Error& e) {
    if (e.kind() == Error::Kind::Cancelled) throw;
    out.failed = true;
    out.message = e.what();
  } catch (const std::bad_alloc&) {
    out.failed = true;
    out.message = "out of memory";
  }
  return out;
}

namespace {

IdaRecordResult TraceOne(const IdaSetup& setup, const IdaRecord& rec,
                         const std::function<bool()>& stop) {
  IdaRecordResult res;
  res.imFile = RecordIntensity(setup.im, setup.derived, rec.raw);
  res.im1 = rec.suiteScale * res.imFile;
  TraceRules rules = setup.rules;
  if (rules.imMax == 0) rules.imMax = setup.maxScale * res.im1;
  res.imMax = rules.imMax;
  if (!(res.imFile > 0.0)) {
    res.trace.end = TraceEnd::Failed;
    res.trace.failure = "the record's intensity measure " + setup.im.Name() +
                        " is 0: it cannot be scaled to an intensity";
    return res;
  }
  res.trace =
      TraceRecord(rules, [&](double im) { return RunScaled(setup, rec, res.ScaleOf(im), stop); });
  return res;
}

}  // namespace

std::vector<IdaRecordResult> RunIda(const IdaSetup& setup, const std::vector<IdaRecord>& records,
                                    const std::function<bool()>& stop,
                                    const std::function<void(size_t)>& onRecord) {
  std::vector<IdaRecordResult> results(records.size());
  JobRun run;
  // The longest records first, so that no thread is left with a long one at
  // the end; the results go to the records' own places whatever the order.
  for (size_t i = 0; i < records.size(); ++i) run.jobs.push_back(i);
  std::stable_sort(run.jobs.begin(), run.jobs.end(), [&](size_t a, size_t b) {
    return records[a].raw.time.size() > records[b].raw.time.size();
  });
  run.threads = setup.threads;
  run.work.skipAfterFailure = true;
  run.work.run = [&](unsigned, std::span<const size_t> batch, const std::function<bool()>& halt,
                     std::exception_ptr* errors) {
    for (size_t j = 0; j < batch.size(); ++j) {
      try {
        results[batch[j]] =
            TraceOne(setup, records[batch[j]], [&] { return halt() || (stop && stop()); });
      } catch (...) {
        errors[j] = std::current_exception();
      }
    }
  };
  run.shouldStop = stop;
  size_t done = 0;
  run.onFinished = [&](size_t, bool) {
    if (onRecord) onRecord(++done);
  };
  RunJobs(run);
  return results;
}

}  // namespace osc
