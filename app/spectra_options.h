// Command line of oscilab-spectra.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "study/study.h"

namespace osc {

struct SpectraOptions {
  Study study;                           // records, oscillator, dampings, grid, targets
  std::optional<std::string> inputFile;  // an input data file for the oscillator's parameters
  std::vector<std::string> sets;         // NAME=VALUE, applied after the input file
  std::string outFile = "spectra.csv";
  std::optional<std::string> statsFile;
  bool quiet = false;
  bool help = false;
  bool version = false;         // --version
  std::optional<double> alpha;  // --alpha X, before the --set options
  bool dampingGiven = false;    // --damping LIST was given
  // --shard I/N: compute part I (from 1) of N and write <out>.part-I-of-N.
  std::optional<std::pair<std::size_t, std::size_t>> shard;
  bool shardFromEnv = false;  // --shard-from-env: I and N from the Slurm job array
  bool merge = false;         // --merge PART...: the parts' rows into the study's files
  std::vector<std::string> parts;
  bool studyOptionGiven = false;  // an option that changes the study's numbers
};

// Parses the arguments after the program name; suite files are read here so
// that their faults are reported as data errors by the caller. Throws
// osc::Error (Kind::Input) naming the offending argument for a usage fault.
SpectraOptions ParseSpectraOptions(const std::vector<std::string>& args);

// The --help texts of oscilab-spectra and oscilab-spectra-mpi.
std::string SpectraUsage();
std::string SpectraMpiUsage();

// Reads the input data file and applies the --set options to the study's
// parameters, sets where catalogue records are looked for, and checks the
// study. Throws osc::Error.
void PrepareStudy(SpectraOptions& opts);

}  // namespace osc
