// What oscilab-ida computes, prepared from its options: the oscillator, the
// collapse rule, the records as read, and the words that define the study.
#pragma once

#include <string>
#include <vector>

#include "app/ida_options.h"
#include "app/ida_output.h"
#include "collapse/ida_suite.h"
#include "data/run_files.h"

namespace osc {

struct IdaStudy {
  IdaSetup setup;
  std::vector<IdaRecord> records;
  std::vector<IdaRecordInfo> info;
};

// The options' oscillator (defaults or --input, --alpha, --set), its collapse
// rule, and every record read from its file. Throws osc::Error.
IdaStudy PrepareIdaStudy(const IdaOptions& opts);

// The files the options read, and those they write (--out and the optional
// files; or the part file of a shard).
std::vector<RunFile> IdaInputs(const IdaOptions& opts);
std::vector<RunFile> IdaOutputs(const IdaOptions& opts);

}  // namespace osc
