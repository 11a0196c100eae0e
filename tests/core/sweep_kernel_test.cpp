// The lockstep sweep kernel: every lane width and thread count writes the
// same bytes as the scalar oscillator, on records that drive the model
// through degradation, pinching, the post-peak limit and the zero-force
// limit on both sides; lanes that fail or stop early; the width setting.
#include "engine/sweep_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis.h"
#include "engine/period_run.h"
#include "model/error.h"
#include "test_support.h"

namespace {

using osctest::Pairs;
using osctest::Params;
using osctest::TempDir;

// Sets OSCILAB_SIMD_WIDTH for the scope of a test.
class ScopedWidth {
 public:
  explicit ScopedWidth(const char* w) { setenv("OSCILAB_SIMD_WIDTH", w, 1); }
  ~ScopedWidth() { unsetenv("OSCILAB_SIMD_WIDTH"); }
};

struct SweepFixture {
  const char* name;
  int mode;  // 3/4 nonlinear LO/HI RES, 5/6 linear LO/HI RES
  osc::ParamSet params;
  Pairs record;
};

std::vector<SweepFixture> Fixtures() {
  const Pairs strong = osctest::SineRecord(300, 0.02, 10, 0.8, 2.3);
  const Pairs cycling = osctest::SineRecord(200, 0.02, 8, 1.5, 3.45);
  const osc::ParamSet zeroForce =
      Params({{&osc::ParamSet::TimeStep, 0.002}, {&osc::ParamSet::InCycleAlpha, 0.3}});
  return {
      {"DegradingPinchingLoRes", 3, osctest::DegradingParams(0.05, 0.002), cycling},
      {"DegradingLinearHiRes", 6, osctest::DegradingParams(0.05, 0.004), cycling},
      {"PostPeakLineHiRes", 4, Params({{&osc::ParamSet::TimeStep, 0.004}}),
       osctest::SineRecord(150, 0.02, 6, 0.8, 2.3)},
      {"ZeroForcePositiveLoRes", 3, zeroForce, strong},
      {"ZeroForceNegativeLoRes", 3, zeroForce, osctest::Negated(strong)},
      {"ZeroForceLinearLoRes", 5, zeroForce, strong},
      {"IrregularIntervalsHiRes", 4, osctest::DegradingParams(0.05, 0.004),
       osctest::IrregularRecord(100, 25)},
  };
}

osc::RunOptions SweepOptions(int mode, const osctest::fs::path& dir, const osctest::fs::path& rec,
                             unsigned threads) {
  osc::RunOptions o;
  o.type = mode <= 4 ? osc::AnalysisType::Nonlinear : osc::AnalysisType::Linear;
  o.sweep = (mode == 3 || mode == 5) ? osc::SpectrumSweep::LoRes : osc::SpectrumSweep::HiRes;
  o.workDir = dir;
  o.record.userSupplied = true;
  o.record.userPath = rec.string();
  o.threads = threads;
  return o;
}

std::string AllFiles(const osctest::fs::path& dir) {
  std::string all;
  for (const char* f :
       {"dispspec.dat", "accspec.dat", "dyndisp.dat", "dynacc.dat", "dynloops.dat"}) {
    all += std::string("== ") + f + "\n" + osctest::ReadFile(dir / f);
  }
  return all;
}

TEST(SweepKernel, EveryWidthAndThreadCountWritesTheScalarBytes) {
  if (osc::SupportedKernelWidth() < 2) GTEST_SKIP() << "no vector kernel on this processor";
  for (const SweepFixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    const auto rec = osctest::WriteRecord(dir.path(), "fixture.txt", f.record);
    std::string scalar;
    {
      ScopedWidth w("1");
      osc::RunAnalysis(f.params, SweepOptions(f.mode, dir.path(), rec, 1));
      scalar = AllFiles(dir.path());
    }
    for (const char* width : {"2", "4", "8"}) {
      for (unsigned threads : {1u, 2u}) {
        ScopedWidth w(width);
        osc::RunAnalysis(f.params, SweepOptions(f.mode, dir.path(), rec, threads));
        EXPECT_TRUE(AllFiles(dir.path()) == scalar)
            << width << " lanes, " << threads << " threads: files differ";
      }
    }
  }
}

// Lanes carrying different strengths of one period, one of which overflows:
// the others keep the scalar numbers, the failing one is handed back; a
// stop threshold ends each lane where the scalar run ends.
TEST(SweepKernel, LanesAreIndependentAndStopWhereTheScalarRunStops) {
  const Pairs points = osctest::SineRecord(200, 0.02, 8, 1.5, 3.45);
  osc::RawRecord raw;
  for (const auto& [t, a] : points) raw.time.push_back(t), raw.acc.push_back(a);
  for (int width : {2, 4, 8}) {
    if (width > osc::SupportedKernelWidth()) continue;
    SCOPED_TRACE(width);
    std::vector<osc::ParamSet> ps;
    for (int l = 0; l < width; ++l) {
      osc::ParamSet p = osctest::DegradingParams(0.05, 0.002);
      p.PeakResistance *= 0.6 + 0.15 * l;
      p.Kappa = osc::ComputeKappa(p.PeakResistance);
      if (l == 1) p.ResistanceSF = 1e6;  // exp(RSF Fp z) overflows at once
      ps.push_back(p);
    }
    const osc::GroundRecord rec = osc::NormaliseRecord(raw, ps[0].PeakDisp);
    int stoppedEarly = 0, stepsHigher = 0;
    for (osc::PeakMode mode : {osc::PeakMode::Samples, osc::PeakMode::Steps})
      for (double stopAbove : {HUGE_VAL, 40.0}) {
        std::vector<osc::LaneOutcome> out(width);
        osc::IntegrateLanes(width, ps.data(), width, true, rec, {}, {}, out.data(), stopAbove,
                            mode);
        for (int l = 0; l < width; ++l) {
          SCOPED_TRACE(std::to_string(l) + (mode == osc::PeakMode::Steps ? " steps" : " samples"));
          const auto noPoll = [] {};
          if (l == 1) {
            EXPECT_FALSE(out[l].ok);
            EXPECT_THROW(osc::IntegratePeriod(ps[l], true, rec, nullptr, noPoll, [](size_t) {}),
                         osc::Error);
            continue;
          }
          auto poll = noPoll;
          const osc::PeriodPeaks want = osc::IntegratePeriod(
              ps[l], true, rec, nullptr, poll, [](size_t) {}, stopAbove, mode);
          ASSERT_TRUE(out[l].ok);
          EXPECT_EQ(out[l].peaks.disp, want.disp);
          EXPECT_EQ(out[l].peaks.acc, want.acc);
          EXPECT_EQ(out[l].peaks.complete, want.complete);
          stoppedEarly += !want.complete;
          if (mode == osc::PeakMode::Steps && stopAbove == HUGE_VAL) {
            // The samples are among the substeps: never a lower peak.
            const osc::PeriodPeaks atSamples =
                osc::IntegratePeriod(ps[l], true, rec, nullptr, poll, [](size_t) {});
            EXPECT_GE(want.disp, atSamples.disp);
            EXPECT_GE(want.acc, atSamples.acc);
            stepsHigher += want.disp > atSamples.disp;
          }
        }
      }
    EXPECT_GT(stoppedEarly, 0) << "the threshold must stop some lanes";
    EXPECT_GT(stepsHigher, 0) << "some peak must fall between the samples";
  }
}

// Runs fed one after another into the lanes, each starting in whichever
// lane frees first, at its own point of the record while the others go on:
// every run's peaks are IntegratePeriod's, runs that stop early free their
// lane for the next, a run handed out from Done starts too, and runs that
// fail or do not fit the stream are reported not ok.
TEST(SweepKernel, StreamedRunsAreTheirOwnScalarRuns) {
  const Pairs points = osctest::SineRecord(200, 0.02, 8, 1.5, 3.45);
  osc::RawRecord raw;
  for (const auto& [t, a] : points) raw.time.push_back(t), raw.acc.push_back(a);
  const osc::GroundRecord times = osc::NormaliseRecord(raw, 1.0);

  struct Run {
    osc::ParamSet params;
    double stopAboveMm;
    bool fits = true;  // false: fails in the lanes, reported not ok
    osc::GroundRecord record;
    osc::LaneOutcome out;
    bool done = false;
  };
  std::vector<Run> runs;
  for (int k = 0; k < 13; ++k) {
    osc::ParamSet p = osctest::DegradingParams(0.05, 0.002);
    p.PeakResistance *= 0.5 + 0.1 * k;
    p.PeakDisp *= 0.5 + 0.1 * k;
    p.Kappa = osc::ComputeKappa(p.PeakResistance);
    const double stops[] = {HUGE_VAL, 40.0, 15.0, 5.0};
    Run r{p, stops[k % 4], true, {}, {}, false};
    if (k == 3) {
      r.params.ResistanceSF = 1e6;  // overflows at once
      r.fits = false;
    }
    if (k == 6) {
      r.params.TimeStep = 0.004;  // another substep than the stream's
      r.fits = false;
    }
    r.record = osc::NormaliseRecord(raw, r.params.PeakDisp);
    runs.push_back(std::move(r));
  }

  class Feeder : public osc::LaneFeeder {
   public:
    explicit Feeder(std::vector<Run>& runs) : runs_(runs) {}
    bool Next(osc::LaneJob& job) override {
      // The last run is handed out only once the first has ended.
      const std::size_t limit = runs_[0].done ? runs_.size() : runs_.size() - 1;
      if (next_ >= limit) return false;
      job.params = runs_[next_].params;
      job.record = &runs_[next_].record;
      job.stopAboveMm = runs_[next_].stopAboveMm;
      job.id = static_cast<long>(next_++);
      return true;
    }
    void Done(long id, const osc::LaneOutcome& out) override {
      runs_[static_cast<std::size_t>(id)].out = out;
      runs_[static_cast<std::size_t>(id)].done = true;
    }

   private:
    std::vector<Run>& runs_;
    std::size_t next_ = 0;
  };

  for (osc::PeakMode mode : {osc::PeakMode::Samples, osc::PeakMode::Steps})
    for (int width : {2, 4, 8}) {
      if (width > osc::SupportedKernelWidth()) continue;
      SCOPED_TRACE(std::to_string(width) + (mode == osc::PeakMode::Steps ? " steps" : " samples"));
      for (Run& r : runs) r.done = false;
      Feeder feeder(runs);
      osc::StreamLanes(width, true, 0.002, times, feeder, {}, mode);
      int stoppedEarly = 0;
      for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(k);
        const Run& r = runs[k];
        ASSERT_TRUE(r.done);
        if (!r.fits) {
          EXPECT_FALSE(r.out.ok);
          continue;
        }
        auto poll = [] {};
        const osc::PeriodPeaks want = osc::IntegratePeriod(
            r.params, true, r.record, nullptr, poll, [](size_t) {}, r.stopAboveMm, mode);
        ASSERT_TRUE(r.out.ok);
        EXPECT_EQ(r.out.peaks.disp, want.disp);
        EXPECT_EQ(r.out.peaks.acc, want.acc);
        EXPECT_EQ(r.out.peaks.complete, want.complete);
        stoppedEarly += !want.complete;
      }
      EXPECT_GE(stoppedEarly, 3) << "the limits must stop runs at different points";
    }
}

