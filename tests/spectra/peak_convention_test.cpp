// Where the program's oscillator takes its peaks: at the record's samples or
// at every Runge-Kutta substep, with R of constant ductility against the
// elastic peak taken alike, checked against closed-form physics.
//
// Every case uses a constant ground acceleration a0 from t = 0, whose linear
// response from rest is the closed form
//   u(t) = -(a0 / w^2) (1 - e^(-z w t) (cos wd t + z / sqrt(1 - z^2) sin wd t)).
// At T = 0.13 s its first peak (t = Td / 2 = 0.0651 s) falls between the
// samples 0.06 and 0.08 s, where |u| is over 1 % lower.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/modes.h"
#include "engine/period_run.h"
#include "model/number_text.h"
#include "study/study.h"
#include "study/study_csv.h"
#include "study_of.h"
#include "temp_dir.h"

namespace osc {
namespace {

constexpr double kA0 = 1.5, kDt = 0.02, kT = 0.13, kZeta = 0.05;
constexpr int kIntervals = 100;

// |u(t)| (m) of the closed form above.
double ClosedFormU(double t) {
  const double w = 2 * M_PI / kT, wd = w * std::sqrt(1 - kZeta * kZeta);
  return std::fabs(
      kA0 / (w * w) *
      (1 - std::exp(-kZeta * w * t) *
               (std::cos(wd * t) + kZeta / std::sqrt(1 - kZeta * kZeta) * std::sin(wd * t))));
}

// The largest |u| (m) at t = k h over the record.
double ClosedFormPeakEvery(double h) {
  double peak = 0;
  const long n = std::lround(kIntervals * kDt / h);
  for (long k = 0; k <= n; ++k) peak = std::max(peak, ClosedFormU(static_cast<double>(k) * h));
  return peak;
}

void WriteConstantRecord(osctest::TempDir& dir) {
  std::string rec;
  for (int i = 0; i <= kIntervals; ++i)
    rec += FormatNumber(i * kDt) + "," + FormatNumber(kA0) + "\n";
  dir.Write("rec.txt", rec);
}

// The LINEAR oscillator is linear to about 1e-4 at this amplitude (its
// hysteretic term is scaled by Kappa = 0.001); the substeps of 0.002 s
// (time step of the study) make the Runge-Kutta error far smaller. Samples
// and steps differ by over 1 %, ten times the tolerance.
TEST(PeakConvention, LinearPeaksAtTheSamplesOrAtEverySubstep) {
  osctest::TempDir dir;
  WriteConstantRecord(dir);
  const double atSamples = ClosedFormPeakEvery(kDt);
  const double atSubsteps = ClosedFormPeakEvery(0.002);
  ASSERT_GT(atSubsteps / atSamples - 1, 0.01);
  struct Case {
    std::optional<PeakMode> peaks;
    double expectedM;
  };
  for (const Case& c : {Case{std::nullopt, atSamples}, Case{PeakMode::Samples, atSamples},
                        Case{PeakMode::Steps, atSubsteps}}) {
    Study s = StudyOf(dir, OscillatorKind::Linear, "0.13");
    s.peaks = c.peaks;
    const StudyResult r = RunStudy(s);
    ASSERT_EQ(r.spectrum.size(), 1u);
    EXPECT_NEAR(r.spectrum[0].sdMm / 1000, c.expectedM, 1e-3 * c.expectedM)
        << (c.peaks ? (*c.peaks == PeakMode::Steps ? "steps" : "samples") : "default");
  }
}

// R = Fe / Fy with Fe = stiffness x the elastic peak under the rows'
// convention: with --peaks steps the elastic recursion's steps, here 0.005 s
// (four to an interval of 0.02 s, the fewest of at most T / 20 = 0.0065 s).
// The row itself is the strength-scaled system's run with peaks at every
// substep. The file's header says which convention was used.
TEST(PeakConvention, RatioRAndTheRowFollowTheStepsConvention) {
  osctest::TempDir dir;
  WriteConstantRecord(dir);
  Study s = StudyOf(dir, OscillatorKind::Nonlinear, "0.13");
  s.ductilityTargets = {2};
  s.peaks = PeakMode::Steps;
  const StudyResult r = RunStudy(s);
  ASSERT_EQ(r.ductility.size(), 1u);
  const DuctilityRow& row = r.ductility[0];
  ASSERT_GT(row.eta, 0) << row.status;
  const double fe = s.params.Stiffness * ClosedFormPeakEvery(0.005);  // MN
  EXPECT_NEAR(row.r, fe / row.fyMn, 1e-9 * row.r);

  ParamSet p = s.params;
  p.DampingRatio = 5;
  DeriveParams(p, AnalysisType::Nonlinear);
  p.PeakResistance *= row.eta;
  p.PeakDisp *= row.eta;
  p.YieldDisp *= row.eta;
  p.MassKg = SweepMass(p.Stiffness, 0.13);
  DeriveParams(p, AnalysisType::Nonlinear);
  RawRecord raw;
  for (int i = 0; i <= kIntervals; ++i) raw.time.push_back(i * kDt), raw.acc.push_back(kA0);
  CountdownPoll poll{[](double) { return false; }};
  const PeriodPeaks steps = IntegratePeriod(
      p, true, NormaliseRecord(raw, p.PeakDisp), nullptr, poll, [](std::size_t) {}, HUGE_VAL,
      PeakMode::Steps);
  EXPECT_EQ(steps.disp, row.umMm);
  EXPECT_EQ(steps.acc, row.saG);

  const std::string block = StudyCommentBlock(s, r);
  EXPECT_NE(block.find("--peaks steps"), std::string::npos) << block;
  EXPECT_NE(block.find("peaks: at every Runge-Kutta substep; R against"), std::string::npos);
  s.peaks.reset();
  const std::string byDefault = StudyCommentBlock(s, r);
  EXPECT_EQ(byDefault.find("--peaks"), std::string::npos) << byDefault;
  EXPECT_EQ(byDefault.find("peaks:"), std::string::npos) << byDefault;
}

}  // namespace
}  // namespace osc
