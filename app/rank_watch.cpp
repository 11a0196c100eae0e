/*
 * Holds, for every rank, the tasks it has out and the moment it was last heard from, and turns
 * returned tasks into one shared estimate of seconds per unit of cost. HandedOut opens a task and
 * Returned closes it and feeds the estimate; Overdue changes nothing and compares each open rank's
 * silence with its limit. All times come from the caller.
 */
#include "app/rank_watch.h"

#include <algorithm>
#include <cstdio>

namespace osc {

namespace {

constexpr double kMargin = 4.0;  // times the expected time of the costliest task held

double Seconds(RankWatch::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Fixed(double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", s);
  return b;
}

}  // namespace

RankWatch::RankWatch(int worldSize, double timeoutS, Clock::time_point now)
    : ranks_(static_cast<std::size_t>(std::max(worldSize, 1))), timeoutS_(timeoutS) {
  // A rank that never sends anything is thus timed from construction.
  for (Rank& r : ranks_) r.heard = now;
  ranks_[0].open = false;  // the master does not watch itself
}

void RankWatch::Heard(int rank, Clock::time_point now) {
  ranks_.at(static_cast<std::size_t>(rank)).heard = now;
}

void RankWatch::HandedOut(int rank, std::size_t task, double cost, Clock::time_point now) {
  ranks_.at(static_cast<std::size_t>(rank)).tasks[task] = {cost, now};
}

void RankWatch::Returned(int rank, std::size_t task, Clock::time_point now) {
  Rank& r = ranks_.at(static_cast<std::size_t>(rank));
  const auto it = r.tasks.find(task);
  if (it != r.tasks.end()) {
    if (it->second.cost > 0) {
      // Rows back at 10 s, for a task handed out at 0 s by a rank last heard at 6 s, count as 4 s;
      // with cost 2 the rate is 2 s per unit. This needs the previous r.heard, so that is updated
      // last.
      const double rate = Seconds(now - std::max(r.heard, it->second.since)) / it->second.cost;
      secondsPerCost_ = std::max(secondsPerCost_.value_or(0.0), rate);
    }
    r.tasks.erase(it);
  }
  r.heard = now;
}

void RankWatch::Closed(int rank) { ranks_.at(static_cast<std::size_t>(rank)).open = false; }

std::optional<std::string> RankWatch::Overdue(Clock::time_point now) const {
  for (std::size_t i = 1; i < ranks_.size(); ++i) {
    const Rank& r = ranks_[i];
    if (!r.open) continue;
    double cost = 0;
    for (const auto& [task, held] : r.tasks) cost = std::max(cost, held.cost);
    if (!r.tasks.empty() && !secondsPerCost_) continue;  // nothing to measure against yet
    // With 2 s per unit and a costliest task of 3, this adds 4 * 2 * 3 = 24 s to the timeout.
    const double expected = r.tasks.empty() ? 0.0 : kMargin * *secondsPerCost_ * cost;
    const double silent = Seconds(now - r.heard);
    if (silent <= timeoutS_ + expected) continue;
    return "rank " + std::to_string(i) + " has not answered for " + Fixed(silent) +
           " s while holding " + std::to_string(r.tasks.size()) +
           " task(s) (its limit: --rank-timeout " + Fixed(timeoutS_) + " s + " + Fixed(expected) +
           " s for its tasks); the rank is stopped or lost";
  }
  return std::nullopt;
}

}  // namespace osc
