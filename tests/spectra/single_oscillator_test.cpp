// One oscillator of a study on its own: the elastic history against the
// closed-form response to a constant ground acceleration, and the peaks of
// every kind against the study's own rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "model/error.h"
#include "spectra/period_grid.h"
#include "study/single_oscillator.h"
#include "study/study.h"
#include "study_of.h"
#include "temp_dir.h"

namespace osc {
namespace {

std::string Record(int n, double dt, double amplitude, bool constant) {
  std::string s;
  char line[96];
  for (int i = 0; i <= n; ++i) {
    const double t = i * dt;
    const double a = constant
                         ? amplitude
                         : amplitude * std::sin(M_PI * i / n) *
                               (std::sin(2 * M_PI * 1.3 * t) + 0.6 * std::sin(2 * M_PI * 3.1 * t));
    std::snprintf(line, sizeof line, "%.3f,%.17g\n", t, a);
    s += line;
  }
  return s;
}

// Two dampings and a scale, so that oscillators are picked by their indices.
Study OscillatorStudy(const osctest::TempDir& dir, OscillatorKind kind, const std::string& grid) {
  Study s = StudyOf(dir, kind, grid);
  s.records[0].scale = 1.5;
  s.dampingsPct = {2, 5};
  return s;
}

// Undamped, a constant ground acceleration a from rest:
//   u(t) = -(a / w^2) (1 - cos w t),  total acceleration u'' + a = -w^2 u.
TEST(SingleOscillator, ElasticHistoryIsTheClosedFormStepResponse) {
  osctest::TempDir dir;
  dir.Write("rec.txt", Record(400, 0.01, 2.0, true));
  Study s = StudyOf(dir, OscillatorKind::Elastic, "0.37,1.3");
  s.dampingsPct = {0};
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

// The same undamped step response: the ground does work -a u(t), all of it
// stored as E_K + E_S since nothing dissipates,
//   E_I = (a^2 / w^2)(1 - cos w t),  E_K = (a^2 / w^2) sin^2(w t) / 2,
// per unit mass (kJ per tonne = J/kg).
TEST(SingleOscillator, ElasticEnergiesOfTheStepResponse) {
  osctest::TempDir dir;
  dir.Write("rec.txt", Record(400, 0.01, 2.0, true));
  Study s = StudyOf(dir, OscillatorKind::Elastic, "0.37,1.3");
  s.dampingsPct = {0};
  for (std::size_t p = 0; p < s.periods.size(); ++p) {
    const OscillatorHistory h = RunSingleOscillator(s, {0, 0, p, 0});
    const double w = 2 * std::numbers::pi / s.periods[p];
    const double scale = 4.0 / (w * w);  // a^2 / w^2, the largest E_K
    // E_I is integrated by a rule whose error per step of h = 0.01 s (one
    // step per point at these periods) is h^5 |d4(ag v)/dt4| / 720 <=
    // h^5 a^2 w^3 / 720: relative to a^2 / w^2 at most (w t)(w h)^4 / 720.
    const double wh = w * 0.01, bound = (w * 4.0) * (wh * wh * wh * wh) / 720;
    ASSERT_EQ(h.inputKj.size(), h.timeS.size());
    for (std::size_t i = 0; i < h.timeS.size(); i += 5) {
      const double t = h.timeS[i], sn = std::sin(w * t);
      EXPECT_NEAR(h.inputKj[i], scale * (1 - std::cos(w * t)), bound * scale) << t;
      EXPECT_NEAR(h.kineticKj[i], 0.5 * scale * sn * sn, 1e-9 * scale) << t;
      EXPECT_EQ(h.dampingKj[i], 0.0) << t;
    }
    EXPECT_LT(h.balanceError, bound);
  }
}

// E_I = E_K + E_D + E_S at every point, within 0.5 % of the largest E_I,
// for a varying record, with damping and yielding; the elastic spring holds
// E_S = k u^2 / 2 at every point (per unit mass, k u = force/weight * g).
TEST(SingleOscillator, EnergiesBalanceAtEveryPoint) {
  osctest::TempDir dir;
  dir.Write("rec.txt", Record(300, 0.02, 5.0, false));
  for (const auto kind :
       {OscillatorKind::Elastic, OscillatorKind::Linear, OscillatorKind::Nonlinear}) {
    Study s = OscillatorStudy(dir, kind, "0.15,0.6,2.5");
    s.params.YieldDisp = 0.01;
    for (std::size_t d = 0; d < s.dampingsPct.size(); ++d) {
      for (std::size_t p = 0; p < s.periods.size(); ++p) {
        SCOPED_TRACE(std::string(OscillatorKindName(kind)) + " damping " + std::to_string(d) +
                     " period " + std::to_string(p));
        const OscillatorHistory h = RunSingleOscillator(s, {0, d, p, 0});
        const std::size_t n = h.timeS.size();
        ASSERT_EQ(h.inputKj.size(), n);
        ASSERT_EQ(h.kineticKj.size(), n);
        ASSERT_EQ(h.dampingKj.size(), n);
        ASSERT_EQ(h.springKj.size(), n);
        EXPECT_EQ(h.inputKj[0], 0.0);
        double maxInput = 0, maxResidual = 0;
        for (std::size_t i = 0; i < n; ++i) {
          maxInput = std::max(maxInput, h.inputKj[i]);
          const double stored = h.kineticKj[i] + h.dampingKj[i] + h.springKj[i];
          maxResidual = std::max(maxResidual, std::fabs(h.inputKj[i] - stored));
          EXPECT_GE(h.kineticKj[i], 0.0);
          if (i > 0) {
            EXPECT_GE(h.dampingKj[i], h.dampingKj[i - 1]);  // dissipation only grows
          }
          if (kind == OscillatorKind::Elastic) {
            const double ku = h.force[i] * 9.81, u = h.dispMm[i] / 1000;
            EXPECT_NEAR(h.springKj[i], 0.5 * ku * u, 1e-12 * (1 + h.springKj[i]));
          }
        }
        ASSERT_GT(maxInput, 0.0);
        EXPECT_GT(h.dampingKj.back(), 0.0);
        EXPECT_LT(maxResidual, 0.005 * maxInput);
        EXPECT_NEAR(h.balanceError, maxResidual / maxInput, 1e-12);
        EXPECT_FALSE(h.energyCaption.empty());
      }
    }
  }
}

// The peaks of a picked oscillator are the numbers of its row.
TEST(SingleOscillator, PeaksAreTheStudyRows) {
  osctest::TempDir dir;
  dir.Write("rec.txt", Record(200, 0.02, 4.0, false));
  for (const auto kind :
       {OscillatorKind::Elastic, OscillatorKind::Linear, OscillatorKind::Nonlinear}) {
    SCOPED_TRACE(OscillatorKindName(kind));
    Study s = OscillatorStudy(dir, kind, "0.1,0.5,2");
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
  Study s = OscillatorStudy(dir, OscillatorKind::Nonlinear, "0.4,0.8");
  s.ductilityTargets = {2, 4};
  const StudyResult r = RunStudy(s);
  int checked = 0;
  for (const DuctilityRow& row : r.ductility) {
    if (!row.converged) continue;
    const OscillatorHistory h =
        RunSingleOscillator(s, {row.record, row.damping, row.period, row.eta});
    EXPECT_EQ(h.peakDispMm, row.umMm);
    EXPECT_EQ(h.peakAccG, row.saG);
    // The window's title carries eta to four significant digits (a reader
    // compares those), within half a unit of the fourth digit of the row's.
    const std::size_t at = h.title.find("eta = ");
    ASSERT_NE(at, std::string::npos) << h.title;
    const std::string eta = h.title.substr(at + 6);
    EXPECT_LE(eta.size(), 10u) << h.title;
    EXPECT_NEAR(std::stod(eta), row.eta, 5e-4 * row.eta) << h.title;
    ++checked;
  }
  EXPECT_GE(checked, 4);
}

TEST(SingleOscillator, RefusesWhatTheStudyDoesNotHold) {
  osctest::TempDir dir;
  dir.Write("rec.txt", Record(50, 0.02, 1.0, false));
  const Study s = OscillatorStudy(dir, OscillatorKind::Elastic, "0.5");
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
