/*
 * Traces the records of a suite on several worker threads and gathers one result per record.
 * Workers draw record indices from a shared IdaWork, trace them either one at a time or in kernel
 * lanes, and write to the record's own slot, so no lock is needed around the results. A failed run
 * becomes an outcome the trace can use, an error in a record's trace is held until the workers
 * have finished, and a cancellation ends the work at once.
 */
#include "collapse/ida_suite.h"

#include <algorithm>
#include <new>

#include "collapse/ida_work.h"
#include "engine/sweep_kernel.h"
#include "engine/task_scheduler.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

RunOutcome RunScaled(const IdaSetup& setup, const IdaRecord& rec, double scale,
                     const std::function<bool()>& stop) {
  RunOutcome out;
  try {
    // The records are shared by all the workers, so the scaling is done on a copy.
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
    // Cancellation must not pass for a failed run, or the trace would carry on with it.
    if (e.kind() == Error::Kind::Cancelled) throw;
    out.failed = true;
    out.message = e.what();
  } catch (const std::bad_alloc&) {
    out.failed = true;
    out.message = "out of memory";
  }
  return out;
}

bool BeginTrace(const IdaSetup& setup, const IdaRecord& rec, IdaRecordResult& res,
                TraceRules& rules) {
  res.imFile = RecordIntensity(setup.im, setup.derived, rec.raw);
  res.im1 = rec.suiteScale * res.imFile;
  rules = setup.rules;
  // The limit follows the suite-scaled intensity, not the file's: imFile = 0.4 with suiteScale =
  // 0.5 gives im1 = 0.2, and maxScale = 100 then gives imMax = 20.
  if (rules.imMax == 0) rules.imMax = setup.maxScale * res.im1;
  res.imMax = rules.imMax;
  // Written as a negation so that NaN is refused along with zero. ScaleOf divides by imFile, so no
  // run could be scaled from such a record.
  if (!(res.imFile > 0.0)) {
    res.trace.end = TraceEnd::Failed;
    res.trace.failure = "the record's intensity measure " + setup.im.Name() +
                        " is 0: it cannot be scaled to an intensity";
    return false;
  }
  return true;
}

int IdaLaneWidth(const IdaSetup& setup) {
  const int want = setup.lanes == 0 ? SweepKernelWidth() : setup.lanes;
  if (want != 1 && want != 2 && want != 4 && want != 8) {
    throw Error(Error::Kind::Limit,
                "internal: " + std::to_string(want) + " lanes (use 1, 2, 4 or 8)");
  }
  // The requested width is checked before the cap, so a bad count is an error even where the
  // processor would have lowered it.
  return std::min(want, SupportedKernelWidth());
}

namespace {

// Records taken one at a time and traced on the scalar oscillator.
void TraceAlone(IdaWork& work, const std::function<bool()>& stop) {
  while (const std::optional<std::size_t> i = work.Take()) {
    try {
      IdaRecordResult res;
      TraceRules rules;
      if (BeginTrace(work.setup, work.records[*i], res, rules)) {
        res.trace = TraceRecord(rules, [&](double im) {
          return RunScaled(work.setup, work.records[*i], res.ScaleOf(im), stop);
        });
      }
      work.results[*i] = std::move(res);
    } catch (const Error& e) {
      // Any other error is kept in the record's place and the loop goes on to the next record.
      if (e.kind() == Error::Kind::Cancelled) throw;
      work.errors[*i] = std::current_exception();
    }
    // Counted after the result or error is stored, and for failed records too, so progress still
    // reaches the full count.
    ++work.done;
  }
}

// Runs the workers of `work` on setup.threads threads: each worker's runs
// ask its own scheduler stop and `workerStop`; `callerPoll` is asked on the
// calling thread. Throws the failure of the earliest record that failed.
void RunWorkers(IdaWork& work, size_t workers, const std::function<bool()>& workerStop,
                const std::function<bool()>& callerPoll,
                const std::function<void(size_t)>& onRecord) {
  const int width = IdaLaneWidth(work.setup);
  // One job per worker thread; the workers share the records through `work`.
  JobRun run;
  // A job is just a worker's number, not a record; each job keeps taking records until Take()
  // returns nothing.
  for (size_t w = 0; w < workers; ++w) run.jobs.push_back(w);
  run.threads = static_cast<unsigned>(workers);
  run.work.skipAfterFailure = false;
  run.work.run = [&](unsigned, std::span<const size_t> batch, const std::function<bool()>& halt,
                     std::exception_ptr* errors) {
    // An empty workerStop is skipped, since calling an empty std::function throws.
    const std::function<bool()> poll = [&] { return halt() || (workerStop && workerStop()); };
    for (size_t j = 0; j < batch.size(); ++j) {
      try {
        if (width > 1) TraceInLanes(width, work, poll);
        else TraceAlone(work, poll);
      } catch (...) {
        errors[j] = std::current_exception();
      }
    }
  };
  size_t told = 0;
  // Reports each count once even when several records end between two polls: going from 3 to 5
  // calls onRecord(4) and then onRecord(5).
  const auto tell = [&] {
    const size_t now = work.done.load();
    while (told < now) {
      ++told;
      if (onRecord) onRecord(told);
    }
  };
  run.shouldStop = [&] {
    tell();
    return callerPoll && callerPoll();
  };
  run.onFinished = [&](size_t, bool) { tell(); };
  RunJobs(run);
  // Picks up records finished since the last poll, before any stored error is thrown.
  tell();
  // Going through the errors by record index makes the choice of error independent of which thread
  // failed first.
  for (const std::exception_ptr& e : work.errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace

std::vector<IdaRecordResult> RunIda(const IdaSetup& setup, const std::vector<IdaRecord>& records,
                                    const std::function<bool()>& stop,
                                    const std::function<void(size_t)>& onRecord) {
  std::vector<IdaRecordResult> results(records.size());
  if (records.empty()) return results;
  // IdaWork holds references to setup, records and results, so all three must outlive the workers;
  // RunWorkers returns only after they are done.
  IdaWork work{setup, records, {}, {}, {}, results, {}};
  work.errors.resize(records.size());
  // The longest records first, so that no worker is left with a long one at
  // the end; the results go to the records' own places whatever the order.
  for (size_t i = 0; i < records.size(); ++i) work.order.push_back(i);
  // Stable, so records of equal length are handed out in their original order.
  std::stable_sort(work.order.begin(), work.order.end(), [&](size_t a, size_t b) {
    return records[a].raw.time.size() > records[b].raw.time.size();
  });
  // More workers than records would find nothing to take.
  RunWorkers(work, std::min<size_t>(std::max(setup.threads, 1u), records.size()), stop, stop,
             onRecord);
  return results;
}

std::vector<IdaRecordResult> RunIda(const IdaSetup& setup, const std::vector<IdaRecord>& records,
                                    IdaRecordSource& source, const std::function<bool()>& poll,
                                    const std::function<void(size_t)>& onRecord) {
  std::vector<IdaRecordResult> results(records.size());
  // The order stays empty because Take() asks the source instead. The worker count is not capped
  // by the records here, and workers get no stop of their own: poll may run only on the calling
  // thread.
  IdaWork work{setup, records, {}, {}, {}, results, {}};
  work.errors.resize(records.size());
  work.source = &source;
  RunWorkers(work, std::max(setup.threads, 1u), {}, poll, onRecord);
  return results;
}

}  // namespace osc
