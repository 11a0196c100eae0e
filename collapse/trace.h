// The trace of one record in incremental dynamic analysis (hunt & fill):
// runs at increasing intensity until the first collapse, a bisection of the
// bracket between the highest non-collapsing and the lowest collapsing
// intensity, and the runs left spent on the largest gaps below it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace osc {

struct TraceRules {
  int runs = 12;             // at most this many runs per record (>= 3)
  double imStart = 0.1;      // g, the first run's IM (> 0)
  double imStep = 0.1;       // g, the first step of the hunt (> 0)
  double stepGrowth = 0.05;  // g, added to the step after every hunt run
  double tolerance = 0.01;   // bracket width over the collapsing IM (0 < r < 1)
  // No run above it; a record that has not collapsed up to it is censored.
  double imMax = 0;  // g
};

// What one run of the oscillator gave.
struct RunOutcome {
  bool failed = false;  // a numerical failure: never a collapse
  std::string message;  // the engine's message when failed
  bool collapsed = false;
  double collapseTimeS = 0;
  double mu = 0;
  double umMm = 0;
  std::optional<double> residualMm;  // absent when the run stopped at collapse
};

struct TraceRun {
  double im = 0;  // g
  RunOutcome outcome;
  // A collapse below an IM that did not collapse (the curve comes back to
  // life above it).
  bool resurrection = false;
};

enum class TraceEnd { Collapsed, Censored, Failed };

struct RecordTrace {
  std::vector<TraceRun> runs;  // in the order they were made
  TraceEnd end = TraceEnd::Censored;
  // Collapsed: the lowest collapsing IM of the hunt and bisection, and the
  // highest non-collapsing IM below it (0 when the first run collapsed).
  double imCollapse = 0, imNonCollapse = 0;
  // Censored: the highest IM run (no collapse up to it).
  double imHighest = 0;
  bool resurrection = false;
  // Which run failed and the engine's message: the trace ended there (Failed),
  // or a fill run failed after the bracket was found (Collapsed).
  std::string failure;
};

// The trace of one record as a state: it names the IM of the run it waits
// for and moves on when given that run's outcome, so that many traces can
// share the lanes of the kernel, each taking its next run when its own ends.
// Deterministic: the IMs asked for depend only on the rules and the outcomes.
class TraceState {
 public:
  explicit TraceState(const TraceRules& rules);
  // The IM of the run the trace waits for; nothing once it has ended.
  std::optional<double> Waiting() const { return waiting_; }
  bool Done() const { return !waiting_; }
  // The outcome of the run at Waiting().
  void Give(const RunOutcome& outcome);
  // The IMs the trace would wait for next, after the run at Waiting()
  // collapses or not: runs worth making ahead when lanes are free.
  std::vector<double> Ahead() const;
  const RecordTrace& trace() const { return t_; }
  RecordTrace Take() { return std::move(t_); }

 private:
  enum class Phase { Hunt, Bisect, Fill, Ended };
  bool RunsLeft() const { return static_cast<int>(t_.runs.size()) < rules_.runs; }
  void NextHunt();
  void NextBisection();
  void NextFill();
  void End() {
    phase_ = Phase::Ended;
    waiting_.reset();
  }

  TraceRules rules_;
  RecordTrace t_;
  Phase phase_ = Phase::Hunt;
  std::optional<double> waiting_;
  int k_ = 0;      // hunt runs made
  double im_ = 0;  // the hunt's next IM before the clamp to imMax
  double lo_ = 0;  // highest non-collapsing IM of the hunt and bisection
  double hi_ = 0;  // lowest collapsing IM
};

// Traces one record; `run(im)` runs the oscillator at that IM.
RecordTrace TraceRecord(const TraceRules& rules, const std::function<RunOutcome(double)>& run);

}  // namespace osc
