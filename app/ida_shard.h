// oscilab-ida --shard / --shard-from-env / --merge: the records of a study
// split over the tasks of a job array, each part's traces written to a part
// file, and the parts merged into the same files one run writes.
//
// Part I of N traces records [floor((I-1) M / N), floor(I M / N)) of the M
// records. The part file, <out>.part-I-of-N, holds the study's command line
// and every run of its records with numbers in shortest round-trip form:
//   oscilab-ida part I of N
//   study: <words>
//   records: FIRST COUNT of M
//   record J IM_FILE IM1 IM_MAX END IM_COLLAPSE IM_NONCOLLAPSE IM_HIGHEST RESURRECTION RUNS
//   failure: TEXT
//   run IM FAILED COLLAPSED TIME MU UM_MM HAS_RESIDUAL RESIDUAL_MM RESURRECTION
//   message: TEXT
//   end
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "app/ida_options.h"
#include "app/stderr_progress.h"
#include "collapse/ida_suite.h"

namespace osc {

// <out>.part-I-of-N of the options' shard.
std::string IdaPartPath(const IdaOptions& opts);

// The records of part I of N of M: [first, first + count).
std::pair<std::size_t, std::size_t> IdaShardRecords(std::size_t m, std::size_t i, std::size_t n);

// Traces the options' part and writes its file. Returns the exit status.
int RunIdaShard(const IdaOptions& opts, StderrProgress& progress, const char* program);

// Reads the parts, rebuilds the study from their command line, checks that
// they are the N parts of one study, and writes the files of `opts` (its
// --out, --capacities, --fragility, --curves). Returns the exit status;
// throws osc::Error.
int RunIdaMerge(const IdaOptions& opts, const char* program);

// The text of part I of N (records [first, first + results.size()) of M).
std::string IdaPartText(const IdaOptions& opts, std::size_t i, std::size_t n, std::size_t first,
                        std::size_t m, const std::vector<IdaRecordResult>& results);

// The records of a part text, as IdaPartText writes it: the index of the
// first and their results. Throws osc::Error (Kind::File) naming `name`.
std::pair<std::size_t, std::vector<IdaRecordResult>> ReadIdaPartRecords(const std::string& name,
                                                                        const std::string& text);

// RunIdaMerge on parts in memory: (name for messages, text) pairs.
int MergeIdaParts(const IdaOptions& opts,
                  const std::vector<std::pair<std::string, std::string>>& texts,
                  const char* program);

}  // namespace osc
