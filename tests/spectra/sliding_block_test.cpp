// The rigid sliding block against closed-form solutions.
#include "spectra/sliding_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/error.h"
#include "model/params.h"

namespace osc {
namespace {

RawRecord Record(std::vector<double> t, std::vector<double> a) { return {t, a, {}}; }

TEST(SlidingBlock, RampIsExactWhateverItsPoints) {
  // a_g = k t on [0, 1] s with k = 2 a_y, then at rest. By hand: the slide
  // starts at t1 = 0.5 s; w(t) = k (t^2 - t1^2) / 2 - a_y (t - t1), so
  // w(1) = 0.375 k - 0.5 a_y = a_y / 4 and the displacement up to 1 s is
  // k / 12 - a_y / 8 = a_y / 24; after it w falls at a_y, for w / a_y =
  // 0.25 s, over w^2 / (2 a_y) = a_y / 32. In all 7 a_y / 96, ending at 1.25 s.
  const double ky = 0.1, ay = ky * kGravity, k = 2 * ay;
  const RawRecord two = Record({0, 1}, {0, k});
  const RawRecord four = Record({0, 0.3, 0.5, 1}, {0, 0.3 * k, 0.5 * k, k});
  for (const RawRecord* r : {&two, &four}) {
    const SlidingResult s = SlidingBlockResponse(*r, 1.0, ky, false);
    EXPECT_NEAR(s.displacementM, 7 * ay / 96, 1e-15);
    EXPECT_NEAR(s.lastSlideEndS, 1.25, 1e-14);
    EXPECT_NEAR(s.slidingDurationS, 0.75, 1e-14);
  }
  // Scaling the record by 0.5 keeps it at or below a_y: no slide.
  const SlidingResult none = SlidingBlockResponse(two, 0.5, ky, false);
  EXPECT_EQ(none.displacementM, 0.0);
  EXPECT_LT(none.lastSlideEndS, 0.0);
}

TEST(SlidingBlock, RectangularPulseBothDirectionsAndOneWay) {
  // a_g = A on [0, t0], then at rest: w grows at A - a_y to (A - a_y) t0
  // and falls at a_y afterwards; the block stops at A t0 / a_y having slid
  // A (A - a_y) t0^2 / (2 a_y) (the pulse solution of the rigid block).
  struct Case {
    double aG, ky, t0S;
  };
  for (const Case& c : {Case{0.3, 0.1, 0.5}, Case{1.0, 0.25, 0.2}, Case{0.11, 0.1, 2.0}}) {
    const double A = c.aG * kGravity, ay = c.ky * kGravity;
    const double expected = A * (A - ay) * c.t0S * c.t0S / (2 * ay);
    for (double sign : {1.0, -1.0}) {
      const RawRecord pulse = Record({0, c.t0S}, {sign * A, sign * A});
      const SlidingResult s = SlidingBlockResponse(pulse, 1.0, c.ky, false);
      EXPECT_NEAR(s.displacementM, expected, 1e-12 * expected) << c.aG << " " << sign;
      EXPECT_NEAR(s.lastSlideEndS, A * c.t0S / ay, 1e-12);
      // One-way: the positive pulse drives the block, the negative one not.
      const SlidingResult one = SlidingBlockResponse(pulse, 1.0, c.ky, true);
      EXPECT_NEAR(one.displacementM, sign > 0 ? expected : 0.0, 1e-12 * expected);
    }
  }
}

TEST(SlidingBlock, HalfSinePulseMatchesItsClosedForm) {
  // a_g = A sin(w t) on [0, pi / w], then at rest, A = 0.5 g, k_y = 0.1:
  // the slide starts at sin(w t1) = a_y / A and its speed
  //   v(t) = (A / w)(cos w t1 - cos w t) - a_y (t - t1)
  // is still above 0 at te = pi / w (checked below), so the displacement is
  //   (A / w) cos(w t1) (te - t1) + a_y / w^2 - a_y (te - t1)^2 / 2
  // up to te, plus v(te)^2 / (2 a_y) afterwards.
  const double A = 0.5 * kGravity, ky = 0.1, ay = ky * kGravity;
  const double w = 2 * std::numbers::pi, te = std::numbers::pi / w;
  const double t1 = std::asin(ay / A) / w, c1 = std::cos(w * t1);
  const double vEnd = (A / w) * (c1 + 1) - ay * (te - t1);
  ASSERT_GT(vEnd, 0);
  const double expected = (A / w) * c1 * (te - t1) + ay / (w * w) - ay * (te - t1) * (te - t1) / 2 +
                          vEnd * vEnd / (2 * ay);
  // Sampled finely: the line between samples departs from the sine by
  // A (w dt)^2 / 8 at most, 1e-9 of A here.
  const int n = 20000;
  RawRecord r;
  for (int i = 0; i <= n; ++i) {
    const double t = te * i / n;
    r.time.push_back(t);
    r.acc.push_back(i == n ? 0.0 : A * std::sin(w * t));
  }
  const SlidingResult s = SlidingBlockResponse(r, 1.0, ky, false);
  EXPECT_NEAR(s.displacementM, expected, 1e-7 * expected);
  EXPECT_NEAR(s.lastSlideEndS, te + vEnd / ay, 1e-7);
}

TEST(SlidingBlock, AlternatingPulsesSlideBackAndForth) {
  // +A on [0, 1] s, a ramp to -A over 1e-9 s, -A up to 2 s, then at rest;
  // A = 2 a_y. By hand (the ramp taken as a jump):
  const double A = 0.2 * kGravity, ay = 0.1 * kGravity, e = 1e-9;
  const RawRecord r = Record({0, 1, 1 + e, 2 + e}, {A, A, -A, -A});
  const SlidingResult s = SlidingBlockResponse(r, 1.0, 0.1, false);
  // - [0, 1]: the speed grows at A - a_y = a_y to a_y; u = -a_y / 2.
  // - from 1 s it falls at A + a_y = 3 a_y and stops at 4/3 s, over
  //   a_y^2 / (2 x 3 a_y) = a_y / 6 more: u = -2 a_y / 3.
  // - -A < -a_y at once drives it the other way at A - a_y = a_y up to 2 s:
  //   speed 2 a_y / 3, u += a_y (2/3)^2 / 2 = 2 a_y / 9;
  // - at rest after it, the speed falls at a_y over 2/3 s: u += 2 a_y / 9.
  // Net |u| = 2 a_y / 9, the last slide ending at 8/3 s after 8/3 s of sliding.
  const double expected = ay / 2 + ay / 6 - 2 * ay / 9 - 2 * ay / 9;
  EXPECT_NEAR(s.displacementM, std::fabs(expected), 1e-7);
  EXPECT_NEAR(s.lastSlideEndS, 2 + 2.0 / 3, 1e-7);
  EXPECT_NEAR(s.slidingDurationS, 4.0 / 3 + 2.0 / 3 + 2.0 / 3, 1e-7);
}

// An independent integration: each interval cut into `sub` substeps with
// the ground acceleration held at the substep's middle; within a substep the
// speed is a line, a stop falls where it crosses zero, and the rest of the
// substep goes on from there (sticking, or sliding the other way).
SlidingResult BruteForce(const RawRecord& r, double ky, bool oneWay, int sub) {
  const double ay = ky * kGravity;
  double v = 0, u = 0, last = -1;
  for (std::size_t k = 0; k + 1 < r.time.size(); ++k) {
    const double h = (r.time[k + 1] - r.time[k]) / sub;
    for (int j = 0; j < sub; ++j) {
      const double ag = r.acc[k] + (r.acc[k + 1] - r.acc[k]) * (j + 0.5) / sub;
      for (double left = h; left > 0;) {
        int d = v > 0 ? 1 : v < 0 ? -1 : 0;
        if (d == 0) {
          if (ag > ay) d = -1;
          else if (ag < -ay && !oneWay) d = 1;
          else break;
        }
        const double acc = -d * ay - ag, vn = v + acc * left;
        if (vn * d < 0) {
          const double x = -v / acc;
          u += v * x / 2;
          v = 0;
          left -= x;
          last = r.time[k] + (j + 1) * h - left;
        } else {
          u += (v + vn) / 2 * left;
          v = vn;
          left = 0;
        }
      }
    }
  }
  if (v != 0) {
    u += v * std::fabs(v) / (2 * ay);
    last = r.time.back() + std::fabs(v) / ay;
  }
  return {std::fabs(u), last, 0};
}

TEST(SlidingBlock, AgreesWithAFineIndependentIntegration) {
  // A record of three sines (0.4 g at 1.3 Hz, 0.25 g at 3.1 Hz, 0.15 g at
  // 0.45 Hz) at 0.02 s over 12 s: slides both ways, stops where the ground
  // acceleration is beyond the other yield level, and restarts.
  RawRecord r;
  for (int i = 0; i <= 600; ++i) {
    const double t = 0.02 * i, w = 2 * std::numbers::pi;
    r.time.push_back(t);
    r.acc.push_back(kGravity * (0.4 * std::sin(w * 1.3 * t) + 0.25 * std::sin(w * 3.1 * t + 1) +
                                0.15 * std::sin(w * 0.45 * t + 2)));
  }
  for (double ky : {0.05, 0.1, 0.3})
    for (bool oneWay : {false, true}) {
      const SlidingResult exact = SlidingBlockResponse(r, 1.0, ky, oneWay);
      const SlidingResult fine = BruteForce(r, ky, oneWay, 400);
      // The substeps' error falls as their length squared: 1e-7 of the
      // displacement at 400 per interval, checked against 100 and 1600.
      EXPECT_NEAR(exact.displacementM, fine.displacementM, 1e-6 * fine.displacementM)
          << ky << " " << oneWay;
      EXPECT_NEAR(exact.lastSlideEndS, fine.lastSlideEndS, 1e-6) << ky << " " << oneWay;
    }
}

TEST(SlidingBlock, RefusesBadInputs) {
  const RawRecord r = Record({0, 1}, {0, 1});
  for (double ky : {0.0, -0.1, std::nan("")})
    EXPECT_THROW(SlidingBlockResponse(r, 1.0, ky, false), Error) << ky;
  EXPECT_THROW(SlidingBlockResponse(Record({0}, {0}), 1.0, 0.1, false), Error);
}

}  // namespace
}  // namespace osc
