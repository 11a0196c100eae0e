// The master's watch over the other ranks of an MPI job: which tasks each
// holds, when it last sent anything, and how long its tasks may take, so that
// a stopped or lost rank ends the job with a message instead of a hang.
//
// A rank may stay silent for --rank-timeout seconds plus four times the time
// the costliest task it holds is expected to take (the margin covers a rank
// slower than those measured: a loaded node, its first record being read). That time is the task's
// cost (StudyTaskCost) times the most seconds per unit of cost seen so far on any rank (rank 0's
// own threads included): for each task that comes back, the time since its rank was last heard from
// (or since the task was handed out, when later) over the task's cost, which is about the time of
// one task, or of one group of tasks computed together, on that rank. Until the first task has come
// back no estimate exists and a rank holding tasks is not timed.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace osc {

class RankWatch {
 public:
  using Clock = std::chrono::steady_clock;

  RankWatch(int worldSize, double timeoutS, Clock::time_point now);

  // A message from the rank other than a task's rows.
  void Heard(int rank, Clock::time_point now);
  void HandedOut(int rank, std::size_t task, double cost, Clock::time_point now);
  // The task's rows are back (rank 0's own tasks count for the estimate
  // too); the rank counts as heard from.
  void Returned(int rank, std::size_t task, Clock::time_point now);
  // The rank was told that the work is over: no longer watched.
  void Closed(int rank);

  // The first watched rank silent beyond its limit, described for the
  // message that ends the job; nothing when every rank is within its limit.
  std::optional<std::string> Overdue(Clock::time_point now) const;

 private:
  struct Held {
    double cost;
    Clock::time_point since;
  };
  struct Rank {
    bool open = true;
    Clock::time_point heard;
    std::map<std::size_t, Held> tasks;
  };
  std::vector<Rank> ranks_;
  double timeoutS_;
  std::optional<double> secondsPerCost_;
};

}  // namespace osc
