// Study tasks: the cost order, the split into parts, and the bytes that carry
// rows between ranks and into part files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "model/error.h"
#include "study/study_part.h"
#include "study/study_task.h"
#include "study/task_codec.h"

namespace osc {
namespace {

RecordInfo Info(std::size_t points, double dt) {
  RecordInfo r;
  r.points = points;
  r.dtS = dt;
  return r;
}

Study ThreeRecords(OscillatorKind kind) {
  Study s;
  s.kind = kind;
  s.records = {{"a", true, 1}, {"b", true, 1}, {"c", true, 1}};
  s.dampingsPct = {2, 5};
  s.periods = {0.05, 0.1, 0.5, 1, 2};
  return s;
}

TEST(StudyTasks, IndicesFollowTheRowOrder) {
  const Study s = ThreeRecords(OscillatorKind::Elastic);
  ASSERT_EQ(StudyTaskCount(s), 30u);
  // k = (record x 2 + damping) x 5 + period
  const StudyTask t = StudyTaskAt(s, 2 * 10 + 1 * 5 + 3);
  EXPECT_EQ(t.record, 2u);
  EXPECT_EQ(t.damping, 1u);
  EXPECT_EQ(t.period, 3u);
}

TEST(StudyTasks, CostsRankLongerRecordsShortElasticPeriodsAndDuctilityHigher) {
  const std::vector<RecordInfo> recs = {Info(1000, 0.02), Info(3000, 0.02), Info(2000, 0.01)};
  Study e = ThreeRecords(OscillatorKind::Elastic);
  // Elastic, record 0: 0.05 s needs T/20 = 0.0025 s steps (8 per interval), 2 s one.
  EXPECT_DOUBLE_EQ(StudyTaskCost(e, recs, 0), 999.0 * 8);
  EXPECT_DOUBLE_EQ(StudyTaskCost(e, recs, 4), 999.0);
  Study n = ThreeRecords(OscillatorKind::Nonlinear);
  n.params.TimeStep = 0.001;
  // Nonlinear: substeps of 0.001 s, the same for every period of a record.
  EXPECT_DOUBLE_EQ(StudyTaskCost(n, recs, 0), 999.0 * 20);
  EXPECT_DOUBLE_EQ(StudyTaskCost(n, recs, 10), 2999.0 * 20);
  EXPECT_DOUBLE_EQ(StudyTaskCost(n, recs, 20), 1999.0 * 10);
  Study m = n;
  m.ductilityTargets = {2, 4};
  EXPECT_GT(StudyTaskCost(m, recs, 0), 20 * StudyTaskCost(n, recs, 0));
  // Costliest first: record 1's ten tasks, then record 2's, then record 0's.
  const std::vector<std::size_t> order = TasksCostliestFirst(n, recs);
  ASSERT_EQ(order.size(), 30u);
  EXPECT_EQ(order[0], 10u);
  EXPECT_EQ(order[9], 19u);
  EXPECT_EQ(order[10], 20u);
  EXPECT_EQ(order[29], 9u);
}

// The group size against loads worked out by hand: the groups of each run
// of periods (one record and damping) go largest first to the least loaded
// worker; the size is the largest of the full size and its halves (down to
// min(lanes, 4)) that leaves the busiest worker the fewest periods.
TEST(StudyTasks, GroupSizeKeepsEveryWorkerBusy) {
  struct Case {
    OscillatorKind kind;
    bool ductility;
    std::size_t records, dampings, periods;
    int lanes;
    std::size_t workers, blocks;
    std::size_t expected;
    const char* why;
  };
  const auto FS = OscillatorKind::Nonlinear;
  const auto EL = OscillatorKind::Elastic;
  const Case cases[] = {
      {FS, false, 4, 1, 20, 8, 1, 0, 8, "one worker: the lanes"},
      {FS, false, 4, 1, 20, 1, 2, 0, 1, "one lane: one period"},
      {FS, false, 4, 1, 20, 8, 2, 0, 8,
       "8 groups of 8 and 4 of 4 split 40/40; groups of 4 give no less"},
      {FS, false, 1, 1, 20, 8, 4, 0, 8, "8, 8, 4 and five 4s both leave 8 to the busiest"},
      {FS, false, 1, 1, 12, 8, 3, 0, 4, "8 + 4 leaves a thread idle; 4, 4, 4: one each"},
      {FS, false, 4, 1, 12, 8, 3, 1, 4, "one record at a time: as above"},
      {FS, false, 4, 1, 12, 8, 3, 0, 8,
       "four records at once: 4 x (8 + 4) split 16/16/16, as do twelve 4s"},
      {EL, false, 1, 1, 100, 8, 2, 0, 16,
       "32: 64/36; 16: six 16s 48/48 then 4, busiest 52; 8 and 4 no better"},
      {FS, true, 1, 1, 20, 8, 4, 0, 8, "16 + 4: 16; 8, 8, 4: 8; five 4s: 8"},
      {FS, true, 1, 1, 6, 2, 3, 0, 2, "two lanes: 4 + 2 gives 4; 2, 2, 2 gives 2"},
      {FS, false, 1, 1, 6, 2, 3, 0, 2, "two lanes, fixed strength: never below the lanes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Study s;
    s.kind = c.kind;
    s.records.assign(c.records, {"a", true, 1});
    s.dampingsPct.assign(c.dampings, 5.0);
    s.periods.assign(c.periods, 1.0);
    if (c.ductility) s.ductilityTargets = {2};
    EXPECT_EQ(StudyTaskGroupSize(s, c.lanes, c.workers, c.blocks), c.expected);
  }
}

TEST(StudyTasks, PartsCoverEveryTaskOnceWithBalancedWork) {
  const std::vector<RecordInfo> recs = {Info(1000, 0.02), Info(3000, 0.02), Info(2000, 0.01)};
  for (OscillatorKind kind : {OscillatorKind::Elastic, OscillatorKind::Nonlinear}) {
    const Study s = ThreeRecords(kind);
    double biggest = 0;
    for (std::size_t k = 0; k < StudyTaskCount(s); ++k)
      biggest = std::max(biggest, StudyTaskCost(s, recs, k));
    for (std::size_t n : {1u, 2u, 3u, 7u, 30u, 45u}) {
      SCOPED_TRACE(n);
      std::multiset<std::size_t> seen;
      double lo = 1e300, hi = 0;
      for (std::size_t i = 1; i <= n; ++i) {
        double load = 0;
        for (std::size_t k : ShardTasks(s, recs, {i, n})) {
          seen.insert(k);
          load += StudyTaskCost(s, recs, k);
        }
        lo = std::min(lo, load);
        hi = std::max(hi, load);
      }
      ASSERT_EQ(seen.size(), StudyTaskCount(s));
      for (std::size_t k = 0; k < StudyTaskCount(s); ++k) EXPECT_EQ(seen.count(k), 1u) << k;
      // Greedy to the least loaded part: no part exceeds another by more
      // than one task.
      EXPECT_LE(hi - lo, biggest);
    }
  }
}

TEST(TaskCodec, RowsComeBackBitForBit) {
  TaskRows rows;
  SpectrumRow s;
  s.record = 7;
  s.damping = 1;
  s.period = 99;
  s.sdMm = -0.0;
  s.svMmS = std::numeric_limits<double>::denorm_min();
  s.saG = std::numeric_limits<double>::infinity();
  s.psvMmS = 0.1 + 0.2;
  s.psaG = std::nan("");
  s.ductility = 1e300;
  rows.spectrum.push_back(s);
  DuctilityRow d;
  d.record = 2;
  d.target = 3;
  d.eta = 0.123456789012345678;
  d.trials = 41;
  d.converged = false;
  d.status = "bracket not found, \"eta\" at 1e4\nsecond line";
  rows.ductility = {d, DuctilityRow{}};
  const std::string bytes = EncodeTaskRows(rows);
  const TaskRows back = DecodeTaskRows(bytes, "test");
  ASSERT_EQ(back.spectrum.size(), 1u);
  ASSERT_EQ(back.ductility.size(), 2u);
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  const SpectrumRow& b = back.spectrum[0];
  EXPECT_EQ(b.record, 7u);
  EXPECT_EQ(b.period, 99u);
  for (auto [x, y] : {std::pair{s.sdMm, b.sdMm},
                      {s.svMmS, b.svMmS},
                      {s.saG, b.saG},
                      {s.psvMmS, b.psvMmS},
                      {s.psaG, b.psaG},
                      {s.ductility, b.ductility}})
    EXPECT_TRUE(same(x, y)) << x << " " << y;
  EXPECT_TRUE(same(back.ductility[0].eta, d.eta));
  EXPECT_EQ(back.ductility[0].status, d.status);
  EXPECT_EQ(back.ductility[0].trials, 41);
  EXPECT_EQ(back.ductility[0].target, 3u);
  // Hex and back.
  EXPECT_EQ(FromHex(ToHex(bytes), "test"), bytes);
  // Cut anywhere, the bytes are refused, never read as fewer rows.
  for (std::size_t n : {std::size_t{0}, std::size_t{5}, bytes.size() / 2, bytes.size() - 1}) {
    EXPECT_THROW(DecodeTaskRows(bytes.substr(0, n), "test"), Error) << n;
  }
  EXPECT_THROW(FromHex("0g", "test"), Error);
}

// The result files list rows record by record, then damping, (target,) period
// (the nested order below); each accessor must find the row laid out for
// its indices at that place.
TEST(StudyRows, AccessorsFindTheRowOfTheirIndicesInFileOrder) {
  Study s;
  s.records = {{"a", false, 1}, {"b", false, 1}};
  s.dampingsPct = {2, 5, 10};
  s.periods = {0.1, 0.2, 0.5, 1.0};
  StudyResult spectra;
  LayOutStudyRows(s, spectra);
  ASSERT_EQ(spectra.spectrum.size(), 2u * 3 * 4);
  std::size_t i = 0;
  for (std::size_t r = 0; r < 2; ++r)
    for (std::size_t d = 0; d < 3; ++d)
      for (std::size_t p = 0; p < 4; ++p, ++i) {
        const SpectrumRow& row = spectra.SpectrumAt(r, d, p);
        EXPECT_EQ(&row, &spectra.spectrum[i]);
        EXPECT_EQ(row.record, r);
        EXPECT_EQ(row.damping, d);
        EXPECT_EQ(row.period, p);
      }

  s.kind = OscillatorKind::Nonlinear;
  s.ductilityTargets = {2, 4};
  StudyResult ductility;
  LayOutStudyRows(s, ductility);
  ASSERT_EQ(ductility.ductility.size(), 2u * 3 * 2 * 4);
  i = 0;
  for (std::size_t r = 0; r < 2; ++r)
    for (std::size_t d = 0; d < 3; ++d)
      for (std::size_t t = 0; t < 2; ++t)
        for (std::size_t p = 0; p < 4; ++p, ++i) {
          const DuctilityRow& row = ductility.DuctilityAt(r, d, t, p);
          EXPECT_EQ(&row, &ductility.ductility[i]);
          EXPECT_EQ(row.record, r);
          EXPECT_EQ(row.damping, d);
          EXPECT_EQ(row.target, t);
          EXPECT_EQ(row.period, p);
        }
}

}  // namespace
}  // namespace osc