// Runs over records of their own (other lengths, spacings, an irregular one)
// and time steps of their own share the lanes: each run's peaks, last result
// line and the point it stopped at are IntegratePeriod's.
TEST(SweepKernel, StreamedRunsOverRecordsOfTheirOwn) {
  struct Run {
    osc::ParamSet params;
    double stopAboveMm;
    osc::GroundRecord record;
    osc::LaneOutcome out;
    bool done = false;
  };
  const Pairs records[] = {
      osctest::SineRecord(200, 0.02, 8, 1.5, 3.45),
      osctest::SineRecord(90, 0.01, 6, 2.5, 4.1),
      osctest::IrregularRecord(150, 5.0),
      osctest::PulseRecord(0.3, 1.5, 0.005, 9),
  };
  std::vector<Run> runs;
  for (int k = 0; k < 12; ++k) {
    osc::ParamSet p = osctest::DegradingParams(0.05, k % 3 == 2 ? 0.004 : 0.002);
    p.PeakResistance *= 0.5 + 0.1 * k;
    p.PeakDisp *= 0.5 + 0.1 * k;
    p.Kappa = osc::ComputeKappa(p.PeakResistance);
    const double stops[] = {HUGE_VAL, 40.0, 15.0, HUGE_VAL, 5.0};
    osc::RawRecord raw = osctest::RawRecordOf(records[k % 4]);
    runs.push_back({p, stops[k % 5], osc::NormaliseRecord(raw, p.PeakDisp), {}, false});
  }

  class Feeder : public osc::LaneFeeder {
   public:
    explicit Feeder(std::vector<Run>& runs) : runs_(runs) {}
    bool Next(osc::LaneJob& job) override {
      if (next_ >= runs_.size()) return false;
      job.params = runs_[next_].params;
      job.record = &runs_[next_].record;
      job.stopAboveMm = runs_[next_].stopAboveMm;
      job.id = static_cast<long>(next_++);
      return true;
    }
    void Done(long id, const osc::LaneOutcome& out) override {
      runs_[static_cast<std::size_t>(id)].out = out;
      runs_[static_cast<std::size_t>(id)].done = true;
    }

   private:
    std::vector<Run>& runs_;
    std::size_t next_ = 0;
  };

  for (int width : {2, 4, 8}) {
    if (width > osc::SupportedKernelWidth()) continue;
    SCOPED_TRACE(width);
    for (Run& r : runs) r.done = false;
    Feeder feeder(runs);
    osc::StreamLanes(width, true, feeder, {});
    int stoppedEarly = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
      SCOPED_TRACE(k);
      const Run& r = runs[k];
      ASSERT_TRUE(r.done);
      auto poll = [] {};
      double lastMm = 0;
      std::size_t lastPoint = 0;
      const osc::PeriodPeaks want = osc::IntegratePeriod(
          r.params, true, r.record, nullptr, poll,
          [&](std::size_t i, const osc::IntervalLine& line) {
            lastMm = line.dispMm;
            lastPoint = i;
          },
          r.stopAboveMm);
      ASSERT_TRUE(r.out.ok);
      EXPECT_EQ(r.out.peaks.disp, want.disp);
      EXPECT_EQ(r.out.peaks.acc, want.acc);
      EXPECT_EQ(r.out.peaks.complete, want.complete);
      EXPECT_EQ(r.out.lastDispMm, lastMm);
      EXPECT_EQ(r.out.lastPoint, lastPoint);
      stoppedEarly += !want.complete;
    }
    EXPECT_GE(stoppedEarly, 3) << "the limits must stop runs at different points";
  }
}

