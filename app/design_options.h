// The design options of oscilab-spectra: a target spectrum, the scaling of
// the records to it, and the sliding-block study.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/run_files.h"
#include "spectra/target_spectrum.h"
#include "study/sliding_study.h"
#include "study/suite_scaling.h"

namespace osc {

struct SpectraOptions;

struct DesignOptions {
  std::optional<TargetSpectrum> target;   // --target SPEC
  std::optional<std::string> targetOut;   // --target-out FILE
  std::optional<TargetFit> fit;           // --fit TA:TB or --fit-at T1
  std::optional<std::string> scalesFile;  // --scales FILE
  bool sliding = false;                   // --oscillator sliding
  SlidingStudy slidingStudy;              // --yield-coefficients, --one-way
  // Options given that need another (for the checks after parsing).
  std::vector<std::string> needTarget, needFit, needSliding;
  bool ruleGiven = false, maxScaleGiven = false;
  // The records' fit to the target, once computed (before the study runs,
  // so that a record that cannot be fitted stops the run before any work).
  std::optional<SuiteScaling> scaling;
};

// The --help lines of the design options.
extern const char* const kDesignUsage;

// When args[i] is a design option (or "--oscillator sliding"), reads it and
// its value into `d`, moves i past the value and returns true; else false.
// Throws osc::Error naming the option for a value that cannot be used.
bool ParseDesignOption(const std::vector<std::string>& args, std::size_t& i, DesignOptions& d);

// The checks of the design options against the rest of the command line
// (after parsing and after the study is prepared): the options each needs,
// a target defined at every grid period, the fit periods, what the sliding
// study does not take. Throws osc::Error (Kind::Input).
void CheckDesignOptions(const SpectraOptions& opts);

// The design files a run writes: --target-out and --scales.
void AppendDesignOutputs(const SpectraOptions& opts, std::vector<RunFile>& outputs);

}  // namespace osc
