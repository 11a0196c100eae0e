// A study's records scaled to a target spectrum: the fit periods, each
// record's factor, the suite factor, and the files that tell them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "spectra/suite_fit.h"
#include "spectra/target_spectrum.h"
#include "study/study.h"

namespace osc {

// How the records are fitted: over the grid periods in [loS, hiS], or at one
// period (atS).
struct TargetFit {
  std::optional<double> loS, hiS;  // --fit TA:TB
  std::optional<double> atS;       // --fit-at T1
  SuiteRule rule = SuiteRule::Asce;
  double maxScale = 10;  // factors above it are flagged
};

// The fit periods: the study's grid periods in [TA, TB] (at least three; the
// range inside the grid's first and last period), or T1 alone. Throws
// osc::Error (Kind::Input) naming the option.
std::vector<double> FitPeriods(const Study& study, const TargetFit& fit);

struct RecordScale {
  double fitFactor = 1, suiteFactor = 1;
  double scale = 1;  // the record's own scale x fit factor x suite factor
  double misfitLn = 0;
  bool overCap = false;  // scale / own scale above the cap
};

struct SuiteScaling {
  std::vector<double> periods;    // the fit periods
  std::vector<double> targetPsa;  // the target there (g)
  std::vector<RecordScale> records;
  double suiteFactor = 1;
};

// The 5 % elastic PSA (g) of the study's record `index` (with its own scale)
// at `periods`, peaks at every step: the spectra the fit uses by default. In
// a study of rotated spectra (--rotd), the RotD PSA of its first percentile
// at 5 %, peaks at every step.
std::vector<double> FitSpectrumOf(const Study& study, std::size_t index,
                                  const std::vector<double>& periods);

// The PSA (g) of record `index` at `periods` that the fit matches to the
// target: FitSpectrumOf, or another spectrum of the record (a rotated
// spectrum of two components, say) given to ScaleSuite.
using FitSpectrum =
    std::function<std::vector<double>(std::size_t index, const std::vector<double>& periods)>;

// Fits every record of the study to the target and finds the suite factor;
// `spectrum` gives the records' PSA (FitSpectrumOf when empty). Throws
// osc::Error naming the record that cannot be fitted.
SuiteScaling ScaleSuite(const Study& study, const TargetSpectrum& target, const TargetFit& fit,
                        const FitSpectrum& spectrum = {});

// The lines "# target: ..." (and the fit's, when `fit` is given) added to the
// comment block of the files that use a target.
std::string TargetCommentLines(const TargetSpectrum& target, const TargetFit* fit,
                               const SuiteScaling* scaling);

// "period_s,psa_g" and the target at each grid period.
std::string TargetCsv(const Study& study, const TargetSpectrum& target);

// "path,scale,fit_factor,suite_factor,misfit_ln" and one row per record.
// Throws osc::Error (Kind::Input) for a path holding a line break (it could
// not be read back as a suite).
std::string ScalesCsv(const Study& study, const SuiteScaling& scaling);

// The statistics CSV text with a last column target_psa_g: the target at the
// period of each row (found by the header's period_s column).
std::string WithTargetColumn(const std::string& statsCsv, const TargetSpectrum& target);

}  // namespace osc