// A ground acceleration that changes sign at every point (25 s at 0.001 s)
// and lanes of yield displacements from 1e-9 m to 1 m: the tiny ones count a
// cycle every two points and stop past 10 000 cycles (about 20 s in), the
// large ones stay elastic. Whether fed side by side or streamed, every lane
// is its scalar run: the same peaks, or not ok where the scalar run fails.
TEST(SweepKernel, LanesBeyondTheCycleLimitFailAloneWhileTheOthersGoOn) {
  osc::RawRecord raw;
  for (int k = 0; k < 25000; ++k) {
    raw.time.push_back(k * 0.001);
    raw.acc.push_back(k % 2 ? 5.0 : -5.0);
  }
  const double yields[] = {0.05, 1e-9, 1.0, 3e-9, 1e-6, 1e-9, 0.2, 1e-5};
  std::vector<osc::ParamSet> ps;
  for (double y : yields) {
    osc::ParamSet p = osctest::DegradingParams(0.05, 0.001);
    p.YieldDisp = y;
    osc::DeriveParams(p, osc::AnalysisType::Nonlinear);
    ps.push_back(p);
  }
  const osc::GroundRecord rec = osc::NormaliseRecord(raw, ps[0].PeakDisp);
  // The scalar runs: peaks, or nothing where the run fails.
  std::vector<std::optional<osc::PeriodPeaks>> want;
  int failing = 0;
  for (const osc::ParamSet& p : ps) {
    try {
      auto poll = [] {};
      want.push_back(osc::IntegratePeriod(p, true, rec, nullptr, poll, [](size_t) {}));
    } catch (const osc::Error& e) {
      EXPECT_NE(std::string(e.what()).find("more than 10000"), std::string::npos) << e.what();
      want.push_back(std::nullopt);
      ++failing;
    }
  }
  ASSERT_GE(failing, 2) << "the tiny yields must pass the cycle limit";
  ASSERT_LE(failing, 5) << "the large yields must not";
  const auto check = [&](std::size_t k, const osc::LaneOutcome& out) {
    SCOPED_TRACE(k);
    if (!want[k]) {
      EXPECT_FALSE(out.ok);
      return;
    }
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.peaks.disp, want[k]->disp);
    EXPECT_EQ(out.peaks.acc, want[k]->acc);
  };

  class Feeder : public osc::LaneFeeder {
   public:
    Feeder(const std::vector<osc::ParamSet>& ps, const osc::GroundRecord& rec)
        : ps_(ps), rec_(rec) {}
    bool Next(osc::LaneJob& job) override {
      if (next_ >= ps_.size()) return false;
      job.params = ps_[next_];
      job.record = &rec_;
      job.id = static_cast<long>(next_++);
      return true;
    }
    void Done(long id, const osc::LaneOutcome& out) override {
      outs[static_cast<std::size_t>(id)] = out;
    }
    std::vector<osc::LaneOutcome> outs = std::vector<osc::LaneOutcome>(8);

   private:
    const std::vector<osc::ParamSet>& ps_;
    const osc::GroundRecord& rec_;
    std::size_t next_ = 0;
  };

  for (int width : {2, 4, 8}) {
    if (width > osc::SupportedKernelWidth()) continue;
    SCOPED_TRACE(width);
    for (std::size_t first = 0; first < ps.size(); first += width) {
      std::vector<osc::LaneOutcome> out(width);
      osc::IntegrateLanes(width, ps.data() + first, width, true, rec, {}, {}, out.data());
      for (int l = 0; l < width; ++l) check(first + l, out[l]);
    }
    Feeder feeder(ps, rec);
    osc::StreamLanes(width, true, 0.001, rec, feeder, {});
    for (std::size_t k = 0; k < ps.size(); ++k) check(k, feeder.outs[k]);
  }
}

