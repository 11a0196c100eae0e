// The time left counts the work in record-seconds: a long record's tasks
// weigh more than a short one's (worked by hand for records of 10 s and 30 s:
// after the first record, 10 of 40 record-seconds are done).
#include <gtest/gtest.h>

#include "ui/study_runner.h"

namespace osc::ui {
namespace {

TEST(TimeLeft, WorkDoneCountsRecordSeconds) {
  const std::vector<double> seconds{10, 30};
  const struct {
    double tasks, work;
  } cases[] = {
      {0, 0}, {0.25, 5.0 / 40}, {0.5, 10.0 / 40}, {0.75, 25.0 / 40}, {1, 1},
  };
  for (const auto& c : cases) EXPECT_NEAR(WorkDone(c.tasks, seconds), c.work, 1e-15) << c.tasks;
  // Records of equal length, or lengths unknown: the tasks' share.
  EXPECT_NEAR(WorkDone(0.3, {20, 20, 20}), 0.3, 1e-15);
  EXPECT_EQ(WorkDone(0.3, {}), 0.3);
}

}  // namespace
}  // namespace osc::ui
