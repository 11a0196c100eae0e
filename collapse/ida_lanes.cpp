// The traces of several records sharing the kernel's lanes. A trace runs one
// run at a time and decides the next from it, so one record alone cannot
// fill the lanes; one record per lane can. Each run goes over its own scaled
// record (records differ in length and spacing), stops at the end of the
// first interval beyond the collapse limit, as RunForCollapse stops it, and
// gives its trace the outcome the scalar run gives.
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
      // First the runs the traces under way wait for; a run that cannot be
      // set up moves its trace on (or ends it): look again.
      bool moved = false;
      for (std::size_t k = 0; k < active_.size() && !moved; ++k) {
        if (!active_[k] || active_[k]->inFlight) continue;
        Active& a = *active_[k];
        if (Launch(a, job)) return true;
        moved = true;
      }
      if (moved) continue;
      if (!StartRecord()) return false;
    }
  }

  void Done(long id, const LaneOutcome& out) override {
    Active& a = *active_[static_cast<std::size_t>(id)];
    a.inFlight = false;
    RunOutcome o;
    if (out.ok) {
      o.umMm = out.peaks.disp;
      o.mu = out.peaks.disp / (work_.setup.derived.YieldDisp * 1000);
      if (out.peaks.complete) {
        o.residualMm = out.lastDispMm;
      } else {
        // Stopped beyond the limit: the collapse, at the end of that interval.
        o.collapsed = true;
        o.collapseTimeS = a.ground->RecTime[out.lastPoint];
      }
    } else {
      // A fault in the lane: the scalar run says what it was.
      o = RunScaled(work_.setup, work_.records[a.index], a.scale, stop_);
    }
    a.ground.reset();
    Give(static_cast<std::size_t>(id), o);
  }

 private:
  struct Active {
    std::size_t index = 0;  // the record's
    IdaRecordResult res;
    std::optional<TraceState> state;
    bool inFlight = false;
    double scale = 0;                      // of the run in flight
    std::unique_ptr<GroundRecord> ground;  // its scaled, normalised record
  };

  // Takes the next record and starts its trace; false when none is left.
  bool StartRecord() {
    const std::optional<std::size_t> i = work_.Take();
    if (!i) return false;
    auto a = std::make_unique<Active>();
    a->index = *i;
    try {
      TraceRules rules;
      if (BeginTrace(work_.setup, work_.records[*i], a->res, rules)) a->state.emplace(rules);
    } catch (const Error& e) {
      if (e.kind() == Error::Kind::Cancelled) throw;
      work_.errors[*i] = std::current_exception();
      ++work_.done;
      return true;
    }
    if (!a->state || a->state->Done()) {
      Finish(*a);
      return true;
    }
    // A slot of a finished trace is used again, so ids stay small.
    for (std::size_t k = 0; k < active_.size(); ++k) {
      if (!active_[k]) {
        active_[k] = std::move(a);
        return true;
      }
    }
    active_.push_back(std::move(a));
    return true;
  }

  // The run trace a waits for into `job`; false when it could not be set up
  // (then it ran alone, and its trace has moved on).
  bool Launch(Active& a, LaneJob& job) {
    const std::size_t slot = SlotOf(a);
    const IdaRecord& rec = work_.records[a.index];
    a.scale = a.res.ScaleOf(*a.state->Waiting());
    try {
      RawRecord raw = rec.raw;
      for (double& x : raw.acc) x *= a.scale;
      a.ground = std::make_unique<GroundRecord>(
          NormaliseRecord(raw, work_.setup.derived.PeakDisp, rec.name));
    } catch (const Error& e) {
      if (e.kind() == Error::Kind::Cancelled) throw;
      a.ground.reset();
      Give(slot, RunScaled(work_.setup, rec, a.scale, stop_));
      return false;
    } catch (const std::bad_alloc&) {
      a.ground.reset();
      Give(slot, RunScaled(work_.setup, rec, a.scale, stop_));
      return false;
    }
    job.params = work_.setup.derived;
    job.record = a.ground.get();
    job.stopAboveMm = work_.setup.rule.limitMm;
    job.id = static_cast<long>(slot);
    a.inFlight = true;
    return true;
  }

  std::size_t SlotOf(const Active& a) const {
    for (std::size_t k = 0; k < active_.size(); ++k)
      if (active_[k].get() == &a) return k;
    return active_.size();
  }

  void Give(std::size_t slot, const RunOutcome& o) {
    Active& a = *active_[slot];
    a.state->Give(o);
    if (a.state->Done()) {
      Finish(a);
      active_[slot].reset();
    }
  }

  void Finish(Active& a) {
    if (a.state) a.res.trace = a.state->Take();
    work_.results[a.index] = std::move(a.res);
    ++work_.done;
  }

  IdaWork& work_;
  const std::function<bool()>& stop_;
  std::vector<std::unique_ptr<Active>> active_;  // null: a free slot
};

}  // namespace

void TraceInLanes(int width, IdaWork& work, const std::function<bool()>& stop) {
  TraceFeeder feeder(work, stop);
  StreamLanes(width, true, feeder, stop);
}

}  // namespace osc
