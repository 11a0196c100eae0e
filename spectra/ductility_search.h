// The constant-ductility search of one period: the trials it has run or been
// given, and the search itself, which asks the book for every trial.
#pragma once

#include <utility>
#include <vector>

#include "engine/period_run.h"
#include "spectra/inelastic_spectrum.h"

namespace osc {

// One run of the oscillator at strength eta; may stop once the demand is
// certainly above `stopAboveMu` (then `mu` is only a lower bound).
struct Trial {
  double eta = 0;
  double umMm = 0, saG = 0, mu = 0;
  bool complete = true;
};

// Thrown by TrialBook::Get while replaying: the search needs this trial
// before it can go on.
struct NeedTrial {
  double eta, stopAboveMu;
};

// The trials of one period. Direct: a trial not in the book is run at once.
// Replaying: the search is run again from the start each time trials arrive
// (its decisions depend only on the trials, so it retraces its steps) and
// stops at the first trial the book lacks by throwing NeedTrial; a trial
// whose lane failed is run directly, so that its error reaches the search
// where it asks for it.
class TrialBook {
 public:
  TrialBook(const InelasticCase& c, double periodS, const StopRequested& stop);

  // The trial a run at eta with that limit gives: one in the book when it is that
  // run's, bit for bit; else, see above.
  Trial Get(double eta, double stopAboveMu);
  bool Has(double eta, double stopAboveMu) const { return Ready(eta, stopAboveMu) != nullptr; }
  const Trial* Peek(double eta, double stopAboveMu) const { return Ready(eta, stopAboveMu); }

  // The trials the search is about to ask for, the next first (kept while
  // replaying, for lanes that would otherwise stand idle).
  void Want(std::vector<std::pair<double, double>> etaAndStopMu);
  const std::vector<std::pair<double, double>>& wanted() const { return wanted_; }

  void SetReplaying(bool on) { replaying_ = on; }
  void Add(double eta, double stopAboveMu, const PeriodPeaks& peaks, double uyMm);
  void MarkFailed(double eta, double stopAboveMu);

  double periodS() const { return periodS_; }

 private:
  struct Known {
    Trial trial;
    double stopAboveMu;
    double uyMm;
  };
  static Trial MakeTrial(double eta, const PeriodPeaks& pk, double uyMm);
  // The run itself, on this thread; uyMm is its yield displacement.
  Trial Run(double eta, double stopAboveMu, double& uyMm) const;
  const Trial* Ready(double eta, double stopAboveMu) const;
  bool Failed(double eta, double stopAboveMu) const;

  const InelasticCase& c_;
  double periodS_;
  const StopRequested& stop_;
  bool replaying_ = false;
  std::vector<Known> known_;
  std::vector<std::pair<double, double>> failed_;
  std::vector<std::pair<double, double>> wanted_;
};

// The search ConstantDuctility describes, over the book's trials. `lanes`
// sizes the lists of trials it says it wants next.
std::vector<DuctilityResult> SearchDuctility(const InelasticCase& c, double elasticSdM,
                                             const std::vector<double>& targets,
                                             const DuctilitySearch& rules, TrialBook& book,
                                             int lanes);

}  // namespace osc
