// LINEAR time histories checked against the closed-form physics of a damped
// linear oscillator m x'' + c x' + k x = -m ag, not against the program's own
// formulas: the damped period and logarithmic decrement of free vibration,
// and the energy balance under a ground motion.
//
// In LINEAR mode the spring is the elastic part plus the hysteretic z-term
// with Kappa = 0.001: its loop-shape term is 0.001 x |sinh(RSF Fp z)| / 2,
// below 1e-4 at the amplitudes used here, so z follows dz/dt = (k dp / Fp) v
// and the restoring force Fp z is k x. Masses are in Mg and forces in MN, so
// energies come out in MJ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/analysis.h"
#include "test_support.h"

namespace {

using osctest::Pairs;
using osctest::Params;
using P = osc::ParamSet;

constexpr double kPi = std::numbers::pi;

// A relative displacement history x(t) in m, sampled at the record's points,
// starting at rest at t = 0.
struct History {
  std::vector<double> t, x;
  double natPeriod = 0;  // the run's NatPeriod field, s
};

History RunLinear(const osc::ParamSet& p, const Pairs& record) {
  osctest::TempDir dir;
  const auto recPath = osctest::WriteRecord(dir.path(), "rec.txt", record);
  osc::RunOptions o;
  o.type = osc::AnalysisType::Linear;
  o.workDir = dir.path();
  o.record.userSupplied = true;
  o.record.userPath = recPath.string();
  const osc::RunResult r = osc::RunAnalysis(p, o);
  History h;
  h.natPeriod = r.NatPeriod;
  h.t.push_back(0);
  h.x.push_back(0);
  for (const auto& [t, mm] : osctest::ReadResultFile(dir / osc::kDynDispFile)) {
    h.t.push_back(t);
    h.x.push_back(mm / 1000);
  }
  // The total acceleration file has a line for every displacement line.
  EXPECT_EQ(osctest::ReadResultFile(dir / osc::kDynAccFile).size() + 1, h.t.size());
  return h;
}

struct FreeCase {
  const char* name;
  double stiffness;  // MN/m
  double massKg;
  double dampingPct;  // % of critical
};

// After the pulse the oscillator vibrates freely: x = A e^(-zeta wn t)
// cos(wd t - phi). Zero crossings of one direction are a damped period
// Td = 2 pi / wd apart, wd = wn sqrt(1 - zeta^2), and successive positive
// peaks shrink by exp(2 pi zeta / sqrt(1 - zeta^2)).
TEST(LinearPhysics, FreeVibrationHasTheDampedPeriodAndLogarithmicDecrement) {
  const FreeCase cases[] = {
      {"defaults, 5 %", 3.92, 303364, 5},
      {"stiff, 2 %", 40, 200000, 2},
      {"soft, 10 %", 1.5, 400000, 10},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const osc::ParamSet p = Params(
        {{&P::Stiffness, c.stiffness}, {&P::MassKg, c.massKg}, {&P::DampingRatio, c.dampingPct}});
    const double m = c.massKg / 1e6, k = c.stiffness, zeta = c.dampingPct / 100;
    const double wn = std::sqrt(k / m);
    const double Td = 2 * kPi / (wn * std::sqrt(1 - zeta * zeta));
    const double decrement = 2 * kPi * zeta / std::sqrt(1 - zeta * zeta);

    // A pulse of a tenth of the period, then six damped periods at rest; a
    // sample every 1/2000 of the period.
    const double dt = Td / 2000, pulse = Td / 10;
    const History h = RunLinear(p, osctest::PulseRecord(pulse, pulse + 6 * Td, dt, 1.0));
    ASSERT_GT(h.t.size(), 10000u);

    // Upward zero crossings after the pulse, placed by linear interpolation.
    std::vector<double> up;
    // Positive peaks after the pulse: sample maxima, refined by a parabola.
    std::vector<double> peaks;
    for (size_t i = 1; i + 1 < h.x.size(); ++i) {
      if (h.t[i - 1] < pulse) continue;
      const double a = h.x[i - 1], b = h.x[i], n = h.x[i + 1];
      if (a < 0 && b >= 0) up.push_back(h.t[i - 1] + (h.t[i] - h.t[i - 1]) * (-a / (b - a)));
      if (b > 0 && b >= a && b > n) {
        const double curv = a - 2 * b + n;
        peaks.push_back(b - (n - a) * (n - a) / (8 * curv));
      }
    }
    ASSERT_GE(up.size(), 4u);
    ASSERT_GE(peaks.size(), 4u);
    const double measuredTd = (up.back() - up.front()) / static_cast<double>(up.size() - 1);
    EXPECT_NEAR(measuredTd, Td, 0.005 * Td);
    const double measuredDecrement =
        std::log(peaks.front() / peaks.back()) / static_cast<double>(peaks.size() - 1);
    EXPECT_NEAR(measuredDecrement, decrement, 0.005 * decrement);
    // The run reports the undamped period of the entered stiffness and mass.
    EXPECT_NEAR(h.natPeriod, 2 * kPi / wn, 1e-6 * h.natPeriod);
  }
}

// Multiplying m x'' + c x' + k x = -m ag by x' and integrating from rest:
//   -int m ag x' dt = m x'^2 / 2 + int c x'^2 dt + k x^2 / 2,
// input energy = kinetic + damping + strain energy, at every time.
TEST(LinearPhysics, InputEnergyIsKineticPlusDampingPlusStrainEnergy) {
  const double massKg = 303364, dampingPct = 5;
  const osc::ParamSet p = Params({{&P::MassKg, massKg}, {&P::DampingRatio, dampingPct}});
  // 6 s of two sines under a rising and decaying envelope, then 2 s at rest,
  // sampled every millisecond so that central differences give the velocity
  // to about 1e-5.
  const double dt = 0.001;
  Pairs record = osctest::SineRecord(6000, dt, 1.0, 0.7, 1.9);
  for (int k = 6001; k <= 8000; ++k) record.emplace_back(k * dt, 0.0);
  const History h = RunLinear(p, record);
  ASSERT_EQ(h.x.size(), record.size());

  const double m = massKg / 1e6, zeta = dampingPct / 100;
  // The spring stiffness from the run's NatPeriod field, T = 2 pi sqrt(m / k):
  // the LINEAR spring is the elastic one (see the top of this file), and the
  // free-vibration test above checks that period against the inputs.
  const double k = m * std::pow(2 * kPi / h.natPeriod, 2);
  const double c = 2 * zeta * std::sqrt(k * m);

  const size_t n = h.x.size();
  std::vector<double> v(n, 0.0);  // at rest at t = 0
  for (size_t i = 1; i + 1 < n; ++i) v[i] = (h.x[i + 1] - h.x[i - 1]) / (h.t[i + 1] - h.t[i - 1]);

  // The balance at every sample; its error is judged against the largest
  // input energy of the run (early on both sides are near zero).
  std::vector<double> inputAt(n, 0.0), storedAt(n, 0.0);
  double input = 0, damping = 0, largestInput = 0;
  for (size_t i = 1; i + 1 < n; ++i) {
    const double step = h.t[i] - h.t[i - 1];
    // Trapezoids of -m ag x' and c x'^2 over the interval.
    input += -m * (record[i - 1].second * v[i - 1] + record[i].second * v[i]) / 2 * step;
    damping += c * (v[i - 1] * v[i - 1] + v[i] * v[i]) / 2 * step;
    largestInput = std::max(largestInput, std::fabs(input));
    const double kinetic = m * v[i] * v[i] / 2;
    const double strain = k * h.x[i] * h.x[i] / 2;
    inputAt[i] = input;
    storedAt[i] = kinetic + damping + strain;
  }
  ASSERT_GT(largestInput, 0);
  for (size_t i = 1; i + 1 < n; ++i)
    ASSERT_NEAR(storedAt[i], inputAt[i], 0.005 * largestInput) << "t = " << h.t[i];
  // At the end, after 2 s at rest, the balance still holds to 0.5 % of the
  // input energy.
  EXPECT_GT(input, 0);
  EXPECT_GT(damping, 0);
  const double kinetic = m * v[n - 2] * v[n - 2] / 2, strain = k * h.x[n - 2] * h.x[n - 2] / 2;
  EXPECT_NEAR(kinetic + damping + strain, input, 0.005 * input);
}

}  // namespace
