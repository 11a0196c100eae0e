// One oscillator of a study on its own: the elastic history against the
// closed-form response to a constant ground acceleration, and the peaks of
// every kind against the study's own rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "model/error.h"
#include "spectra/period_grid.h"
#include "spectra/single_oscillator.h"
#include "spectra/study.h"
#include "temp_dir.h"

namespace osc {
namespace {

std::string Record(int n, double dt, double amplitude, bool constant) {
  std::string s;
  char line[96];
  for (int i = 0; i <= n; ++i) {
    const double t = i * dt;
    const double a = constant ? amplitude
                              : amplitude * std::sin(M_PI * i / n) *
                                    (std::sin(2 * M_PI * 1.3 * t) + 0.6 * std::sin(2 * M_PI * 3.1 * t));
    std::snprintf(line, sizeof line, "%.3f,%.17g\n", t, a);
    s += line;
  }
  return s;
}

Study StudyOf(const osctest::TempDir& dir, OscillatorKind kind, const std::string& grid) {
  Study s;
  s.workDir = dir.path();
  s.kind = kind;
  s.gridText = grid;
  s.periods = ParsePeriodGrid(grid);
  s.records = {{"rec.txt", false, 1.5}};
  s.dampingsPct = {2, 5};
  s.params.TimeStep = 0.002;
  s.threads = 1;
  return s;
}

// Undamped, a constant ground acceleration a from rest:
//   u(t) = -(a / w^2) (1 - cos w t),  total acceleration u'' + a = -w^2 u.
TEST(SingleOscillator, ElasticHistoryIsTheClosedFormStepResponse) {
  osctest::TempDir dir;
  dir.Write("rec.txt", Record(400, 0.01, 2.0, true));
  Study s = StudyOf(dir, OscillatorKind::Elastic, "0.37,1.3");
  s.dampingsPct = {0};
  s.records = {{"rec.txt", false, 1.0}};
  for (std::size_t p = 0; p < s.periods.size(); ++p) {
    const OscillatorHistory h = RunSingleOscillator(s, {0, 0, p, 0});
    const double w = 2 * std::numbers::pi / s.periods[p];
    ASSERT_EQ(h.timeS.size(), 401u);
    for (std::size_t i = 0; i < h.timeS.size(); i += 7) {
      const double t = h.timeS[i];
      const double u = -(2.0 / (w * w)) * (1 - std::cos(w * t));
      EXPECT_NEAR(h.dispMm[i], u * 1000, 1e-9 * (2000 / (w * w))) << t;
      EXPECT_NEAR(h.accG[i], -w * w * u / 9.81, 1e-9 * 2.0 / 9.81) << t;
      EXPECT_NEAR(h.force[i], w * w * u / 9.81, 1e-9 * 2.0 / 9.81) << t;
    }
  }
}

// The peaks of a picked oscillator are the numbers of its row.
TEST(SingleOscillator, PeaksAreTheStudyRows) {
  osctest::TempDir dir;
  dir.Write("rec.txt", Record(200, 0.02, 4.0, false));
  for (const auto kind : {OscillatorKind::Elastic, OscillatorKind::Linear, OscillatorKind::Nonlinear}) {
    SCOPED_TRACE(OscillatorKindName(kind));
    Study s = StudyOf(dir, kind, "0.1,0.5,2");
    s.peaks = PeakMode::Samples;
    s.params.CyclicDeg = 0.05;
    s.params.YieldDisp = 0.02;
    const StudyResult r = RunStudy(s);
    for (const SpectrumRow& row : r.spectrum) {
      const OscillatorHistory h = RunSingleOscillator(s, {row.record, row.damping, row.period, 0});
      EXPECT_EQ(h.peakDispMm, row.sdMm) << row.damping << " " << row.period;
      EXPECT_EQ(h.peakAccG, row.saG) << row.damping << " " << row.period;
      EXPECT_EQ(h.timeS.size(), 201u);
    }
  }
}

TEST(SingleOscillator, ConstantDuctilityPickRunsTheScaledStrength) {
  osctest::TempDir dir;
  dir.Write("rec.txt", Record(250, 0.02, 6.0, false));
  Study s = StudyOf(dir, OscillatorKind::Nonlinear, "0.4,0.8");
  s.ductilityTargets = {2, 4};
  const StudyResult r = RunStudy(s);
  int checked = 0;
  for (const DuctilityRow& row : r.ductility) {
    if (!row.converged) continue;
    const OscillatorHistory h =
        RunSingleOscillator(s, {row.record, row.damping, row.period, row.eta});
    EXPECT_EQ(h.peakDispMm, row.umMm);
    EXPECT_EQ(h.peakAccG, row.saG);
    EXPECT_NE(h.title.find("eta"), std::string::npos);
    ++checked;
  }
  EXPECT_GE(checked, 4);
}

TEST(SingleOscillator, RefusesWhatTheStudyDoesNotHold) {
  osctest::TempDir dir;
  dir.Write("rec.txt", Record(50, 0.02, 1.0, false));
  const Study s = StudyOf(dir, OscillatorKind::Elastic, "0.5");
  struct Case {
    OscillatorPick pick;
    const char* says;
  };
  const Case cases[] = {{{1, 0, 0, 0}, "record 2 of 1"},
                        {{0, 2, 0, 0}, "damping ratio 3 of 2"},
                        {{0, 0, 1, 0}, "period 2 of 1"},
                        {{0, 0, 0, 1.5}, "nonlinear"}};
  for (const Case& c : cases) {
    try {
      RunSingleOscillator(s, c.pick);
      ADD_FAILURE() << c.says;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  Study missing = s;
  missing.records = {{"nowhere.txt", false, 1}};
  EXPECT_THROW(RunSingleOscillator(missing, {}), Error);
}

}  // namespace
}  // namespace osc
