// The files of the design options: the target on the grid, the scales of the
// records, the target column of the statistics; and the sliding-block run.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/spectra_options.h"
#include "study/study.h"

namespace osc {

// Computes opts.design.scaling when --fit is given and it is not there yet.
// Prints a warning on standard error for each record scaled above
// --max-scale. Throws osc::Error naming the record that cannot be fitted.
void PrepareScaling(SpectraOptions& opts, const char* program);

// The design files to write (path, contents with their "# " block):
// --target-out and --scales of `study`; the records' paths in the scales
// file are those of opts.study (which a merge gives as the files read).
std::vector<std::pair<std::string, std::string>> DesignFiles(const SpectraOptions& opts,
                                                             const Study& study,
                                                             const StudyResult& result);

// The statistics text (header row first) with the target's comment lines
// before it and a column target_psa_g, when --target is given; else as is.
std::string DesignStatsText(const SpectraOptions& opts, const std::string& comments,
                            const std::string& statsCsv);

// Prints what the design files hold.
void PrintDesignSummary(const SpectraOptions& opts);

// --oscillator sliding: reads the records, computes the rows and writes
// --out (staged). Returns the exit status; throws osc::Error.
int RunSliding(const SpectraOptions& opts);

}  // namespace osc
