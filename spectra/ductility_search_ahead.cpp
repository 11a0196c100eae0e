// The trials a constant-ductility search is about to ask for, so that the
// kernel's lanes run them beside the one it waits for.
#include <functional>

#include "spectra/ductility_search.h"

namespace osc {

// The step in hand and the next ones of the scan, as far as the scan's
// bound, with the scan's stop limit.
std::vector<TrialRequest> DuctilitySearch::ScanAhead() const {
  std::vector<TrialRequest> ahead;
  const double limit = ScanLimit();
  if (scan_.downward) {
    for (double e = scan_.eta; ahead.size() < lanes_ && e >= etaLow_; e *= rules_.scanStep)
      ahead.push_back({e, limit});
  } else {
    for (double e = scan_.eta; ahead.size() < lanes_ && e <= etaHigh_; e /= rules_.scanStep)
      ahead.push_back({e, limit});
  }
  return ahead;
}

// The bisection trials ahead of the bracket in hand and of the later
// targets' brackets: each bracket's path is followed through the trials
// already run to its first unknown midpoint, and the lanes are shared among
// those points as subtrees of both outcomes, a level at a time.
std::vector<TrialRequest> DuctilitySearch::BisectionAhead() const {
  struct Frontier {
    double a, b, accept;
    int depth = 0;
  };
  const auto wide = [this](double a, double b) { return b - a > rules_.etaTolerance * a; };
  std::vector<Frontier> fronts;
  for (std::size_t j = k_; j < targets_.size(); ++j) {
    if (!open_[j] || !brackets_[j].found) continue;
    const double accept = targets_[j] * (1 + rules_.muTolerance);
    double a = j == k_ ? lo_.eta : brackets_[j].reached.eta;
    double b = j == k_ ? hi_.eta : brackets_[j].below.eta;
    while (wide(a, b)) {
      const double m = 0.5 * (a + b);
      const Trial* t = book_.Find({m, accept});
      if (!t) break;
      (t->mu >= targets_[j] ? a : b) = m;
    }
    if (wide(a, b)) fronts.push_back({a, b, accept});
  }
  std::size_t used = 0;
  for (bool grown = true; grown;) {
    grown = false;
    for (Frontier& f : fronts) {
      const std::size_t more = std::size_t{1} << f.depth;
      if (f.depth < 20 && used + more <= lanes_) {
        used += more;
        ++f.depth;
        grown = true;
      }
    }
  }
  std::vector<TrialRequest> ahead;
  std::function<void(double, double, double, int)> tree = [&](double a, double b, double accept,
                                                              int depth) {
    if (depth == 0 || !wide(a, b)) return;
    const double m = 0.5 * (a + b);
    if (!book_.Has({m, accept})) ahead.push_back({m, accept});
    tree(m, b, accept, depth - 1);  // the midpoint reaches the target
    tree(a, m, accept, depth - 1);  // it does not
  };
  for (const Frontier& f : fronts) tree(f.a, f.b, f.accept, f.depth);
  return ahead;
}

// The refinement's next steps down to the bracket (or up, once the top has
// reached the target), with its stop limit.
std::vector<TrialRequest> DuctilitySearch::RefineAhead() const {
  std::vector<TrialRequest> ahead;
  const double limit = targets_[k_] * (1 + rules_.muTolerance);
  if (refine_.up) {
    for (double e = refine_.eta; ahead.size() < lanes_ && e <= etaHigh_; e /= rules_.refineStep)
      ahead.push_back({e, limit});
  } else {
    for (double e = refine_.eta; ahead.size() < lanes_ && e > refine_.segments[refine_.segment].lo;
         e *= rules_.refineStep)
      ahead.push_back({e, limit});
  }
  return ahead;
}

}  // namespace osc
