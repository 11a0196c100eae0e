// Whether rows said to be a task's rows fit the study before they are placed:
// rows read from a file are checked so that an index edited or damaged there
// can never reach past the study's tables.
#pragma once

#include <cstddef>
#include <string>

#include "study/study.h"
#include "study/study_task.h"

namespace osc {

// Empty when `rows` are exactly the rows of task k of the study: k is one of
// its tasks; with no ductility targets one spectrum row (with RotD, one per
// percentile, each once) and no constant-ductility row, else no spectrum row and one row per
// target, each target once; every row's record, damping and period those of task k. Otherwise what
// is wrong, in words.
std::string TaskRowsFault(const Study& study, std::size_t k, const TaskRows& rows);

}  // namespace osc
