/*
 * Ties each quantity to its names, to the row field that holds it and to the rows a suite
 * statistic uses. For a statistic, SuiteStatsAt has SuiteValues collect the records' values
 * through ValueOf and passes them to ComputeSuiteStats. The statistics file's list comes from the
 * study's kind, while the workbench's list is chosen here from the study's settings.
 */
#include "study/quantities.h"

#include "study/study_kind.h"

#include <algorithm>
#include <cmath>

namespace osc {

namespace {

// InfoOf searches by `q`, so the entries need not follow the enum's order. A new enumerator needs
// an entry here: without one, InfoOf would return the first entry, SD, with its column name and
// unit.
constexpr QuantityInfo kTable[] = {
    {Quantity::SD, "sd_mm", "SD", "SD (mm)"},
    {Quantity::SV, "sv_mm_s", "SV", "SV (mm/s)"},
    {Quantity::SA, "sa_g", "SA", "SA (g)"},
    {Quantity::PSV, "psv_mm_s", "PSV", "PSV (mm/s)"},
    {Quantity::PSA, "psa_g", "PSA", "PSA (g)"},
    {Quantity::Ductility, "ductility", "Ductility demand", "Ductility demand (-)"},
    {Quantity::Eta, "eta", "\u03b7", "\u03b7 strength factor (-)"},
    {Quantity::Fy, "fy_mn", "Fy", "Fy (MN)"},
    {Quantity::Cy, "cy", "Cy", "Cy = Fy / (m g) (-)"},
    {Quantity::R, "r", "R", "R = Fe / Fy (-)"},
    {Quantity::Uy, "uy_mm", "Yield displacement", "Yield displacement (mm)"},
    {Quantity::Um, "um_mm", "Peak displacement", "Peak displacement (mm)"},
    {Quantity::Mu, "mu", "Achieved ductility", "Achieved ductility (-)"},
};

std::vector<QuantityInfo> Infos(std::initializer_list<Quantity> qs) {
  std::vector<QuantityInfo> out;
  for (Quantity q : qs) out.push_back(InfoOf(q));
  return out;
}

}  // namespace

const QuantityInfo& InfoOf(Quantity q) {
  for (const QuantityInfo& i : kTable) {
    if (i.q == q) return i;
  }
  return kTable[0];  // every enumerator is in the table
}

std::vector<QuantityInfo> StatsQuantities(const Study& study) {
  std::vector<QuantityInfo> out;
  for (Quantity q : KindOf(study).StatsQuantities(study)) out.push_back(InfoOf(q));
  return out;
}

std::vector<QuantityInfo> ShownQuantities(const Study& study) {
  using Q = Quantity;
  // The order of the tests matters: ductility targets win over RotD percentiles, and the
  // oscillator kind decides only when both lists are empty.
  if (!study.ductilityTargets.empty()) return Infos({Q::Cy, Q::R, Q::Eta, Q::Um, Q::SA});
  if (!study.rotdPercentiles.empty()) return Infos({Q::SD, Q::PSA, Q::PSV});
  switch (study.kind) {
    case OscillatorKind::Elastic: return Infos({Q::SD, Q::SA, Q::PSA, Q::PSV, Q::SV});
    case OscillatorKind::Linear: return Infos({Q::SD, Q::SA});
    case OscillatorKind::Nonlinear: return Infos({Q::SD, Q::SA, Q::Ductility});
  }
  return {};
}

double ValueOf(Quantity q, const SpectrumRow& row) {
  switch (q) {
    case Quantity::SD: return row.sdMm;
    case Quantity::SV: return row.svMmS;
    case Quantity::SA: return row.saG;
    case Quantity::PSV: return row.psvMmS;
    case Quantity::PSA: return row.psaG;
    case Quantity::Ductility: return row.ductility;
    // Quantities that belong to constant-ductility rows alone, such as Eta or Cy, end here.
    default: return NAN;
  }
}

double ValueOf(Quantity q, const DuctilityRow& row) {
  // DuctilityRowsInto fills the strength and response fields only when eta is above 0, so for
  // other rows they hold no result and must not be read.
  if (row.eta <= 0) return NAN;  // no strength found
  switch (q) {
    case Quantity::Eta: return row.eta;
    case Quantity::Fy: return row.fyMn;
    case Quantity::Cy: return row.cy;
    case Quantity::R: return row.r;
    case Quantity::Uy: return row.uyMm;
    case Quantity::Um: return row.umMm;
    case Quantity::Mu: return row.mu;
    case Quantity::SA: return row.saG;
    default: return NAN;
  }
}

std::vector<double> SuiteValues(const StudyResult& result, Quantity q, std::size_t d, std::size_t t,
                                std::size_t p) {
  // One value per record at most, in record order. Spectrum rows are used when the result has no
  // ductility targets, constant-ductility rows otherwise.
  std::vector<double> values;
  // The records, from the rows laid out (the records' descriptions may come later).
  const std::size_t perRecord = result.dampings * std::max<std::size_t>(result.targets, 1) *
                                std::max<std::size_t>(result.rotds, 1) * result.periods;
  const std::size_t rows = result.targets == 0 ? result.spectrum.size() : result.ductility.size();
  // With 2 dampings, no targets, no percentiles and 50 periods, perRecord is 2 * 1 * 1 * 50 = 100,
  // so 300 spectrum rows mean 3 records. When perRecord is 0 the count is 0, which avoids a
  // division by zero.
  const std::size_t records = perRecord ? rows / perRecord : 0;
  for (std::size_t r = 0; r < records; ++r) {
    if (result.targets == 0) {
      // With RotD, t is the percentile's index.
      values.push_back(ValueOf(q, result.SpectrumAt(r, d, p, result.rotds ? t : 0)));
    } else if (const DuctilityRow& row = result.DuctilityAt(r, d, t, p); row.converged) {
      // Rows that did not converge are skipped, not entered as NaN, so a position in `values` need
      // not be the record's index.
      values.push_back(ValueOf(q, row));
    }
  }
  return values;
}

SuiteStats SuiteStatsAt(const StudyResult& result, Quantity q, std::size_t d, std::size_t t,
                        std::size_t p) {
  return ComputeSuiteStats(SuiteValues(result, q, d, t, p));
}

}  // namespace osc
