// Scaling records to a target spectrum.
//
// Each record's amplitude factor f minimises
//   sum_i (ln(f PSA_rec(T_i)) - ln PSA_tgt(T_i))^2
// over the fit periods T_i, so ln f = mean_i ln(PSA_tgt(T_i) / PSA_rec(T_i)).
// The suite factor is the smallest common factor s >= 1 that brings the
// arithmetic mean of the fitted spectra to at least 90 % of the target at
// every fit period: s = max(1, max_i 0.9 PSA_tgt(T_i) / mean_r f_r PSA_r(T_i)).
// The ec8 rule asks the same and, when the target has a zero-period value,
// a mean peak ground acceleration of the scaled records of at least it:
// s >= PSA_tgt(0) / mean_r f_r PGA_r.
//
// The spectra are vectors of PSA per fit period, whatever computed them (the
// 5 % elastic spectrum of one component, or a rotated combination of two).
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace osc {

enum class SuiteRule { Asce, Ec8 };

struct RecordFit {
  double factor = 1;    // f
  double misfitLn = 0;  // sqrt(mean_i (ln(f PSA_rec) - ln PSA_tgt)^2)
};

// The fit of one record. Throws osc::Error (Kind::Input) when the spans
// differ in length or are empty, or (Kind::Arithmetic) when a PSA is not
// finite and > 0 (a record without motion has no factor).
RecordFit FitToTarget(std::span<const double> psaRec, std::span<const double> psaTgt);

// The suite factor. `fitted[r][i]` is record r's PSA at fit period i after
// its own factor; `pgaFitted[r]` its peak ground acceleration after it (g),
// used by the ec8 rule with `zeroPeriodTarget`. Throws osc::Error
// (Kind::Input) for an empty suite or lengths that differ.
double SuiteFactor(const std::vector<std::vector<double>>& fitted, std::span<const double> psaTgt,
                   SuiteRule rule, std::span<const double> pgaFitted = {},
                   std::optional<double> zeroPeriodTarget = std::nullopt);

}  // namespace osc
