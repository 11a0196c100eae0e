// Constant-ductility searches of several periods sharing the kernel's lanes.
// Each search runs one trial at a time and decides the next from it, so one
// search alone cannot fill the lanes; several can. Every lane carries a trial
// some search needs (or, when no search needs one, a trial a search is about
// to ask for), and a lane whose trial ends takes the next at once. A search
// is replayed from its start whenever its trial arrives, so its decisions,
// trial counts and numbers are those of the search run alone.
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "engine/sweep_kernel.h"
#include "spectra/ductility_search.h"
#include "spectra/inelastic_spectrum.h"

namespace osc {

namespace {

struct PeriodSearch {
  PeriodSearch(const InelasticCase& c, double periodS, double sdM, const StopRequested& stop)
      : book(c, periodS, stop), elasticSdM(sdM) {}
  TrialBook book;
  double elasticSdM;
  std::optional<NeedTrial> need;  // the trial the search waits for
  bool done = false;
  std::vector<DuctilityResult> result;
};

class SearchFeeder final : public LaneFeeder {
 public:
  SearchFeeder(const InelasticCase& c, const std::vector<double>& targets,
               const DuctilitySearch& rules, int lanes,
               std::vector<std::unique_ptr<PeriodSearch>>& searches)
      : c_(c), targets_(targets), rules_(rules), lanes_(lanes), searches_(searches) {}

  // Runs search j up to the first trial it lacks, or to its end.
  void Replay(std::size_t j) {
    PeriodSearch& s = *searches_[j];
    s.need.reset();
    s.book.SetReplaying(true);
    try {
      s.result = SearchDuctility(c_, s.elasticSdM, targets_, rules_, s.book, lanes_);
      s.done = true;
    } catch (const NeedTrial& n) {
      s.need = n;
    }
  }

  bool Next(LaneJob& job) override {
    // First the trials the searches wait for, then those they will ask for.
    // A trial that cannot be set up changes its search's need: look again.
    for (changed_ = true; changed_;) {
      changed_ = false;
      if (NextOnce(job)) return true;
    }
    return false;
  }

  bool NextOnce(LaneJob& job) {
    for (std::size_t pass = 0; pass < 2; ++pass) {
      for (std::size_t k = 0; k < searches_.size(); ++k) {
        const std::size_t j = (start_ + k) % searches_.size();
        PeriodSearch& s = *searches_[j];
        if (s.done) continue;
        if (pass == 0) {
          if (s.need && !InFlight(j, s.need->eta, s.need->stopAboveMu) &&
              Launch(j, s.need->eta, s.need->stopAboveMu, job)) {
            start_ = j + 1;
            return true;
          }
          continue;
        }
        for (const auto& [eta, stopMu] : s.book.wanted()) {
          if (s.book.Has(eta, stopMu) || InFlight(j, eta, stopMu)) continue;
          if (Launch(j, eta, stopMu, job)) return true;
        }
      }
    }
    return false;
  }

  void Done(long id, const LaneOutcome& out) override {
    const auto it = flights_.find(id);
    const Flight f = std::move(it->second);
    flights_.erase(it);
    PeriodSearch& s = *searches_[f.search];
    if (out.ok) {
      s.book.Add(f.eta, f.stopAboveMu, out.peaks, f.uyMm);
    } else {
      s.book.MarkFailed(f.eta, f.stopAboveMu);
    }
    // The search goes on once its trial is known, or known to fail.
    if (!s.done && s.need &&
        ((s.need->eta == f.eta && s.need->stopAboveMu == f.stopAboveMu) ||
         s.book.Has(s.need->eta, s.need->stopAboveMu)))
      Replay(f.search);
  }

 private:
  struct Flight {
    std::size_t search;
    double eta, stopAboveMu, uyMm;
    std::unique_ptr<GroundRecord> record;
  };

  bool InFlight(std::size_t j, double eta, double stopAboveMu) const {
    for (const auto& [id, f] : flights_)
      if (f.search == j && f.eta == eta && f.stopAboveMu == stopAboveMu) return true;
    return false;
  }

  // Fills `job` with search j's trial; false when the trial cannot even be
  // set up (the search then meets that error when it runs the trial itself).
  bool Launch(std::size_t j, double eta, double stopAboveMu, LaneJob& job) {
    PeriodSearch& s = *searches_[j];
    Flight f{j, eta, stopAboveMu, 0, nullptr};
    try {
      job.params = StrengthScaledParams(c_, s.book.periodS(), eta);
      f.record = std::make_unique<GroundRecord>(NormaliseRecord(*c_.record, job.params.PeakDisp));
    } catch (const Error&) {
      s.book.MarkFailed(eta, stopAboveMu);
      changed_ = true;
      if (s.need && s.need->eta == eta && s.need->stopAboveMu == stopAboveMu) Replay(j);
      return false;
    }
    f.uyMm = job.params.YieldDisp * 1000;
    job.record = f.record.get();
    job.stopAboveMm = stopAboveMu * f.uyMm;
    job.id = nextId_++;
    flights_.emplace(job.id, std::move(f));
    return true;
  }

  const InelasticCase& c_;
  const std::vector<double>& targets_;
  const DuctilitySearch& rules_;
  int lanes_;
  std::vector<std::unique_ptr<PeriodSearch>>& searches_;
  std::map<long, Flight> flights_;
  long nextId_ = 0;
  std::size_t start_ = 0;
  bool changed_ = false;
};

}  // namespace

std::vector<std::vector<DuctilityResult>> ConstantDuctilities(
    const InelasticCase& c, const double* periodsS, const double* elasticSdM, std::size_t n,
    const std::vector<double>& targets, const DuctilitySearch& rules, const StopRequested& stop,
    int kernelWidth) {
  std::vector<std::vector<DuctilityResult>> out(n);
  if (kernelWidth < 2) {
    for (std::size_t j = 0; j < n; ++j) {
      TrialBook book(c, periodsS[j], stop);
      out[j] = SearchDuctility(c, elasticSdM[j], targets, rules, book, 1);
    }
    return out;
  }
  std::vector<std::unique_ptr<PeriodSearch>> searches;
  for (std::size_t j = 0; j < n; ++j)
    searches.push_back(std::make_unique<PeriodSearch>(c, periodsS[j], elasticSdM[j], stop));
  SearchFeeder feeder(c, targets, rules, kernelWidth, searches);
  for (std::size_t j = 0; j < n; ++j) feeder.Replay(j);
  const std::function<bool()> poll = [&stop] { return stop && stop(); };
  StreamLanes(kernelWidth, c.nonlinear, c.base.TimeStep, NormaliseRecord(*c.record, 1.0), feeder,
              poll);
  for (std::size_t j = 0; j < n; ++j) {
    // A search still waiting has only trials that could not be run in the
    // lanes left: they run here, one by one, as the search asks.
    if (!searches[j]->done) {
      searches[j]->book.SetReplaying(false);
      searches[j]->result =
          SearchDuctility(c, elasticSdM[j], targets, rules, searches[j]->book, kernelWidth);
    }
    out[j] = std::move(searches[j]->result);
  }
  return out;
}

}  // namespace osc
