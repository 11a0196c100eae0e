/*
 * Scales records to a target in two stages, both in closed form. FitToTarget gives each record its
 * own factor from the mean log ratio to the target, and SuiteFactor then takes the spectra already
 * multiplied by those factors and finds one common factor for all.
 */
#include "spectra/suite_fit.h"

#include <algorithm>
#include <cmath>

#include "model/error.h"
#include "model/own_exp.h"

namespace osc {

RecordFit FitToTarget(std::span<const double> psaRec, std::span<const double> psaTgt) {
  if (psaRec.empty() || psaRec.size() != psaTgt.size())
    throw Error(Error::Kind::Input,
                "the fit needs the record's and the target's PSA at the "
                "same periods (at least one)");
  const double n = static_cast<double>(psaRec.size());
  double sum = 0;
  for (std::size_t i = 0; i < psaRec.size(); ++i) {
    if (!(psaRec[i] > 0) || !std::isfinite(psaRec[i]) || !(psaTgt[i] > 0) ||
        !std::isfinite(psaTgt[i]))
      throw Error(Error::Kind::Arithmetic,
                  "the fit needs spectral accelerations above 0 (a record without motion "
                  "cannot be scaled to a target)");
    sum += std::log(psaTgt[i] / psaRec[i]);
  }
  // The least-squares optimum is the geometric mean of the ratios: ratios 2 and 8 give ln f = ln
  // 4, so f = 4, and a misfit of ln 2 = 0.693.
  const double lnF = sum / n;
  double sq = 0;
  for (std::size_t i = 0; i < psaRec.size(); ++i) {
    const double r = lnF - std::log(psaTgt[i] / psaRec[i]);
    sq += r * r;
  }
  return {OwnExp(lnF), std::sqrt(sq / n)};
}

double SuiteFactor(const std::vector<std::vector<double>>& fitted, std::span<const double> psaTgt,
                   SuiteRule rule, std::span<const double> pgaFitted,
                   std::optional<double> zeroPeriodTarget) {
  if (fitted.empty()) throw Error(Error::Kind::Input, "the suite factor needs records");
  for (const auto& f : fitted)
    if (f.size() != psaTgt.size())
      throw Error(Error::Kind::Input, "the suite factor needs every record at the fit periods");
  const double n = static_cast<double>(fitted.size());
  // Starting at 1 means the suite is never scaled down. A target of 1.0 against a mean of 0.8 asks
  // for 0.9 / 0.8 = 1.125.
  double s = 1.0;
  for (std::size_t i = 0; i < psaTgt.size(); ++i) {
    double sum = 0;
    for (const auto& f : fitted) sum += f[i];
    s = std::max(s, 0.9 * psaTgt[i] / (sum / n));
  }
  if (rule == SuiteRule::Ec8 && zeroPeriodTarget) {
    if (pgaFitted.size() != fitted.size())
      throw Error(Error::Kind::Input, "the suite factor needs every record's PGA");
    double sum = 0;
    for (double a : pgaFitted) sum += a;
    s = std::max(s, *zeroPeriodTarget / (sum / n));
  }
  return s;
}

}  // namespace osc
