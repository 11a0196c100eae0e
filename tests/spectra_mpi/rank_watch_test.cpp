// The master's watch over the ranks, on a clock of its own: when a silent
// rank is overdue, worked by hand from the rule in app/rank_watch.h
// (limit = timeout + 4 x seconds-per-cost x the costliest task held).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/rank_watch.h"

namespace osc {
namespace {

using Clock = RankWatch::Clock;

Clock::time_point At(double s) {
  return Clock::time_point{} +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

TEST(RankWatch, ASilentRankIsOverdueOnlyPastTimeoutPlusFourTimesItsExpectedTaskTime) {
  const struct {
    const char* name;
    double cost;     // of the task rank 2 holds
    double checkAt;  // s
    bool overdue;
  } cases[] = {
      // Rank 1 returned a task of cost 4 after 2 s: 0.5 s per unit of cost.
      // Rank 2 heard at 10 s holding a task of cost 6: expected 3 s, limit
      // 10 + 4 x 3 = 22 s of silence, so overdue after 32 s.
      {"within the limit", 6, 31.9, false},
      {"past the limit", 6, 32.1, true},
      // A costlier task stretches the limit: 10 + 4 x 0.5 x 20 = 50 s.
      {"a costlier task, within", 20, 59.9, false},
      {"a costlier task, past", 20, 60.1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RankWatch w(3, 10.0, At(0));
    w.HandedOut(1, 7, 4.0, At(0));
    w.Returned(1, 7, At(2));
    w.Closed(1);
    w.HandedOut(2, 8, c.cost, At(0));
    w.Heard(2, At(10));
    const auto why = w.Overdue(At(c.checkAt));
    EXPECT_EQ(why.has_value(), c.overdue);
    if (why) {
      EXPECT_NE(why->find("rank 2 has not answered for"), std::string::npos) << *why;
    }
  }
}

TEST(RankWatch, RanksWithoutTasksUseTheTimeoutAndClosedRanksAreNotWatched) {
  RankWatch w(3, 5.0, At(0));
  // No task back yet: a rank holding a task is not timed (no estimate), a
  // rank holding none is timed on the plain timeout.
  w.HandedOut(1, 1, 1.0, At(0));
  const auto first = w.Overdue(At(100));
  ASSERT_TRUE(first.has_value());
  EXPECT_NE(first->find("rank 2 "), std::string::npos) << *first;
  w.Closed(2);
  EXPECT_FALSE(w.Overdue(At(100)).has_value());
  // Rank 0's own task gives the estimate: 1 s per unit; rank 1 then may be
  // silent 5 + 4 x 1 x 1 = 9 s.
  w.HandedOut(0, 2, 1.0, At(100));
  w.Returned(0, 2, At(101));
  EXPECT_TRUE(w.Overdue(At(100)).has_value());  // silent since 0 s
  w.Heard(1, At(100));
  EXPECT_FALSE(w.Overdue(At(108.9)).has_value());
  EXPECT_TRUE(w.Overdue(At(109.1)).has_value());
}

}  // namespace
}  // namespace osc
