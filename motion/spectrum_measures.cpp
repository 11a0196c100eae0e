// The measures read from the 5 % elastic response spectrum.
#include <algorithm>
#include <exception>
#include <vector>

#include "engine/sweep_kernel.h"  // SupportedKernelWidth
#include "motion/intensity_measures.h"
#include "spectra/elastic_lanes.h"

namespace osc {

namespace {

constexpr double kStep = 0.005;  // s, the grid of every spectrum measure
constexpr double kDamping = 0.05;

}  // namespace

void AddSpectrumMeasures(const RawRecord& rec, IntensityMeasures& m) {
  // Periods as whole multiples of 0.005 s: 0.1-2.5 s by 0.005 (SI, ASI,
  // EPGA) together with 0.02-4 s by 0.01 (Tp), each computed once.
  std::vector<int> steps;
  for (int k = 20; k <= 500; ++k) steps.push_back(k);
  for (int k = 4; k <= 800; k += 2)
    if (k < 20 || k > 500) steps.push_back(k);
  std::sort(steps.begin(), steps.end());
  std::vector<double> periods(steps.size()), dampings(steps.size(), kDamping);
  for (size_t j = 0; j < steps.size(); ++j) periods[j] = steps[j] * kStep;
  const std::vector<ElasticOutcome> out =
      ElasticResponses(rec, 1.0, periods.data(), dampings.data(), periods.size(), PeakMode::Steps,
                       SupportedKernelWidth());
  for (const ElasticOutcome& o : out)
    if (o.error) std::rethrow_exception(o.error);

  double si = 0, asi = 0, psaSum = 0, best = -1;
  int psaCount = 0;
  for (size_t j = 0; j < steps.size(); ++j) {
    const ElasticPeaks& p = out[j].peaks;
    const int k = steps[j];
    if (k >= 20 && k <= 500) {
      // Trapezoid weights: half a step at the ends of the range.
      const double w = (k == 20 || k == 500) ? kStep / 2 : kStep;
      si += w * p.psvMmS / 1000.0;
    }
    if (k >= 20 && k <= 100) {
      const double w = (k == 20 || k == 100) ? kStep / 2 : kStep;
      asi += w * p.psaG;
      psaSum += p.psaG;
      ++psaCount;
    }
    if (k % 2 == 0 && p.psaG > best) {
      best = p.psaG;
      m.tpS = periods[j];
    }
  }
  m.housnerSiM = si;
  m.asiGS = asi;
  m.epgaG = psaSum / psaCount / 2.5;
}

}  // namespace osc
