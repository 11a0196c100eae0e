/*
 * Carries velocity and displacement forward from zero in one pass; the time step may vary between
 * points.
 */
#include "motion/integration.h"

namespace osc {

GroundHistories Integrate(const RawRecord& rec) {
  const size_t n = rec.acc.size();
  GroundHistories h;
  h.vel.assign(n, 0.0);
  h.disp.assign(n, 0.0);
  for (size_t i = 0; i + 1 < n; ++i) {
    const double dt = rec.time[i + 1] - rec.time[i];
    const double a0 = rec.acc[i], a1 = rec.acc[i + 1];
    h.vel[i + 1] = h.vel[i] + dt * (a0 + a1) / 2.0;
    // Needs the velocity at the interval's start, hence index i.
    h.disp[i + 1] = h.disp[i] + h.vel[i] * dt + dt * dt * (2.0 * a0 + a1) / 6.0;
  }
  return h;
}

}  // namespace osc
