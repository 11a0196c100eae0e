// Writing a finished study's files and telling what was written, the same for
// every way of computing it (one process, merged parts, MPI ranks).
#pragma once

#include <vector>

#include "app/spectra_options.h"
#include "data/run_files.h"
#include "model/error.h"
#include "study/study.h"

namespace osc {

// Writes --out (and --stats with more than one record), prints what was
// written, and returns the exit status: 3 when some constant-ductility rows
// did not converge, else 0. `program` prefixes the messages on standard
// error. Throws osc::Error when a file cannot be written.
int WriteStudyFiles(const SpectraOptions& opts, const Study& study, const StudyResult& result,
                    const char* program);

// The files WriteStudyFiles writes: --out, and --stats when given.
std::vector<RunFile> StudyOutputs(const SpectraOptions& opts);

// 2 for a command-line fault, 1 for any other.
int ExitCodeFor(const Error& e);

}  // namespace osc
