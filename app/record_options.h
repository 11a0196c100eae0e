// Command line of oscilab-record: the subcommand, the records, the
// processing steps and the outputs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "motion/processing.h"
#include "study/study.h"

namespace osc {

enum class RecordCommand { Measures, Process, Fourier, Histories };

struct RecordOptions {
  RecordCommand command = RecordCommand::Measures;
  std::vector<StudyRecord> records;
  std::vector<std::string> suiteFiles;
  double thresholdG = 0.05;
  bool thresholdGiven = false;
  Processing processing;
  std::optional<double> smoothB;  // fourier: Konno-Ohmachi bandwidth
  bool padToPowerOfTwo = false;   // fourier
  std::string outFile;            // the default of the subcommand when not given
  bool at2 = false;               // process: --format at2
  bool quiet = false;
  bool help = false;
  bool version = false;
  // Where catalogue names are looked for after the current folder.
  std::filesystem::path workDir = ".";
  std::vector<std::filesystem::path> recordDirs;
};

// Parses the arguments after the program name. Throws osc::Error
// (Kind::Input) naming the offending argument for a usage fault; reads the
// suite files (their faults are Kind::File).
RecordOptions ParseRecordOptions(const std::vector<std::string>& args);

std::string RecordUsage();

// The subcommand's name: "measures", "process", ...
const char* RecordCommandName(RecordCommand c);

// The command line that gives these numbers: the subcommand, the records
// (absolute paths) and every option that changes a number, in a fixed order.
std::string RecordCommandLine(const RecordOptions& o);

}  // namespace osc
