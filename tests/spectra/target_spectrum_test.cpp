// Target spectra against values worked by hand at their corner periods, and
// the fit of records and suites to a target against hand-made spectra.
#include "spectra/target_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/error.h"
#include "spectra/period_grid.h"
#include "spectra/suite_fit.h"
#include "study/suite_scaling.h"
#include "temp_dir.h"

namespace osc {
namespace {

struct Point {
  double periodS, psaG;
};

void ExpectPoints(const TargetSpectrum& t, const std::vector<Point>& points) {
  for (const Point& p : points)
    EXPECT_NEAR(t.PsaG(p.periodS), p.psaG, 1e-12 * p.psaG) << t.text << " at T = " << p.periodS;
}

TEST(TargetSpectrum, AsceCornersByHand) {
  // SDS = 1.0, SD1 = 0.6, TL = 8: T0 = 0.2 x 0.6 / 1.0 = 0.12 s, TS = 0.6 s.
  const TargetSpectrum t = ParseTargetSpec("asce7-16:sds=1.0,sd1=0.6,tl=8");
  ExpectPoints(t, {
                      {1e-9, 0.4 + 0.6 * 1e-9 / 0.12},  // 0.4 SDS at T -> 0
                      {0.06, 0.7},                      // 0.4 + 0.6 x 0.5
                      {0.12, 1.0},                      // T0: the plateau
                      {0.6, 1.0},                       // TS: SD1 / TS = SDS as well
                      {1.2, 0.5},                       // 0.6 / 1.2
                      {8.0, 0.075},                     // TL: 0.6 / 8
                      {10.0, 0.048},                    // 0.6 x 8 / 100
                  });
}

TEST(TargetSpectrum, Ec8CornersByHand) {
  // Type 1, ground C: S = 1.15, TB = 0.2, TC = 0.6, TD = 2.0; ag = 0.3 g at
  // 5 % (eta = 1): ag S = 0.345 g, plateau 2.5 x 0.345 = 0.8625 g.
  ExpectPoints(ParseTargetSpec("ec8:type=1,ground=C,ag=0.3"),
               {
                   {1e-12, 0.345 * (1 + 1e-12 / 0.2 * 1.5)},
                   {0.1, 0.60375},  // 0.345 (1 + 0.5 x 1.5)
                   {0.2, 0.8625},
                   {0.6, 0.8625},
                   {1.2, 0.43125},    // 0.8625 x 0.6 / 1.2
                   {2.0, 0.25875},    // 0.8625 x 0.6 / 2
                   {4.0, 0.0646875},  // 0.8625 x 0.6 x 2 / 16
               });
  // 10 % damping: eta = sqrt(10 / 15); 30 % and 50 %: sqrt(10/35) = 0.53
  // and sqrt(10/55) = 0.43 are below the floor 0.55.
  ExpectPoints(ParseTargetSpec("ec8:type=1,ground=C,ag=0.3,damping=10"),
               {{0.4, 0.8625 * std::sqrt(2.0 / 3.0)}});
  ExpectPoints(ParseTargetSpec("ec8:type=1,ground=C,ag=0.3,damping=30"), {{0.4, 0.8625 * 0.55}});
  ExpectPoints(ParseTargetSpec("ec8:ground=C,type=1,damping=50,ag=0.3"), {{0.4, 0.8625 * 0.55}});
  // Type 2, ground D: S = 1.8, TB = 0.1, TC = 0.3, TD = 1.2; importance 1.2
  // on ag = 0.1 g: 0.12 x 1.8 = 0.216 g, plateau 0.54 g.
  ExpectPoints(ParseTargetSpec("ec8:type=2,ground=D,ag=0.1,importance=1.2"),
               {
                   {0.05, 0.216 * (1 + 0.5 * 1.5)},
                   {0.1, 0.54},
                   {0.3, 0.54},
                   {0.6, 0.27},     // 0.54 x 0.3 / 0.6
                   {1.2, 0.135},    // 0.54 x 0.3 / 1.2
                   {2.4, 0.03375},  // 0.54 x 0.3 x 1.2 / 5.76
               });
}

TEST(TargetSpectrum, Ec8RecommendedCornerTable) {
  struct Row {
    int type;
    char ground;
    EcCorners c;
  };
  // The recommended S, TB, TC, TD of the two spectrum types.
  const Row rows[] = {
      {1, 'A', {1.0, 0.15, 0.4, 2.0}},   {1, 'B', {1.2, 0.15, 0.5, 2.0}},
      {1, 'C', {1.15, 0.20, 0.6, 2.0}},  {1, 'D', {1.35, 0.20, 0.8, 2.0}},
      {1, 'E', {1.4, 0.15, 0.5, 2.0}},   {2, 'A', {1.0, 0.05, 0.25, 1.2}},
      {2, 'B', {1.35, 0.05, 0.25, 1.2}}, {2, 'C', {1.5, 0.10, 0.25, 1.2}},
      {2, 'D', {1.8, 0.10, 0.30, 1.2}},  {2, 'E', {1.6, 0.05, 0.25, 1.2}},
  };
  for (const Row& r : rows) {
    const EcCorners c = EcCornersFor(r.type, r.ground);
    EXPECT_EQ(c.s, r.c.s) << r.type << r.ground;
    EXPECT_EQ(c.tbS, r.c.tbS) << r.type << r.ground;
    EXPECT_EQ(c.tcS, r.c.tcS) << r.type << r.ground;
    EXPECT_EQ(c.tdS, r.c.tdS) << r.type << r.ground;
  }
}

TEST(TargetSpectrum, FileIsInterpolatedLogLogAndRefusesPeriodsOutside) {
  const osctest::TempDir dir;
  // Two points on PSA = 0.1 / T: a straight line in ln T, ln PSA, so every
  // period between them lies on it.
  const auto file = dir.Write("t.csv", "# a comment\nperiod_s,psa_g\n0.1,1.0\r\n1.0,0.1\n");
  const TargetSpectrum t = ParseTargetSpec("file:" + file.string());
  EXPECT_EQ(t.PsaG(0.1), 1.0);
  EXPECT_EQ(t.PsaG(1.0), 0.1);
  ExpectPoints(t, {{0.5, 0.2}, {0.25, 0.4}, {std::sqrt(0.1), std::sqrt(0.1)}});
  for (double outside : {0.05, 1.5}) {
    try {
      t.PsaG(outside);
      ADD_FAILURE() << outside;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("outside the file's periods"), std::string::npos);
    }
  }
}

TEST(TargetSpectrum, BadTargetTextsNameTheParameter) {
  const osctest::TempDir dir;
  const auto noHeader = dir.Write("a.csv", "0.1,1\n1,2\n");
  const auto decreasing = dir.Write("b.csv", "period_s,psa_g\n0.5,1\n0.2,2\n");
  const auto zero = dir.Write("c.csv", "period_s,psa_g\n0.1,1\n1,0\n");
  const auto one = dir.Write("d.csv", "period_s,psa_g\n0.1,1\n");
  struct Case {
    std::string spec, message;
    Error::Kind kind = Error::Kind::Input;
  };
  const Case cases[] = {
      {"asce7-16:sds=1,sd1=0.6", "tl is missing"},
      {"asce7-16:sds=0,sd1=0.6,tl=8", "sds=0 must be above 0"},
      {"asce7-16:sds=1,sd1=-1,tl=8", "sd1=-1 must be above 0"},
      {"asce7-16:sds=1,sd1=0.6,tl=0", "tl=0 must be above 0"},
      {"asce7-16:sds=1,sd1=x,tl=8", "sd1=\"x\" is not a number"},
      {"asce7-16:sds=1,sd1=0.6,tl=8,sds=2", "sds is given twice"},
      {"asce7-16:sds=1,sd1=0.6,tl=8,ss=2", "unknown parameter \"ss\""},
      {"asce7-16:sds", "\"sds\" is not NAME=VALUE"},
      {"ec8:type=1,ground=F,ag=0.3", "ground=\"F\" is not a ground type"},
      {"ec8:type=3,ground=A,ag=0.3", "type=\"3\" is not 1 or 2"},
      {"ec8:ground=A,ag=0.3", "type is missing"},
      {"ec8:type=1,ag=0.3", "ground is missing"},
      {"ec8:type=1,ground=A,ag=0", "ag=0 must be above 0"},
      {"ec8:type=1,ground=A", "ag is missing"},
      {"ec8:type=1,ground=A,ag=0.2,damping=-1", "damping=\"-1\""},
      {"ec8:type=1,ground=A,ag=0.2,importance=0", "importance=0 must be above 0"},
      {"nz:z=0.4", "is not asce7-16"},
      {"file:", "the path is empty"},
      {"file:" + noHeader.string(), "line 1: expected the header", Error::Kind::File},
      {"file:" + decreasing.string(), "line 3: the periods must increase", Error::Kind::File},
      {"file:" + zero.string(), "line 3: the period and the PSA must be", Error::Kind::File},
      {"file:" + one.string(), "at least two points", Error::Kind::File},
      {"file:" + (dir / "missing.csv").string(), "missing.csv", Error::Kind::File},
  };
  for (const Case& c : cases) {
    try {
      ParseTargetSpec(c.spec);
      ADD_FAILURE() << c.spec << " was accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.spec << ": " << e.what();
      EXPECT_EQ(e.kind(), c.kind) << c.spec;
    }
  }
}

TEST(SuiteFit, ScaledTargetIsRecoveredAndResidualsGiveTheMisfit) {
  const TargetSpectrum t = ParseTargetSpec("ec8:type=1,ground=B,ag=0.25");
  std::vector<double> tgt, rec;
  for (double T = 0.1; T < 2.05; T += 0.1) {
    tgt.push_back(t.PsaG(T));
    rec.push_back(t.PsaG(T) / 2.5);  // the record is the target divided by 2.5
  }
  const RecordFit fit = FitToTarget(rec, tgt);
  EXPECT_NEAR(fit.factor, 2.5, 2.5e-12);
  EXPECT_LT(fit.misfitLn, 1e-12);
  // Residuals of +d and -d in turn about the target: ln f = mean = 0 and the
  // RMS of the log residuals is d.
  const double d = 0.2;
  std::vector<double> wavy(tgt);
  for (std::size_t i = 0; i < wavy.size(); ++i) wavy[i] *= std::exp(i % 2 == 0 ? d : -d);
  const RecordFit w = FitToTarget(wavy, tgt);
  EXPECT_NEAR(w.factor, 1.0, 1e-14);
  EXPECT_NEAR(w.misfitLn, d, 1e-14);
  EXPECT_THROW(FitToTarget(std::vector<double>{1.0, 0.0}, std::vector<double>{1.0, 1.0}), Error);
  EXPECT_THROW(FitToTarget(std::vector<double>{1.0}, std::vector<double>{1.0, 1.0}), Error);
}

TEST(SuiteFit, SuiteFactorOnAHandMadeSuite) {
  const std::vector<double> target{1.0, 1.0, 1.0};
  // Means over the two records: 0.8, 0.8, 1.0; the lowest mean / target is
  // 0.8, so s = 0.9 / 0.8 = 1.125.
  const std::vector<std::vector<double>> low{{0.8, 1.0, 0.9}, {0.8, 0.6, 1.1}};
  EXPECT_DOUBLE_EQ(SuiteFactor(low, target, SuiteRule::Asce), 1.125);
  // A suite whose mean is at 90 % or above everywhere keeps s = 1.
  const std::vector<std::vector<double>> enough{{0.9, 1.2, 0.95}, {0.9, 0.7, 0.95}};
  EXPECT_EQ(SuiteFactor(enough, target, SuiteRule::Asce), 1.0);
  // ec8: the mean PGA 0.35 g must also reach the zero-period target 0.5 g:
  // s = 0.5 / 0.35 = 1.4286 > 1.125. The asce rule does not look at it.
  const std::vector<double> pga{0.3, 0.4};
  EXPECT_DOUBLE_EQ(SuiteFactor(low, target, SuiteRule::Ec8, pga, 0.5), 0.5 / 0.35);
  EXPECT_DOUBLE_EQ(SuiteFactor(low, target, SuiteRule::Asce, pga, 0.5), 1.125);
  // Without a zero-period target (a file target) ec8 is the 90 % rule alone.
  EXPECT_DOUBLE_EQ(SuiteFactor(low, target, SuiteRule::Ec8, pga), 1.125);
}

TEST(SuiteFit, ScaleSuiteFitsTheSpectrumItIsGiven) {
  // Records whose given spectra are the target divided by 2 and by 4 (as a
  // rotated spectrum would be given): factors 2 and 4 to 1e-12, no misfit,
  // and a suite factor of 1 (the fitted mean is the target). The third
  // record's own scale 0.5 is carried into its scale.
  const osctest::TempDir dir;
  const auto rec = dir.Write("r.txt", "0,0\n0.02,1\n0.04,-1\n0.06,0\n");
  Study study;
  study.periods = ParsePeriodGrid("0.1:2:20");
  study.records = {
      {rec.string(), false, 1.0}, {rec.string(), false, 1.0}, {rec.string(), false, 0.5}};
  const TargetSpectrum target = ParseTargetSpec("asce7-16:sds=0.8,sd1=0.5,tl=4");
  TargetFit fit;
  fit.loS = 0.2;
  fit.hiS = 1.5;
  const double divisor[] = {2, 4, 4};
  const FitSpectrum given = [&](std::size_t i, const std::vector<double>& periods) {
    std::vector<double> psa;
    for (double T : periods) psa.push_back(target.PsaG(T) / divisor[i]);
    return psa;
  };
  const SuiteScaling s = ScaleSuite(study, target, fit, given);
  ASSERT_EQ(s.records.size(), 3u);
  // 0.2, 0.3, ..., 1.5 s: 14 grid periods.
  EXPECT_EQ(s.periods.size(), 14u);
  EXPECT_EQ(s.suiteFactor, 1.0);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(s.records[i].fitFactor, divisor[i], 1e-12 * divisor[i]) << i;
    EXPECT_LT(s.records[i].misfitLn, 1e-12) << i;
  }
  EXPECT_NEAR(s.records[2].scale, 0.5 * 4, 1e-12);
}

}  // namespace
}  // namespace osc
