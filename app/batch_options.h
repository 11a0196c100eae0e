// Command line of oscilab-batch.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis.h"

namespace osc {

struct BatchOptions {
  std::optional<std::string> inputFile;  // an input data file; defaults otherwise
  double alpha = 5e-3;                   // In-Cycle (alpha), not kept in the input file
  std::vector<std::string> sets;         // NAME=VALUE parameter settings, in order
  AnalysisType type = AnalysisType::Nonlinear;
  SpectrumSweep sweep = SpectrumSweep::None;
  RecordChoice record;
  unsigned threads = 0;         // 0: one per hardware thread
  std::optional<double> muCap;  // --mu-cap
  bool quiet = false;           // no progress on standard error
  bool help = false;
  bool version = false;  // --version
};

// Parses the arguments after the program name. Throws osc::Error with a
// message naming the offending argument.
BatchOptions ParseBatchOptions(const std::vector<std::string>& args);

extern const char* const kBatchUsage;

}  // namespace osc
