// The hunt & fill trace of one record, on runners whose collapse IM is known
// exactly: the IMs asked for, the bracket, censoring, resurrection, failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "collapse/trace.h"

namespace {

using osc::RecordTrace;
using osc::RunOutcome;
using osc::TraceEnd;
using osc::TraceRules;

// A runner that collapses where `collapses(im)` says, with ductility im / 0.1.
std::function<RunOutcome(double)> Runner(std::function<bool(double)> collapses) {
  return [collapses](double im) {
    RunOutcome o;
    o.collapsed = collapses(im);
    o.mu = im / 0.1;
    return o;
  };
}

std::vector<double> Ims(const RecordTrace& t) {
  std::vector<double> v;
  for (const auto& r : t.runs) v.push_back(r.im);
  return v;
}

TraceRules Rules(int runs = 12, double imMax = 10) {
  TraceRules r;
  r.runs = runs;
  r.imMax = imMax;
  return r;
}

TEST(Trace, HuntBisectAndFillByHand) {
  // Collapse from 0.62 g. Hunt: 0.1, 0.2 (+0.1), 0.35 (+0.15), 0.55 (+0.2),
  // 0.8 (+0.25, collapses). Bisection of (0.55, 0.8]: 0.675 c, 0.6125,
  // 0.64375 c, 0.628125 c, 0.6203125 c, 0.61640625; the bracket is then
  // 0.00390625 wide, within 1 % of 0.6203125. The twelfth run fills the
  // widest gap below, 0.35 .. 0.55, at 0.45.
  const RecordTrace t = TraceRecord(Rules(), Runner([](double im) { return im >= 0.62; }));
  const std::vector<double> want{0.1,    0.2,     0.35,     0.55,      0.8,        0.675,
                                 0.6125, 0.64375, 0.628125, 0.6203125, 0.61640625, 0.45};
  const std::vector<double> got = Ims(t);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << "run " << i + 1;
  EXPECT_EQ(t.end, TraceEnd::Collapsed);
  EXPECT_NEAR(t.imCollapse, 0.6203125, 1e-12);
  EXPECT_NEAR(t.imNonCollapse, 0.61640625, 1e-12);
  EXPECT_FALSE(t.resurrection);
}

TEST(Trace, BracketHoldsTheCollapseWithinTheTolerance) {
  struct Case {
    double collapseAt, tolerance;
    int runs;
  } cases[] = {
      // runs: enough for the hunt and the bisection to the tolerance
      {0.05, 0.01, 12},  // the first run collapses: bisection from 0
      {0.62, 0.01, 12}, {0.62, 0.1, 8}, {3.3, 0.01, 20}, {3.3, 0.001, 30}, {9.99, 0.05, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "collapse at " << c.collapseAt << ", tolerance "
                                    << c.tolerance << ", runs " << c.runs);
    TraceRules rules = Rules(c.runs);
    rules.tolerance = c.tolerance;
    const double at = c.collapseAt;
    const RecordTrace t = TraceRecord(rules, Runner([at](double im) { return im >= at; }));
    ASSERT_EQ(t.end, TraceEnd::Collapsed);
    EXPECT_LE(static_cast<int>(t.runs.size()), c.runs);
    EXPECT_LT(t.imNonCollapse, at);
    EXPECT_GE(t.imCollapse, at);
    EXPECT_LE(t.imCollapse - t.imNonCollapse, c.tolerance * t.imCollapse);
    // Every run below the bracket held, every one at or above it collapsed.
    for (const auto& r : t.runs) EXPECT_EQ(r.outcome.collapsed, r.im >= at) << r.im;
  }
}

TEST(Trace, NoCollapseUpToTheHighestIntensityIsCensored) {
  const auto never = Runner([](double) { return false; });
  // Twelve hunt runs end at 3.95 g (steps 0.1, 0.15, ..., 0.6).
  const RecordTrace used = TraceRecord(Rules(12, 10), never);
  EXPECT_EQ(used.end, TraceEnd::Censored);
  ASSERT_EQ(used.runs.size(), 12u);
  EXPECT_NEAR(used.imHighest, 3.95, 1e-12);
  // With runs to spare the hunt stops at --im-max, run once, exactly.
  const RecordTrace capped = TraceRecord(Rules(40, 2.0), never);
  EXPECT_EQ(capped.end, TraceEnd::Censored);
  EXPECT_EQ(capped.imHighest, 2.0);
  EXPECT_EQ(capped.runs.back().im, 2.0);
  for (const auto& r : capped.runs) EXPECT_LE(r.im, 2.0);
}

TEST(Trace, ResurrectionIsReportedAndTheCapacityKept) {
  // Collapses in [0.4, 0.5) and again from 0.62: the hunt passes 0.35 and
  // 0.55 without collapse, so the first collapse going up is the bracket at
  // 0.62; the fill run at 0.45 collapses below it.
  const RecordTrace t =
      TraceRecord(Rules(), Runner([](double im) { return im >= 0.62 || (im >= 0.4 && im < 0.5); }));
  EXPECT_EQ(t.end, TraceEnd::Collapsed);
  EXPECT_TRUE(t.resurrection);
  EXPECT_NEAR(t.imCollapse, 0.6203125, 1e-12);
  ASSERT_EQ(t.runs.size(), 12u);
  EXPECT_NEAR(t.runs.back().im, 0.45, 1e-12);
  EXPECT_TRUE(t.runs.back().resurrection);
  for (size_t i = 0; i + 1 < t.runs.size(); ++i) EXPECT_FALSE(t.runs[i].resurrection);
}

TEST(Trace, AFailedRunIsNeverACollapse) {
  const auto failingAbove = [](double limit) {
    return [limit](double im) {
      RunOutcome o;
      o.failed = im > limit;
      o.message = "arithmetic fault";
      o.collapsed = !o.failed && im >= 0.62;
      return o;
    };
  };
  // Fails in the hunt: the record has no capacity.
  const RecordTrace hunt = TraceRecord(Rules(), failingAbove(0.5));
  EXPECT_EQ(hunt.end, TraceEnd::Failed);
  EXPECT_EQ(hunt.runs.size(), 4u);
  EXPECT_NE(hunt.failure.find("run 4 failed: arithmetic fault"), std::string::npos);
  EXPECT_EQ(hunt.imCollapse, 0.0);
  // A fill run failing (only 0.45 fails here) leaves the bracket found.
  const RecordTrace fill = TraceRecord(Rules(), [](double im) {
    RunOutcome o;
    o.failed = im > 0.44 && im < 0.46;
    o.collapsed = !o.failed && im >= 0.62;
    return o;
  });
  EXPECT_EQ(fill.end, TraceEnd::Collapsed);
  EXPECT_NEAR(fill.imCollapse, 0.6203125, 1e-12);
  EXPECT_NE(fill.failure.find("run 12 failed"), std::string::npos);
}

// TraceState, as the lanes drive it: the IM asked for after each outcome is
// one of the IMs Ahead() named before it, whether the run collapsed or not,
// through the hunt, the bisection and the fill; and the trace is
// TraceRecord's.
TEST(Trace, RunsAheadIncludeTheNextRunAsked) {
  struct Case {
    const char* name;
    std::function<bool(double)> collapses;
    int runs;
  } cases[] = {
      {"collapse at 0.62", [](double im) { return im >= 0.62; }, 12},
      {"first run collapses", [](double im) { return im >= 0.05; }, 12},
      {"resurrection", [](double im) { return im >= 0.62 || (im >= 0.4 && im < 0.5); }, 16},
      {"never collapses", [](double) { return false; }, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = Runner(c.collapses);
    osc::TraceState s(Rules(c.runs, 2.0));
    while (const std::optional<double> im = s.Waiting()) {
      const std::vector<double> ahead = s.Ahead();
      s.Give(run(*im));
      if (s.Done()) break;
      EXPECT_NE(std::find(ahead.begin(), ahead.end(), *s.Waiting()), ahead.end())
          << "after IM " << *im;
    }
    const RecordTrace alone = TraceRecord(Rules(c.runs, 2.0), run);
    EXPECT_EQ(Ims(s.trace()), Ims(alone));
    EXPECT_EQ(s.trace().end, alone.end);
  }
}

}  // namespace
