// Spectra computed in the lanes of the sweep kernel: every width gives the
// numbers of the one-period runs bit for bit, on records that drive the model
// through degradation, pinching, the post-peak limit and the zero-force limit
// on both sides, linear and nonlinear, with peaks at the samples or at every
// substep.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/sweep_kernel.h"
#include "spectra/elastic_spectrum.h"
#include "spectra/inelastic_spectrum.h"
#include "test_support.h"

namespace osc {
namespace {

using osctest::Pairs;

struct LaneFixture {
  const char* name;
  bool nonlinear;
  ParamSet params;
  Pairs record;
};

std::vector<LaneFixture> Fixtures() {
  const Pairs strong = osctest::SineRecord(300, 0.02, 10, 0.8, 2.3);
  const Pairs cycling = osctest::SineRecord(200, 0.02, 8, 1.5, 3.45);
  const ParamSet zeroForce =
      osctest::Params({{&ParamSet::TimeStep, 0.002}, {&ParamSet::InCycleAlpha, 0.3}});
  return {
      {"DegradingPinching", true, osctest::DegradingParams(0.05, 0.002), cycling},
      {"DegradingLinear", false, osctest::DegradingParams(0.05, 0.004), cycling},
      {"PostPeakLine", true, osctest::Params({{&ParamSet::TimeStep, 0.004}}),
       osctest::SineRecord(150, 0.02, 6, 0.8, 2.3)},
      {"ZeroForcePositive", true, zeroForce, strong},
      {"ZeroForceNegative", true, zeroForce, osctest::Negated(strong)},
      {"IrregularIntervals", true, osctest::DegradingParams(0.05, 0.004),
       osctest::IrregularRecord(100, 25)},
  };
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The widths this machine runs, besides 1.
std::vector<int> Widths() {
  std::vector<int> w;
  for (int x : {2, 4, 8})
    if (x <= SupportedKernelWidth()) w.push_back(x);
  return w;
}

TEST(SpectraLanes, FixedStrengthPeriodsInEveryWidthAreTheOnePeriodNumbers) {
  // 11 periods: no width divides them, so the last group is partly empty.
  const std::vector<double> periods = {0.05, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7, 1, 1.5, 2, 3};
  for (const LaneFixture& f : Fixtures())
    for (PeakMode mode : {PeakMode::Samples, PeakMode::Steps}) {
      const RawRecord raw = osctest::RawRecordOf(f.record);
      InelasticCase c = MakeInelasticCase(f.params, f.nonlinear, 5, raw);
      c.peaks = mode;
      const GroundRecord rec = NormaliseRecord(raw, c.base.PeakDisp);
      for (int w : Widths()) {
        const std::vector<FixedStrengthOutcome> lanes =
            FixedStrengthResponses(c, rec, periods.data(), periods.size(), w, {});
        ASSERT_EQ(lanes.size(), periods.size());
        for (std::size_t j = 0; j < periods.size(); ++j) {
          SCOPED_TRACE(std::string(f.name) + (mode == PeakMode::Steps ? " steps" : " samples") +
                       " width " + std::to_string(w) + " period " + std::to_string(periods[j]));
          ASSERT_FALSE(lanes[j].error);
          const FixedStrengthPeaks one = FixedStrengthResponse(c, rec, periods[j], {});
          EXPECT_TRUE(SameBits(lanes[j].peaks.sdMm, one.sdMm))
              << lanes[j].peaks.sdMm << " " << one.sdMm;
          EXPECT_TRUE(SameBits(lanes[j].peaks.saG, one.saG));
          EXPECT_TRUE(SameBits(lanes[j].peaks.ductility, one.ductility));
        }
      }
    }
}

TEST(SpectraLanes, AFailingPeriodKeepsItsOwnErrorAndTheOthersTheirNumbers) {
  // A record far beyond what the oscillator survives: the short periods
  // ride it, the long ones fault.
  const RawRecord raw = osctest::RawRecordOf(osctest::SineRecord(200, 0.02, 2e5, 0.8, 2.3));
  const InelasticCase c = MakeInelasticCase(osctest::DegradingParams(0.05, 0.004), true, 5, raw);
  const GroundRecord rec = NormaliseRecord(raw, c.base.PeakDisp);
  const std::vector<double> periods = {0.05, 0.5, 1, 2, 3, 4, 5, 6};
  std::vector<std::string> expected;
  for (double T : periods) {
    try {
      expected.push_back(std::to_string(FixedStrengthResponse(c, rec, T, {}).sdMm));
    } catch (const Error& e) {
      expected.push_back(e.what());
    }
  }
  int failed = 0;
  for (const std::string& e : expected) failed += e.find(':') != std::string::npos;
  ASSERT_GT(failed, 0) << "the fixture must make some periods fail";
  ASSERT_LT(failed, static_cast<int>(periods.size())) << "and let others finish";
  for (int w : Widths()) {
    const auto lanes = FixedStrengthResponses(c, rec, periods.data(), periods.size(), w, {});
    for (std::size_t j = 0; j < periods.size(); ++j) {
      std::string got;
      if (lanes[j].error) {
        try {
          std::rethrow_exception(lanes[j].error);
        } catch (const Error& e) {
          got = e.what();
        }
      } else {
        got = std::to_string(lanes[j].peaks.sdMm);
      }
      EXPECT_EQ(got, expected[j]) << "width " << w << " period " << periods[j];
    }
  }
}

// The constant-ductility search with its trials in lanes, one period alone or
// several periods sharing the lanes, asks the same trials and finds the same
// rows as the one-lane search: strengths, demands, trial counts and
// messages, on targets reached downward, upward (1.1 is below the elastic
// demand of the strongly driven fixtures) and through failing runs.
TEST(SpectraLanes, ConstantDuctilityRowsAreTheOneLaneRowsInEveryWidth) {
  std::vector<LaneFixture> fixtures = Fixtures();
  fixtures.push_back({"Failing", true, osctest::DegradingParams(0.05, 0.004),
                      osctest::SineRecord(200, 0.02, 2e5, 0.8, 2.3)});
  const std::vector<double> targets = {1.1, 2, 4, 6};
  // Five periods: more searches than lanes of 2 and 4, fewer than 8.
  const std::vector<double> periods = {0.1, 0.3, 0.5, 1.5, 3.0};
  int upward = 0, failed = 0, rows = 0;
  const auto expectSameRows = [&](const std::vector<DuctilityResult>& got,
                                  const std::vector<DuctilityResult>& one) {
    ASSERT_EQ(got.size(), one.size());
    for (std::size_t k = 0; k < one.size(); ++k) {
      SCOPED_TRACE("target " + std::to_string(targets[k]));
      EXPECT_TRUE(SameBits(got[k].eta, one[k].eta)) << got[k].eta << " " << one[k].eta;
      EXPECT_TRUE(SameBits(got[k].umMm, one[k].umMm));
      EXPECT_TRUE(SameBits(got[k].mu, one[k].mu));
      EXPECT_TRUE(SameBits(got[k].saG, one[k].saG));
      EXPECT_EQ(got[k].trials, one[k].trials);
      EXPECT_EQ(got[k].converged, one[k].converged);
      EXPECT_EQ(got[k].nonmonotonic, one[k].nonmonotonic);
      EXPECT_EQ(got[k].status, one[k].status);
      ++rows;
    }
  };
  for (const LaneFixture& f : fixtures)
    for (PeakMode mode : {PeakMode::Samples, PeakMode::Steps}) {
      const RawRecord raw = osctest::RawRecordOf(f.record);
      InelasticCase c = MakeInelasticCase(f.params, f.nonlinear, 5, raw);
      c.peaks = mode;
      std::vector<double> sdM;
      std::vector<std::vector<DuctilityResult>> one;
      for (double T : periods) {
        sdM.push_back(ElasticResponse(raw, 1.0, T, 0.05).sdMm / 1000);
        one.push_back(ConstantDuctility(c, T, sdM.back(), targets, DuctilityRules{}, {}, 1));
        for (const DuctilityResult& r : one.back()) {
          failed += r.status.find("failed") != std::string::npos;
          upward += r.eta > sdM.back() * c.base.Stiffness / c.base.PeakResistance;
        }
      }
      for (int w : Widths()) {
        const auto together = ConstantDuctilities(c, periods.data(), sdM.data(), periods.size(),
                                                  targets, DuctilityRules{}, {}, w);
        ASSERT_EQ(together.size(), periods.size());
        for (std::size_t j = 0; j < periods.size(); ++j) {
          SCOPED_TRACE(std::string(f.name) + (mode == PeakMode::Steps ? " steps" : " samples") +
                       " width " + std::to_string(w) + " period " + std::to_string(periods[j]));
          expectSameRows(together[j], one[j]);
          if (j % 2 == 0) {
            expectSameRows(
                ConstantDuctility(c, periods[j], sdM[j], targets, DuctilityRules{}, {}, w), one[j]);
          }
        }
      }
    }
  if (!Widths().empty()) {
    EXPECT_GT(rows, 0);
  }
  EXPECT_GT(upward, 0) << "some target must be found above the elastic strength";
  EXPECT_GT(failed, 0) << "some search must meet a failing run";
}

}  // namespace
}  // namespace osc

namespace osc {
namespace {

// A stop request reaches searches sharing the lanes as it reaches one alone:
// the call ends with "cancelled" rather than with rows.
TEST(SpectraLanes, AStopEndsSearchesSharingTheLanes) {
  const RawRecord raw = osctest::RawRecordOf(osctest::SineRecord(300, 0.02, 8, 1.5, 3.45));
  const InelasticCase c = MakeInelasticCase(osctest::DegradingParams(0.05, 0.002), true, 5, raw);
  const std::vector<double> periods = {0.2, 0.4, 0.8, 1.6, 3.2};
  std::vector<double> sdM;
  for (double T : periods) sdM.push_back(ElasticResponse(raw, 1.0, T, 0.05).sdMm / 1000);
  std::vector<int> widths = Widths();
  widths.push_back(1);
  for (int w : widths) {
    SCOPED_TRACE(w);
    int polls = 0;
    const StopRequested stop = [&polls] { return ++polls > 20; };
    try {
      ConstantDuctilities(c, periods.data(), sdM.data(), periods.size(), {2, 4}, DuctilityRules{},
                          stop, w);
      ADD_FAILURE() << "no stop";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::Cancelled) << e.what();
    }
    EXPECT_EQ(polls, 21) << "the first stop request ends the call";
  }
}

}  // namespace
}  // namespace osc
