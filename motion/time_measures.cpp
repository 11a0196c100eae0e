// The measures read from the samples and their integrals.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/params.h"  // kGravity
#include "motion/husid.h"
#include "motion/integration.h"
#include "motion/intensity_measures.h"

namespace osc {

namespace {

// The length of [0, h] on which the linear function from y0 to y1 is >= c.
double LengthAtOrAbove(double y0, double y1, double h, double c) {
  if (y0 >= c && y1 >= c) return h;
  if (y0 < c && y1 < c) return 0.0;
  const double cross = (c - y0) / (y1 - y0) * h;  // where it passes c
  return y0 >= c ? cross : h - cross;
}

}  // namespace

double TimeAtOrAbove(const RawRecord& rec, double level) {
  // |a| >= c is a >= c or -a >= c; for c > 0 the two never overlap.
  double total = 0.0;
  for (size_t i = 0; i + 1 < rec.acc.size(); ++i) {
    const double h = rec.time[i + 1] - rec.time[i];
    total += LengthAtOrAbove(rec.acc[i], rec.acc[i + 1], h, level);
    total += LengthAtOrAbove(-rec.acc[i], -rec.acc[i + 1], h, level);
  }
  return total;
}

IntensityMeasures TimeDomainMeasures(const RawRecord& rec, double thresholdG) {
  IntensityMeasures m;
  const GroundHistories h = Integrate(rec);
  double pga = 0, pgv = 0, pgd = 0, cav = 0;
  for (size_t i = 0; i < rec.acc.size(); ++i) {
    pga = std::max(pga, std::fabs(rec.acc[i]));
    pgv = std::max(pgv, std::fabs(h.vel[i]));
    pgd = std::max(pgd, std::fabs(h.disp[i]));
    if (i + 1 < rec.acc.size())
      cav += (rec.time[i + 1] - rec.time[i]) * (std::fabs(rec.acc[i]) + std::fabs(rec.acc[i + 1])) /
             2.0;
  }
  m.pgaG = pga / kGravity;
  m.pgvMS = pgv;
  m.pgdM = pgd;
  m.cavMS = cav;
  m.pgvPgaS = pga > 0 ? pgv / pga : 0.0;

  const std::vector<double> husid = HusidIntegral(rec);
  m.ariasMS = std::numbers::pi / (2.0 * kGravity) * husid.back();
  const double t5 = HusidCrossing(rec, husid, 0.05);
  m.d575S = HusidCrossing(rec, husid, 0.75) - t5;
  m.d595S = HusidCrossing(rec, husid, 0.95) - t5;
  // Between the 5 and 95 % crossings the curve rises by 0.9 of its total.
  m.aRmsG = m.d595S > 0 ? std::sqrt(0.9 * husid.back() / m.d595S) / kGravity : 0.0;

  const double level = thresholdG * kGravity;
  size_t first = rec.acc.size(), last = 0;
  for (size_t i = 0; i < rec.acc.size(); ++i) {
    if (std::fabs(rec.acc[i]) >= level) {
      first = std::min(first, i);
      last = i;
    }
  }
  m.bracketedS = first < rec.acc.size() ? rec.time[last] - rec.time[first] : 0.0;
  m.uniformS = TimeAtOrAbove(rec, level);
  return m;
}

}  // namespace osc
