// The traces of several records sharing the kernel's lanes. A trace runs one
// run at a time and decides the next from it, so one record alone cannot
// fill the lanes; one record per lane can. A lane whose run ends takes, in
// this order: the run a trace waits for, a new record's first run, or, when
// every record has been taken, a run some trace will ask for next (after its
// current run collapses or not), so that the last traces keep the lanes
// busy. A trace takes each outcome in its own order, so its runs and
// decisions are those of the trace run alone. Each run goes over its own
// scaled record (records differ in length and spacing), stops at the end of
// the first interval beyond the collapse limit, as RunForCollapse stops it,
// and gives the outcome the scalar run gives.
#include <algorithm>
#include <map>
#include <memory>
#include <new>

#include "collapse/ida_work.h"
#include "engine/sweep_kernel.h"
#include "model/error.h"

namespace osc {

namespace {

class TraceFeeder final : public LaneFeeder {
 public:
  TraceFeeder(IdaWork& work, const std::function<bool()>& stop) : work_(work), stop_(stop) {}

  bool Next(LaneJob& job) override {
    for (;;) {
      bool moved = false;
      // First the runs the traces wait for. A run that cannot be set up runs
      // alone and moves its trace on (or ends it): look again.
      for (auto& [serial, t] : traces_) {
        const double im = *t->state.Waiting();
        if (InFlight(serial, im)) continue;
        if (Launch(serial, im, job)) return true;
        moved = true;  // the trace may be gone: its iterator with it
        break;
      }
      if (moved) continue;
      if (!exhausted_) {
        if (StartRecord()) continue;
        exhausted_ = true;
      }
      // Every record taken: the runs the traces may ask for next.
      for (auto& [serial, t] : traces_) {
        for (const double im : t->state.Ahead()) {
          if (t->known.count(im) || InFlight(serial, im)) continue;
          if (Launch(serial, im, job)) return true;
          moved = true;
          break;
        }
        if (moved) break;
      }
      if (!moved) return false;
    }
  }

  void Done(long id, const LaneOutcome& out) override {
    const auto f = flights_.find(id);
    Flight flight = std::move(f->second);
    flights_.erase(f);
    const auto t = traces_.find(flight.serial);
    if (t == traces_.end()) return;  // a run made ahead for a trace that has ended
    RunOutcome o;
    if (out.ok) {
      o.umMm = out.peaks.disp;
      o.mu = out.peaks.disp / (work_.setup.derived.YieldDisp * 1000);
      if (out.peaks.complete) {
        o.residualMm = out.lastDispMm;
      } else {
        // Stopped beyond the limit: the collapse, at the end of that interval.
        o.collapsed = true;
        o.collapseTimeS = flight.ground->RecTime[out.lastPoint];
      }
    } else {
      // A fault in the lane: the scalar run says what it was.
      o = RunScaled(work_.setup, work_.records[t->second->index], flight.scale, stop_);
    }
    Give(flight.serial, flight.im, o);
  }

 private:
  struct Trace {
    std::size_t index = 0;  // the record's
    IdaRecordResult res;
    TraceState state;
    std::map<double, RunOutcome> known;  // runs made ahead, by IM
    Trace(std::size_t i, IdaRecordResult r, const TraceRules& rules)
        : index(i), res(std::move(r)), state(rules) {}
  };
  struct Flight {
    long serial = 0;  // the trace's
    double im = 0, scale = 0;
    std::unique_ptr<GroundRecord> ground;  // the scaled, normalised record
  };

  bool InFlight(long serial, double im) const {
    for (const auto& [id, f] : flights_)
      if (f.serial == serial && f.im == im) return true;
    return false;
  }

  // Takes the next record and starts its trace; false when none is left.
  bool StartRecord() {
    const std::optional<std::size_t> i = work_.Take();
    if (!i) return false;
    IdaRecordResult res;
    TraceRules rules;
    try {
      if (!BeginTrace(work_.setup, work_.records[*i], res, rules)) {
        Finish(*i, std::move(res));
        return true;
      }
    } catch (const Error& e) {
      if (e.kind() == Error::Kind::Cancelled) throw;
      work_.errors[*i] = std::current_exception();
      ++work_.done;
      return true;
    }
    auto t = std::make_unique<Trace>(*i, std::move(res), rules);
    if (t->state.Done()) {
      t->res.trace = t->state.Take();
      Finish(t->index, std::move(t->res));
      return true;
    }
    traces_.emplace(nextSerial_++, std::move(t));
    return true;
  }

  // The run at `im` of a trace into `job`; false when it could not be set
  // up (it then ran alone and its outcome went to the trace).
  bool Launch(long serial, double im, LaneJob& job) {
    Trace& t = *traces_.at(serial);
    const IdaRecord& rec = work_.records[t.index];
    Flight f{serial, im, t.res.ScaleOf(im), nullptr};
    try {
      RawRecord raw = rec.raw;
      for (double& x : raw.acc) x *= f.scale;
      f.ground = std::make_unique<GroundRecord>(
          NormaliseRecord(raw, work_.setup.derived.PeakDisp, rec.name));
    } catch (const Error& e) {
      if (e.kind() == Error::Kind::Cancelled) throw;
      Give(serial, im, RunScaled(work_.setup, rec, f.scale, stop_));
      return false;
    } catch (const std::bad_alloc&) {
      Give(serial, im, RunScaled(work_.setup, rec, f.scale, stop_));
      return false;
    }
    job.params = work_.setup.derived;
    job.record = f.ground.get();
    job.stopAboveMm = work_.setup.rule.limitMm;
    job.id = nextId_++;
    flights_.emplace(job.id, std::move(f));
    return true;
  }

  // The outcome of a trace's run at `im`: taken now when the trace waits
  // for it, with any it then waits for that were made ahead; kept otherwise.
  void Give(long serial, double im, const RunOutcome& o) {
    const auto it = traces_.find(serial);
    Trace& t = *it->second;
    if (*t.state.Waiting() != im) {
      t.known.emplace(im, o);
      return;
    }
    t.state.Give(o);
    while (!t.state.Done()) {
      const auto k = t.known.find(*t.state.Waiting());
      if (k == t.known.end()) return;
      const RunOutcome next = k->second;
      t.known.erase(k);
      t.state.Give(next);
    }
    t.res.trace = t.state.Take();
    Finish(t.index, std::move(t.res));
    traces_.erase(it);
  }

  void Finish(std::size_t index, IdaRecordResult res) {
    work_.results[index] = std::move(res);
    ++work_.done;
  }

  IdaWork& work_;
  const std::function<bool()>& stop_;
  std::map<long, std::unique_ptr<Trace>> traces_;  // under way, by serial
  std::map<long, Flight> flights_;                 // runs in the lanes, by job id
  long nextSerial_ = 0, nextId_ = 0;
  bool exhausted_ = false;  // every record has been taken
};

}  // namespace

void TraceInLanes(int width, IdaWork& work, const std::function<bool()>& stop) {
  TraceFeeder feeder(work, stop);
  StreamLanes(width, true, feeder, stop);
}

}  // namespace osc
