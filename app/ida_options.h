// Command line of oscilab-ida.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "collapse/intensity.h"
#include "collapse/trace.h"
#include "study/study.h"

namespace osc {

struct IdaOptions {
  std::vector<StudyRecord> records;  // scale: the suite file's factor (1 otherwise)
  std::vector<std::string> suiteFiles;
  std::optional<std::string> inputFile;
  std::optional<double> alpha;
  std::vector<std::string> sets;
  IntensityMeasure im;
  TraceRules rules;  // rules.imMax 0: 100 x each record's im1
  std::optional<double> muCap, designIm;
  std::string outFile = "ida.csv";
  std::optional<std::string> capacitiesFile, fragilityFile, curvesFile;
  unsigned threads = 0;  // 0: one per hardware thread
  bool quiet = false, help = false, version = false;
  // The words of the command line that define the study (records, oscillator,
  // intensity, trace): the options of where the output goes, the thread
  // count, --quiet and the shard left out. The files' command line.
  std::vector<std::string> studyArgs;
  // --shard I/N: trace part I (from 1) of N of the records and write
  // <out>.part-I-of-N; --shard-from-env: I and N from a Slurm job array.
  std::optional<std::pair<std::size_t, std::size_t>> shard;
  bool shardFromEnv = false;
  bool merge = false;  // --merge PART...: the parts' traces into the files
  std::vector<std::string> parts;
};

// Parses the arguments after the program name; suite files are read here.
// Throws osc::Error (Kind::Input) naming the argument for a usage fault and
// (Kind::File) for a suite file that cannot be read.
IdaOptions ParseIdaOptions(const std::vector<std::string>& args);

extern const char* const kIdaUsage;

}  // namespace osc
