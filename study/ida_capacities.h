// The collapse capacities of an incremental dynamic analysis as a CSV table,
// one row per record: the program's capacities file and the Python module's
// columns are this one text.
#pragma once

#include <string>
#include <vector>

#include "collapse/ida_suite.h"

namespace osc {

// Header "record,im1,scale_noncollapse,scale_collapse,im_noncollapse,
// im_collapse,runs,status" and a row per result, named by `names` (the same
// count). Fields that do not apply (a censored or failed record) are empty.
std::string IdaCapacitiesTable(const std::vector<std::string>& names,
                               const std::vector<IdaRecordResult>& results);

}  // namespace osc
