// A study in which some tasks fail reports the earliest of them (in task
// order: record, damping, period) whatever the thread count and whichever
// order the tasks are handed out in, in a whole run as in a shard's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "error_message.h"
#include "records.h"
#include "study/study.h"
#include "study/study_task.h"
#include "study/task_pool.h"
#include "study_of.h"
#include "temp_dir.h"

namespace osc {
namespace {

TEST(StudyFailure, TheEarliestFailedTaskIsReportedForEveryThreadCount) {
  osctest::TempDir dir;
  osctest::WriteRecord(dir.path(), "rec.txt", osctest::SineRecord(150, 0.02, 5.0, 1.3, 3.1));
  // Periods from long to short: with a large Resistance SF the term
  // exp(SF x Peak Resistance x z) overflows at the shorter periods only, so
  // the first failure is a task in the middle and many fail after it.
  Study s = StudyOf(dir, OscillatorKind::Nonlinear, "0.6,0.5,0.45,0.4,0.35,0.3,0.25,0.2,0.15,0.1");
  s.dampingsPct = {5, 2};
  s.params.ResistanceSF = 1000;

  // The expected error, from each task run alone (a study of one damping and
  // one period on one thread): the first that fails in task order.
  std::string want;
  std::size_t failing = 0, firstFailing = 0, task = 0;
  for (double d : s.dampingsPct) {
    for (double T : s.periods) {
      Study one = s;
      one.dampingsPct = {d};
      one.periods = {T};
      const std::string msg = osctest::ErrorMessageOf([&] { RunStudy(one); });
      if (msg != "no error") {
        if (failing++ == 0) {
          want = msg;
          firstFailing = task;
        }
      }
      ++task;
    }
  }
  // The case is what it says: a failure after some tasks that succeed, and
  // failures after it that could finish first.
  ASSERT_GT(firstFailing, 0u) << want;
  ASSERT_GE(failing, 4u);
  EXPECT_NE(want.find("period"), std::string::npos) << want;

  for (unsigned threads : {1u, 2u, 3u, 5u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    Study t = s;
    t.threads = threads;
    EXPECT_EQ(osctest::ErrorMessageOf([&] { RunStudy(t); }), want);

    // A shard's tasks go costliest first, and also from last to first.
    std::vector<RecordInfo> records;
    for (const auto& r : s.records) records.push_back(InspectRecord(r, s));
    std::vector<std::size_t> order = TasksCostliestFirst(s, records);
    EXPECT_EQ(osctest::ErrorMessageOf([&] { ComputeTasks(s, order, threads); }), want);
    std::sort(order.rbegin(), order.rend());
    EXPECT_EQ(osctest::ErrorMessageOf([&] { ComputeTasks(s, order, threads); }), want);
  }
}

}  // namespace
}  // namespace osc
