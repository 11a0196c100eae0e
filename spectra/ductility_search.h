// The constant-ductility search of one period as a state object: it says
// which trial it needs, takes trials as they arrive and goes on as far as the
// trials it holds allow. Whoever runs the trials (one after another on this
// thread, or in the kernel's lanes beside other searches) sees the same
// decisions, trial counts and numbers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/period_run.h"
#include "spectra/inelastic_spectrum.h"

namespace osc {

// A run of the oscillator at strength factor eta, stopped at the end of the
// first interval whose ductility demand exceeds stopAboveMu (HUGE_VAL: never).
struct TrialRequest {
  double eta = 0;
  double stopAboveMu = 0;
};

// What such a run gave; a stopped run (complete false) gives a lower bound of
// the demand.
struct Trial {
  double eta = 0;
  double umMm = 0, saG = 0, mu = 0;
  bool complete = true;
};

// The peaks of a trial run and its yield displacement: what the search needs
// of a run.
struct TrialRun {
  PeriodPeaks peaks;
  double uyMm = 0;
};

// Runs one trial of the period on this thread. Throws osc::Error when the
// strength cannot drive the oscillator or the run fails ("cancelled" when
// `stop` says so).
TrialRun RunTrialAlone(const InelasticCase& c, double periodS, const TrialRequest& r,
                       const StopRequested& stop);

// The trials of one period that have been run, each with its stop limit.
class TrialBook {
 public:
  void Add(const TrialRequest& r, const TrialRun& run);
  // The trial a run at r.eta stopped above r.stopAboveMu gives, when the book
  // holds it bit for bit: a run with that limit, or a run with another limit
  // that ran to the end with a demand no higher than r's limit (r's run then
  // never stopped either). Null otherwise.
  const Trial* Find(const TrialRequest& r) const;
  bool Has(const TrialRequest& r) const { return Find(r) != nullptr; }

 private:
  struct Known {
    Trial trial;
    double stopAboveMu;
    double uyMm;
  };
  std::vector<Known> known_;
};

class DuctilitySearch {
 public:
  // `lanes` sizes the look-ahead list (1: none). The search keeps a
  // reference to c and copies of the targets and rules.
  DuctilitySearch(const InelasticCase& c, double periodS, double elasticSdM,
                  const std::vector<double>& targets, const DuctilityRules& rules, int lanes);

  bool Done() const { return phase_ == Phase::Done; }
  // The trial the search waits for (only while not Done).
  const TrialRequest& Needed() const { return need_; }
  // The trials the search is about to ask for, from the one it waits for
  // on: for lanes that would otherwise stand idle.
  const std::vector<TrialRequest>& Ahead() const { return ahead_; }
  double periodS() const { return periodS_; }
  const TrialBook& book() const { return book_; }

  // A trial's run, needed or not; the search goes on when it is the one it
  // waits for (or holds it now).
  void Give(const TrialRequest& r, const TrialRun& run);
  // The trial the search waits for failed with this message: every target
  // not yet converged is reported failed, and the search ends.
  void Fail(const std::string& message);

  // The rows, one per target (once Done).
  const std::vector<DuctilityResult>& results() const { return out_; }

 private:
  enum class Phase { Elastic, Scan, Refine, Bisection, Shown, Done };

  // A scan in steps of rules.scanStep from the elastic strength: downward
  // for the targets the elastic strength does not reach, then upward for
  // those it does; a target leaves the scan when its bracket is found.
  struct Scan {
    bool downward = true;
    double eta = 0;            // strength of the step in hand
    Trial prev;                // the step before it
    std::vector<char> active;  // targets still scanning this way
  };

  // The strengths around one target: `reached` has demand >= the target,
  // `below` demand < the target (a complete run).
  struct Bracket {
    Trial reached;
    Trial below;
    bool found = false;
  };

  void Start(double elasticSdM);
  // Takes the trial the search waits for while the book holds it.
  void Advance();
  void Take(const Trial& t);

  void StartScan(bool downward);
  double ScanLimit() const;  // the stop limit of the scan's trials
  void ScanStep();           // the next step, or the next phase
  void TakeScanTrial(const Trial& t);

  // Flags the targets whose scan saw non-monotonic demand, then the targets'
  // refinements and bisections.
  void FinishScans();
  bool SawNonmonotonic(std::size_t k) const;

  // Where the scan saw non-monotonic demand, a stronger strength may reach
  // the target between two scan steps. The refinement tries, in steps of
  // rules.refineStep, the scan interval just above the bracket and the two
  // scan intervals around each peak of the scanned demand above it,
  // strongest first; the first strength that reaches the target gives the
  // bracket (when that is an interval's top, the steps go up from it until
  // one does not reach the target).
  void StartRefine(std::size_t k);
  void StartSegment();  // the top of refine_.segments[refine_.segment]
  void RefineStep();
  void TakeRefineTrial(const Trial& t);

  void StartTarget(std::size_t k);  // refinement or bisection of the first open target >= k
  void BisectionStep();
  void TakeBisectionTrial(const Trial& t);
  void FinishTarget();
  void TakeShownTrial(const Trial& t);

  void Need(double eta, double stopAboveMu);

  // Look-ahead lists (ductility_search_ahead.cpp).
  std::vector<TrialRequest> ScanAhead() const;
  std::vector<TrialRequest> BisectionAhead() const;
  std::vector<TrialRequest> RefineAhead() const;

  const InelasticCase& c_;
  double periodS_;
  std::vector<double> targets_;
  DuctilityRules rules_;
  std::size_t lanes_;

  TrialBook book_;
  Phase phase_ = Phase::Elastic;
  TrialRequest need_;
  std::vector<TrialRequest> ahead_;
  std::vector<DuctilityResult> out_;

  double eta0_ = 0;
  double etaLow_ = 0, etaHigh_ = 0;  // the strength range: rules' factors x eta0
  Trial elastic_;                    // the run at the elastic strength
  std::vector<char> reached_;        // targets the elastic strength reaches
  std::vector<char> open_;           // targets not given up
  std::vector<Bracket> brackets_;
  Scan scan_;
  std::vector<Trial> scanned_;      // the elastic run and every scan step
  std::vector<char> nonmonotonic_;  // per target
  std::vector<char> refined_;       // per target: refinement done
  struct Segment {
    double lo, hi;  // strengths lo < eta <= hi
  };
  struct Refine {
    std::vector<Segment> segments;  // strongest first
    std::size_t segment = 0;
    double eta = 0;    // the step in hand
    bool up = false;   // an interval's top reached the target: going up
    bool any = false;  // prev holds a step of this interval
    Trial prev;        // the step before
  } refine_;
  std::size_t k_ = 0;  // the target being bisected
  Trial lo_, hi_;      // its bracket
};

}  // namespace osc
