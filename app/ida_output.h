// The files of oscilab-ida: every run, the records' capacities, the
// fragility and the fractile curves, each with the same "# " provenance
// block.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/ida_options.h"
#include "collapse/fragility.h"
#include "collapse/ida_suite.h"
#include "study/study_csv.h"  // ShellWord

namespace osc {

// What was read of each record for the provenance block.
struct IdaRecordInfo {
  std::string path;
  std::string sha256;
  std::size_t points = 0;
  double dtS = 0, durationS = 0, pgaG = 0;  // pga as in the file
};

struct IdaReport {
  const IdaOptions* opts = nullptr;
  const IdaSetup* setup = nullptr;
  std::vector<IdaRecordInfo> info;
  std::vector<IdaRecordResult> results;
};

std::string IdaCommentBlock(const IdaReport& r);
std::string IdaRunsCsv(const IdaReport& r);
std::string IdaCapacitiesCsv(const IdaReport& r);
// The fit from the collapsed and censored records; absent below two
// distinct capacities.
std::optional<FragilityFit> IdaFit(const IdaReport& r);
std::string IdaFragilityCsv(const IdaReport& r, const FragilityFit& fit);
std::string IdaCurvesCsv(const IdaReport& r);

// Writes --out and the optional files (all staged, renamed together) and
// prints a summary unless quiet. Returns the exit status: 1 when the
// fragility cannot be fitted (its file is then not written). Throws
// osc::Error when a file cannot be written.
int WriteIdaFiles(const IdaReport& r, const char* program);

}  // namespace osc
