// Velocity and displacement of records whose integrals are known in closed
// form, and the baseline fits that remove a known polynomial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/error.h"
#include "motion/baseline.h"
#include "motion/integration.h"
#include "records.h"

namespace osc {
namespace {

struct Exact {
  const char* name;
  double (*a)(double);
  double (*v)(double);  // integral of a from 0, at rest
  double (*d)(double);
  double tolerance;  // relative to the largest value
};

// A constant and a ramp are piecewise linear: the integration is exact to
// round-off. The sine is not: its linear interpolation differs by O(dt^2),
// (w dt)^2 / 12 = 3e-6 of the peak at 0.001 s.
const Exact kExact[] = {
    {"constant", [](double) { return 2.0; }, [](double t) { return 2.0 * t; },
     [](double t) { return t * t; }, 1e-13},
    {"ramp", [](double t) { return 3.0 * t; }, [](double t) { return 1.5 * t * t; },
     [](double t) { return 0.5 * t * t * t; }, 1e-13},
    {"sine", [](double t) { return std::sin(2 * std::numbers::pi * t); },
     [](double t) { return (1 - std::cos(2 * std::numbers::pi * t)) / (2 * std::numbers::pi); },
     [](double t) {
       const double w = 2 * std::numbers::pi;
       return (t - std::sin(w * t) / w) / w;
     },
     1e-5},
};

TEST(Integration, MatchesClosedForms) {
  for (const Exact& c : kExact) {
    SCOPED_TRACE(c.name);
    const RawRecord rec = osctest::SampledRecord(2.0, 0.001, c.a);
    const GroundHistories h = Integrate(rec);
    double vScale = 0, dScale = 0;  // the largest values, for the relative tolerance
    for (double t : rec.time) {
      vScale = std::max(vScale, std::fabs(c.v(t)));
      dScale = std::max(dScale, std::fabs(c.d(t)));
    }
    for (size_t i = 0; i < rec.time.size(); i += 97) {
      const double t = rec.time[i];
      EXPECT_NEAR(h.vel[i], c.v(t), c.tolerance * vScale) << "t = " << t;
      EXPECT_NEAR(h.disp[i], c.d(t), c.tolerance * dScale) << "t = " << t;
    }
  }
}

TEST(Integration, UnevenIntervalsAreExactForALinearRecord) {
  // a = 1 + 2 t on intervals of 0.1, 0.3, 0.05, 0.55 s: v = t + t^2,
  // d = t^2/2 + t^3/3 at every point.
  RawRecord rec;
  rec.time = {0.0, 0.1, 0.4, 0.45, 1.0};
  for (double t : rec.time) rec.acc.push_back(1 + 2 * t);
  const GroundHistories h = Integrate(rec);
  for (size_t i = 0; i < rec.time.size(); ++i) {
    const double t = rec.time[i];
    EXPECT_NEAR(h.vel[i], t + t * t, 1e-15);
    EXPECT_NEAR(h.disp[i], t * t / 2 + t * t * t / 3, 1e-15);
  }
}

TEST(Baseline, RemovesAPolynomialOfItsOrderExactly) {
  // A record that is a polynomial of order k in time: the fit of order k
  // removes all of it.
  for (int order = 0; order <= 3; ++order) {
    SCOPED_TRACE(order);
    const RawRecord base = osctest::SampledRecord(10.0, 0.01, [order](double t) {
      double p = 0.0;
      for (int k = order; k >= 0; --k) p = p * t + (0.3 - 0.1 * k);
      return p;
    });
    RawRecord rec = base;
    RemoveBaseline(rec, order, BaselineFit::Acceleration);
    for (double a : rec.acc) EXPECT_NEAR(a, 0.0, 1e-9);
  }
}

TEST(Baseline, FitToVelocityRemovesAConstantAcceleration) {
  // a = 0.2 + sin(2 pi t) over 20 whole periods: the velocity is
  // 0.2 t + (1 - cos(2 pi t)) / (2 pi), and the cosine is orthogonal to 1 and
  // to t on [0, 20] (both integrals vanish), so the least-squares line is
  // 0.2 t + 1 / (2 pi); removing its derivative 0.2 leaves the sine (to the
  // sampling's small departure from the integrals).
  RawRecord rec = osctest::SampledRecord(
      20.0, 0.001, [](double t) { return 0.2 + std::sin(2 * std::numbers::pi * t); });
  RemoveBaseline(rec, 1, BaselineFit::Velocity);
  for (size_t i = 0; i < rec.time.size(); i += 501)
    EXPECT_NEAR(rec.acc[i], std::sin(2 * std::numbers::pi * rec.time[i]), 1e-4);
}

TEST(Baseline, RefusesOrdersOutOfRange) {
  RawRecord rec = osctest::SampledRecord(1.0, 0.1, [](double) { return 1.0; });
  EXPECT_THROW(RemoveBaseline(rec, 4, BaselineFit::Acceleration), Error);
  EXPECT_THROW(RemoveBaseline(rec, -1, BaselineFit::Acceleration), Error);
  EXPECT_THROW(RemoveBaseline(rec, 0, BaselineFit::Velocity), Error);
}

}  // namespace
}  // namespace osc