// Unforced, the oscillator's kernel takes 4 lanes (fewer when the processor
// has fewer) and the elastic recursion the widest; OSCILAB_SIMD_WIDTH forces
// both, capped at what the processor supports.
TEST(SweepKernel, WidthSetting) {
  const int supported = osc::SupportedKernelWidth();
  EXPECT_EQ(osc::SweepKernelWidth(), std::min(supported, 4));
  EXPECT_EQ(osc::ElasticKernelWidth(), supported);
  {
    ScopedWidth w("1");
    EXPECT_EQ(osc::SweepKernelWidth(), 1);
    EXPECT_EQ(osc::ElasticKernelWidth(), 1);
  }
  {
    ScopedWidth w("8");
    EXPECT_EQ(osc::SweepKernelWidth(), supported);
    EXPECT_EQ(osc::ElasticKernelWidth(), supported);
  }
  for (const char* bad : {"3", "16", "four", " 4"}) {
    ScopedWidth w(bad);
    for (int (*width)() : {&osc::SweepKernelWidth, &osc::ElasticKernelWidth}) {
      try {
        width();
        ADD_FAILURE() << bad << " accepted";
      } catch (const osc::Error& e) {
        EXPECT_NE(std::string(e.what()).find("OSCILAB_SIMD_WIDTH"), std::string::npos) << e.what();
      }
    }
  }
}

// The narrowest of 2, 4 and 8 lanes that holds n runs, never wider than the
// width allowed (then the allowed width itself, 1 included).
TEST(SweepKernel, KernelWidthForIsTheNarrowestVectorThatHoldsTheRuns) {
  struct Case {
    int n, width, expected;
  };
  const Case cases[] = {{1, 8, 2}, {2, 8, 2}, {3, 8, 4}, {4, 8, 4}, {5, 8, 8}, {8, 8, 8},
                        {3, 4, 4}, {5, 4, 4}, {1, 2, 2}, {2, 2, 2}, {7, 2, 2}, {1, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(osc::KernelWidthFor(c.n, c.width), c.expected) << c.n << " runs in " << c.width;
  }
}

}  // namespace
