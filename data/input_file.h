// The input data file: one line of 18 items that keeps the parameter boxes
// (all but the In-Cycle box) between uses of the program.
#pragma once

#include <array>
#include <filesystem>

#include "model/params.h"

namespace osc {

// The input data file, in the working folder.
inline constexpr const char* kInputDataFile = "indat.dat";

// The boxes of the 18 items in file order; item 8, the fixed degradation
// increment, has no box (nullptr).
extern const std::array<const char*, 18> kInputFileBoxes;

// Writes the parameter boxes to `path`. The stiffness box's text is written as
// typed, in quotes; every other box must hold a number. On any failure (a box
// that is not a number, a stiffness text with a double quote or a line break,
// an unwritable folder) nothing is written and the old file stays whole.
// Throws osc::Error.
void SaveInputFile(const std::filesystem::path& path, const BoxTexts& boxes);

// Reads `path` and returns the texts of the seventeen boxes it holds (all but
// Text23, the In-Cycle box). All 18 items are read and checked before
// anything is returned. Throws osc::Error for a missing file, fewer than 18
// items, or a non-number where a number belongs.
BoxTexts LoadInputFile(const std::filesystem::path& path);

}  // namespace osc
