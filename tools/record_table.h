// The parameters of the twenty catalogue records.
#pragma once

#include <array>

#include "tools/synthetic_record.h"

namespace osc::gen {

// In catalogue order. The README shows the same table.
extern const std::array<RecordParams, 20> kRecordTable;

}  // namespace osc::gen
