// Command line of oscilab-spectra.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/design_options.h"
#include "data/run_files.h"
#include "study/study.h"

namespace osc {

struct SpectraOptions {
  Study study;                           // records, oscillator, dampings, grid, targets
  std::optional<std::string> inputFile;  // an input data file for the oscillator's parameters
  std::vector<std::string> sets;         // NAME=VALUE, applied after the input file
  std::string outFile = "spectra.csv";
  std::optional<std::string> statsFile;
  std::optional<std::string> plotFile;  // --plot FILE: a picture of --out (and --stats)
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
  bool studyOptionGiven = false;        // an option that changes the study's numbers
  std::vector<std::string> suiteFiles;  // as given, for the check of the run's files
  // oscilab-spectra-mpi: seconds a rank holding tasks may stay silent, on top
  // of the time its tasks are expected to take.
  std::optional<double> rankTimeoutS;
  // Warnings about the study (records listed twice), for the program to show.
  std::vector<std::string> warnings;
  DesignOptions design;  // target spectrum, scaling to it, sliding block
};

// Parses the arguments after the program name; suite files are read here so
// that their faults are reported as data errors by the caller. Throws
// osc::Error (Kind::Input) naming the offending argument for a usage fault.
//
// A record file's name in the study is its absolute path: a relative path on
// the command line is taken from the current folder, one in a suite file from
// the suite file's folder, and the folder is made canonical ("." and "..",
// symbolic links of folders resolved; the file's own name kept as given). So
// the record column, the "# command:" line and the parts of a sharded study
// are the same whichever folder the program runs in. Catalogue names stay
// names.
SpectraOptions ParseSpectraOptions(const std::vector<std::string>& args);

// The absolute path of a record file: its folder made canonical ("." and
// "..", symbolic links of folders resolved), its own name as given.
std::string StudyPath(const std::filesystem::path& p);

// The --help texts of oscilab-spectra and oscilab-spectra-mpi.
std::string SpectraUsage();
std::string SpectraMpiUsage();

// Reads the input data file and applies the --set options to the study's
// parameters, sets where catalogue records are looked for, and checks the
// study. Throws osc::Error.
void PrepareStudy(SpectraOptions& opts);

// Checks, before any work, that no output of the run (`outputs`: --out and
// --stats, or the part file) is one of its inputs (the record files, suite
// files, the --input file, the parts being merged) or another output, and
// that an existing output is a regular file or a link. Throws osc::Error.
void CheckSpectraFiles(const SpectraOptions& opts, const std::vector<RunFile>& outputs);

}  // namespace osc
