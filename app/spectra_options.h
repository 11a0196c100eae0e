// Command line of oscilab-spectra.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "spectra/study.h"

namespace osc {

struct SpectraOptions {
  Study study;                           // records, oscillator, dampings, grid, targets
  std::optional<std::string> inputFile;  // an input data file for the oscillator's parameters
  std::vector<std::string> sets;         // NAME=VALUE, applied after the input file
  std::string outFile = "spectra.csv";
  std::optional<std::string> statsFile;
  bool quiet = false;
  bool help = false;
};

// Parses the arguments after the program name; suite files are read here so
// that their faults are reported as data errors by the caller. Throws
// osc::Error (Kind::Input) naming the offending argument for a usage fault.
SpectraOptions ParseSpectraOptions(const std::vector<std::string>& args);

extern const char* const kSpectraUsage;

}  // namespace osc
