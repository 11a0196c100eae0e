// The quantities of a study's rows: one table of name, unit and caption that
// the statistics file and the workbench both read, and one rule for which
// rows a suite statistic is taken over.
#pragma once

#include <cstddef>
#include <vector>

#include "study/study.h"
#include "study/suite_stats.h"

namespace osc {

enum class Quantity { SD, SV, SA, PSV, PSA, Ductility, Eta, Fy, Cy, R, Uy, Um, Mu };

struct QuantityInfo {
  Quantity q;
  const char* column;   // in the statistics file: "sd_mm"
  const char* label;    // in the workbench's list: "SD"
  const char* caption;  // an axis, with the unit: "SD (mm)"
};

// The table entry of q.
const QuantityInfo& InfoOf(Quantity q);

// The quantities the statistics file gives, in its order.
std::vector<QuantityInfo> StatsQuantities(const Study& study);
// The quantities the workbench offers, in its list's order.
std::vector<QuantityInfo> ShownQuantities(const Study& study);

// q of a row; NaN when the row has no such quantity (a constant-ductility row
// without a strength has none).
double ValueOf(Quantity q, const SpectrumRow& row);
double ValueOf(Quantity q, const DuctilityRow& row);

// The values a suite statistic at damping d, target t (constant ductility;
// with RotD, the percentile's index) and period p is taken over: every record's spectrum row; the
// converged constant-ductility rows only, so a period some records did not reach is given from the
// records that reached it.
std::vector<double> SuiteValues(const StudyResult& result, Quantity q, std::size_t d, std::size_t t,
                                std::size_t p);
SuiteStats SuiteStatsAt(const StudyResult& result, Quantity q, std::size_t d, std::size_t t,
                        std::size_t p);

}  // namespace osc
