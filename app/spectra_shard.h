// oscilab-spectra --shard / --shard-from-env / --merge: a study split over
// the independent jobs of a scheduler's job array, and the parts merged.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "app/spectra_options.h"
#include "app/stderr_progress.h"

namespace osc {

// I and N of a Slurm job array: I = SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN
// + 1 (SLURM_ARRAY_TASK_MIN taken as 0 when unset), N =
// SLURM_ARRAY_TASK_COUNT. Throws osc::Error (Kind::Input) naming a missing or
// bad variable.
std::pair<std::size_t, std::size_t> ShardFromEnvironment();

// Before any work: N at most the study's number of tasks, and the part file
// not one of the run's inputs nor other than a regular file. Throws
// osc::Error (Kind::Input).
void CheckShardFiles(const SpectraOptions& opts);

// Computes the part of a prepared study and writes <out>.part-I-of-N, unless
// a complete part of the same study is already there. Returns the exit status.
int RunShard(const SpectraOptions& opts, StderrProgress& progress);

// Reads the parts, rebuilds the study from their command line, checks them
// and writes the study's files. Returns the exit status; throws osc::Error.
int RunMerge(const SpectraOptions& opts);

// The words of a command line written by StudyCommandLine (words with unsafe
// characters in single quotes, a quote itself as '\'').
std::vector<std::string> SplitShellWords(const std::string& line);

}  // namespace osc
