// Constant-ductility searches of several periods sharing the kernel's lanes.
// Each search runs one trial at a time and decides the next from it, so one
// search alone cannot fill the lanes; several can. Every lane carries a trial
// some search waits for (or, when none waits, one a search is about to ask
// for), and a lane whose trial ends takes the next at once. A search goes on
// as soon as the trial it waits for arrives; its decisions, trial counts and
// numbers are those of the search run alone.
#include <map>
#include <memory>

#include "engine/sweep_kernel.h"
#include "model/error.h"
#include "spectra/ductility_search.h"
#include "spectra/inelastic_spectrum.h"

namespace osc {

namespace {

// Runs trial r of search s alone on this thread and gives it to the search;
// an error other than a cancellation is the search's failure.
void RunAloneInto(DuctilitySearch& s, const InelasticCase& c, const TrialRequest r,
                  const StopRequested& stop) {
  TrialRun run;
  try {
    run = RunTrialAlone(c, s.periodS(), r, stop);
  } catch (const Error& e) {
    if (e.kind() == Error::Kind::Cancelled) throw;
    s.Fail(e.what());
    return;
  }
  s.Give(r, run);
}

bool SameRequest(const TrialRequest& a, const TrialRequest& b) {
  return a.eta == b.eta && a.stopAboveMu == b.stopAboveMu;
}

class SearchFeeder final : public LaneFeeder {
 public:
  SearchFeeder(const InelasticCase& c, std::vector<std::unique_ptr<DuctilitySearch>>& searches,
               const StopRequested& stop)
      : c_(c), searches_(searches), failed_(searches.size()), stop_(stop) {}

  bool Next(LaneJob& job) override {
    // First the trials the searches wait for, then those they will ask for.
    // A trial that cannot be set up moves its search on: look again.
    for (changed_ = true; changed_;) {
      changed_ = false;
      if (NextOnce(job)) return true;
    }
    return false;
  }

  void Done(long id, const LaneOutcome& out) override {
    const auto it = flights_.find(id);
    const Flight f = std::move(it->second);
    flights_.erase(it);
    DuctilitySearch& s = *searches_[f.search];
    if (out.ok) {
      s.Give(f.request, {out.peaks, f.uyMm});
    } else {
      failed_[f.search].push_back(f.request);
    }
    Settle(f.search);
  }

  // Runs alone, on this thread, the trials search j waits for that failed
  // in a lane or could not be set up there: their errors are the search's.
  void Settle(std::size_t j) {
    DuctilitySearch& s = *searches_[j];
    while (!s.Done() && Failed(j, s.Needed())) RunAloneInto(s, c_, s.Needed(), stop_);
  }

 private:
  struct Flight {
    std::size_t search;
    TrialRequest request;
    double uyMm;
    std::unique_ptr<GroundRecord> record;
  };

  bool NextOnce(LaneJob& job) {
    for (std::size_t pass = 0; pass < 2; ++pass) {
      for (std::size_t k = 0; k < searches_.size(); ++k) {
        const std::size_t j = (start_ + k) % searches_.size();
        const DuctilitySearch& s = *searches_[j];
        if (s.Done()) continue;
        if (pass == 0) {
          if (!InFlight(j, s.Needed()) && Launch(j, s.Needed(), job)) {
            start_ = j + 1;
            return true;
          }
          continue;
        }
        for (const TrialRequest& r : s.Ahead()) {
          if (s.book().Has(r) || InFlight(j, r) || Failed(j, r)) continue;
          if (Launch(j, r, job)) return true;
          if (changed_) return false;  // the search moved on: look again
        }
      }
    }
    return false;
  }

  bool InFlight(std::size_t j, const TrialRequest& r) const {
    for (const auto& [id, f] : flights_)
      if (f.search == j && SameRequest(f.request, r)) return true;
    return false;
  }

  bool Failed(std::size_t j, const TrialRequest& r) const {
    for (const TrialRequest& x : failed_[j])
      if (SameRequest(x, r)) return true;
    return false;
  }

  // Fills `job` with trial r of search j; false when the trial cannot even
  // be set up (the search meets that error when the trial runs alone).
  bool Launch(std::size_t j, const TrialRequest& r, LaneJob& job) {
    DuctilitySearch& s = *searches_[j];
    Flight f{j, r, 0, nullptr};
    try {
      job.params = StrengthScaledParams(c_, s.periodS(), r.eta);
      f.record = std::make_unique<GroundRecord>(NormaliseRecord(*c_.record, job.params.PeakDisp));
    } catch (const Error&) {
      failed_[j].push_back(r);
      Settle(j);
      changed_ = true;
      return false;
    }
    f.uyMm = job.params.YieldDisp * 1000;
    job.record = f.record.get();
    job.stopAboveMm = r.stopAboveMu * f.uyMm;
    job.id = nextId_++;
    flights_.emplace(job.id, std::move(f));
    return true;
  }

  const InelasticCase& c_;
  std::vector<std::unique_ptr<DuctilitySearch>>& searches_;
  std::vector<std::vector<TrialRequest>> failed_;  // per search
  const StopRequested& stop_;
  std::map<long, Flight> flights_;
  long nextId_ = 0;
  std::size_t start_ = 0;
  bool changed_ = false;
};

}  // namespace

std::vector<std::vector<DuctilityResult>> ConstantDuctilities(
    const InelasticCase& c, const double* periodsS, const double* elasticSdM, std::size_t n,
    const std::vector<double>& targets, const DuctilityRules& rules, const StopRequested& stop,
    int kernelWidth) {
  std::vector<std::vector<DuctilityResult>> out(n);
  const int lanes = kernelWidth < 2 ? 1 : kernelWidth;
  std::vector<std::unique_ptr<DuctilitySearch>> searches;
  for (std::size_t j = 0; j < n; ++j)
    searches.push_back(
        std::make_unique<DuctilitySearch>(c, periodsS[j], elasticSdM[j], targets, rules, lanes));
  if (lanes > 1) {
    SearchFeeder feeder(c, searches, stop);
    const std::function<bool()> poll = [&stop] { return stop && stop(); };
    StreamLanes(kernelWidth, c.nonlinear, c.base.TimeStep, NormaliseRecord(*c.record, 1.0), feeder,
                poll, c.peaks);
  }
  for (std::size_t j = 0; j < n; ++j) {
    // One lane, or a search the lanes left waiting: its trials run here,
    // one after another.
    DuctilitySearch& s = *searches[j];
    while (!s.Done()) RunAloneInto(s, c, s.Needed(), stop);
    out[j] = s.results();
  }
  return out;
}

}  // namespace osc
