// The 16/50/84 % fractile IDA curves of a suite: at fixed ductility levels,
// the IM at which each record's curve reaches that ductility, and the
// fractiles of those IMs over the records.
#pragma once

#include <vector>

#include "collapse/trace.h"

namespace osc {

// The IM at which one record's curve reaches ductility `mu`: the curve runs
// from (0, 0) through its non-collapsing runs in the order of IM, up to the
// highest non-collapsing IM of the bracket, straight between them; the first
// crossing counts. Beyond its last point the curve of a collapsed record is
// flat at imCollapse; a censored record has not reached `mu` (+infinity).
double ImAtDuctility(const RecordTrace& t, double mu);

// The fractile p (0..1) of `values`, linear between order statistics at
// position p (n - 1); +infinity when either neighbour is.
double Fractile(std::vector<double> values, double p);

struct FractileRow {
  double mu = 0;
  double p16 = 0, p50 = 0, p84 = 0;  // g
  int records = 0;                   // the records counted (failed ones left out)
};

// Levels mu = step, 2 step, ... up to the largest ductility of a
// non-collapsing run (at most 400 levels). Records that failed are left out.
std::vector<FractileRow> FractileCurves(const std::vector<RecordTrace>& traces, double step = 0.5);

}  // namespace osc
