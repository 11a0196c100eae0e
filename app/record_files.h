// oscilab-record's records as read and processed, the "# " provenance lines
// of its files, and the files themselves (each written through a staging
// file, renamed only when complete).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/record_options.h"
#include "motion/processing.h"

namespace osc {

struct LoadedRecord {
  StudyRecord source;
  std::filesystem::path path;
  std::string sha256;
  RawRecord raw;              // as read, times the scale
  ProcessedRecord processed;  // after the processing steps (raw when none)
};

// Reads and processes every record. Throws osc::Error naming the record: the
// reader's faults, processing the record does not allow.
std::vector<LoadedRecord> LoadRecords(const RecordOptions& o);

// The "# " lines: program and version, the command line, each record (path,
// SHA-256, scale, points, step, duration) with its processing steps, units.
std::string RecordCommentBlock(const RecordOptions& o, const std::vector<LoadedRecord>& recs);

// The output of each subcommand, written to o.outFile.
void WriteMeasuresFile(const RecordOptions& o, const std::vector<LoadedRecord>& recs);
void WriteFourierFile(const RecordOptions& o, const std::vector<LoadedRecord>& recs);
void WriteHistoriesFile(const RecordOptions& o, const std::vector<LoadedRecord>& recs);
// The processed record as "time,acceleration" pairs after the comment block,
// or as an AT2 file (evenly spaced points only; accelerations in g).
void WriteProcessedRecord(const RecordOptions& o, const LoadedRecord& rec);

// The AT2 text of a record at step dt: four header lines (the second holds
// `title`), then the accelerations in g, five to a line.
std::string At2Text(const RawRecord& rec, double dt, const std::string& title);

}  // namespace osc
