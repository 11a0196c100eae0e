// The scheduler's rules, on jobs whose outcome and timing the test chooses:
// the lowest-numbered failure is the one reported for every thread count and
// hand-out order, in-order delivery, batches, cancelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/task_scheduler.h"
#include "model/error.h"

namespace osc {
namespace {

using namespace std::chrono_literals;

// Jobs 0..n-1 in the order given; the jobs in `failing` throw "job N" after
// `failDelay[N]` (a later-numbered failure may so finish first).
struct Scripted {
  std::size_t n = 40;
  std::set<std::size_t> failing;
  std::vector<std::chrono::milliseconds> delay = std::vector<std::chrono::milliseconds>(40, 0ms);
  std::vector<std::atomic<int>> ran = std::vector<std::atomic<int>>(40);

  SchedulerWork Work(std::size_t batchSize) {
    SchedulerWork w;
    w.batchSize = batchSize;
    w.joins = [](std::size_t last, std::size_t next) { return next == last + 1; };
    w.run = [this](unsigned, std::span<const std::size_t> batch, const std::function<bool()>&,
                   std::exception_ptr* errors) {
      for (std::size_t i = 0; i < batch.size(); ++i) {
        const std::size_t j = batch[i];
        std::this_thread::sleep_for(delay[j]);
        ++ran[j];
        if (failing.count(j))
          errors[i] = std::make_exception_ptr(std::runtime_error("job " + std::to_string(j)));
      }
    };
    return w;
  }
};

std::string ErrorOf(const JobRun& run) {
  try {
    RunJobs(run);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

TEST(TaskScheduler, TheLowestNumberedFailureWinsForEveryThreadCountAndOrder) {
  struct Case {
    const char* name;
    bool reversed;  // handed out from the last job to the first
    std::size_t batch;
  };
  const Case cases[] = {{"in order", false, 1},
                        {"reversed", true, 1},
                        {"in batches", false, 3},
                        {"reversed in batches", true, 4}};
  for (const Case& c : cases) {
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
      Scripted s;
      // Job 31 fails at once, job 9 only after a while: with several threads
      // job 31 fails first, and still job 9's error is the one reported.
      s.failing = {9, 31};
      s.delay[9] = 30ms;
      JobRun run;
      run.jobs.resize(s.n);
      std::iota(run.jobs.begin(), run.jobs.end(), std::size_t{0});
      if (c.reversed) std::reverse(run.jobs.begin(), run.jobs.end());
      run.threads = threads;
      run.work = s.Work(c.batch);
      EXPECT_EQ(ErrorOf(run), "job 9");
      // Every job numbered before the failure ran, once.
      for (std::size_t j = 0; j < 9; ++j) EXPECT_EQ(s.ran[j].load(), 1) << "job " << j;
      for (std::size_t j = 0; j < s.n; ++j) EXPECT_LE(s.ran[j].load(), 1) << "job " << j;
    }
  }
}

TEST(TaskScheduler, InOrderDeliveryFollowsTheJobListAndStopsBeforeAFailure) {
  for (unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    Scripted s;
    // Early jobs slow, so later ones finish first.
    for (std::size_t j = 0; j < 6; ++j) s.delay[j] = std::chrono::milliseconds(12 - 2 * j);
    s.failing = {25};
    JobRun run;
    run.jobs.resize(s.n);
    std::iota(run.jobs.begin(), run.jobs.end(), std::size_t{0});
    run.threads = threads;
    run.inOrder = true;
    run.work = s.Work(2);
    std::vector<std::size_t> told;
    run.onFinished = [&](std::size_t j, bool ok) {
      EXPECT_TRUE(ok);
      told.push_back(j);
    };
    EXPECT_EQ(ErrorOf(run), "job 25");
    std::vector<std::size_t> want(25);
    std::iota(want.begin(), want.end(), std::size_t{0});
    EXPECT_EQ(told, want);
  }
}

TEST(TaskScheduler, BatchesTakeOnlyJobsThatJoinUpToTheBatchSize) {
  std::mutex mu;
  std::vector<std::vector<std::size_t>> batches;
  JobRun run;
  // Two runs of consecutive jobs with a gap: 0..6, then 10..13.
  run.jobs = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13};
  run.threads = 1;
  run.work.batchSize = 3;
  run.work.joins = [](std::size_t last, std::size_t next) { return next == last + 1; };
  run.work.run = [&](unsigned worker, std::span<const std::size_t> b, const std::function<bool()>&,
                     std::exception_ptr*) {
    EXPECT_EQ(worker, 0u);
    std::lock_guard lock(mu);
    batches.emplace_back(b.begin(), b.end());
  };
  RunJobs(run);
  // One thread takes from the front of the queue: worked out by hand.
  const std::vector<std::vector<std::size_t>> want = {
      {0, 1, 2}, {3, 4, 5}, {6}, {10, 11, 12}, {13}};
  EXPECT_EQ(batches, want);
}

TEST(TaskScheduler, ACancelStopsRunningJobsAndKeepsTheFinishedPrefix) {
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::atomic<int> waiting{0}, sawStop{0};
    JobRun run;
    run.jobs.resize(20);
    std::iota(run.jobs.begin(), run.jobs.end(), std::size_t{0});
    run.threads = threads;
    run.inOrder = true;
    run.work.run = [&](unsigned, std::span<const std::size_t> b, const std::function<bool()>& stop,
                       std::exception_ptr*) {
      if (b.front() < 4) return;  // the first four finish at once
      // The others run until asked to stop (at most 10 s, a hang otherwise).
      ++waiting;
      for (int i = 0; i < 10000 && !stop(); ++i) std::this_thread::sleep_for(1ms);
      if (stop()) {
        ++sawStop;
        throw Error(Error::Kind::Cancelled, "stopped");
      }
    };
    std::vector<std::size_t> told;
    run.onFinished = [&](std::size_t j, bool) { told.push_back(j); };
    // The stop comes once a job is running that only a stop ends.
    run.shouldStop = [&] { return told.size() >= 4 && waiting.load() > 0; };
    try {
      RunJobs(run);
      ADD_FAILURE() << "no cancel";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::Cancelled) << e.what();
    }
    EXPECT_EQ(told, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_GE(sawStop.load(), 1);
  }
}

TEST(TaskScheduler, WithoutSkippingEverySubmittedJobRunsAndComesBack) {
  std::vector<std::atomic<int>> ran(12);
  SchedulerWork w;
  w.skipAfterFailure = false;
  w.run = [&](unsigned, std::span<const std::size_t> b, const std::function<bool()>& stop,
              std::exception_ptr* errors) {
    EXPECT_FALSE(stop());
    ++ran[b.front()];
    if (b.front() == 2) errors[0] = std::make_exception_ptr(std::runtime_error("two"));
  };
  TaskScheduler s(3, w);
  for (std::size_t j = 0; j < 12; ++j) s.Submit(j);
  std::set<std::size_t> back;
  while (s.InFlight() > 0) {
    if (const auto f = s.Next(1000ms)) {
      EXPECT_FALSE(f->skipped);
      EXPECT_EQ(static_cast<bool>(f->error), f->job == 2);
      back.insert(f->job);
    }
  }
  EXPECT_EQ(back.size(), 12u);
  for (const auto& r : ran) EXPECT_EQ(r.load(), 1);
}

}  // namespace
}  // namespace osc
