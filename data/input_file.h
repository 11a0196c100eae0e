// The input data file: one line of 18 items that keeps the inputs (all but
// the in-cycle alpha) between uses of the program.
#pragma once

#include <array>
#include <filesystem>

#include "model/params.h"

namespace osc {

// The input data file, in the working folder.
inline constexpr const char* kInputDataFile = "indat.dat";

// The inputs of the 18 items in file order, by short name; item 8, the fixed
// degradation increment, is no input (nullptr).
extern const std::array<const char*, 18> kInputFileItems;

// Writes the inputs' texts to `path`. The stiffness text is written as typed,
// in quotes; every other text must be a number (alpha too, though it has no
// item). On any failure (a text that is not a number, a stiffness text with a
// double quote or a line break, an unwritable folder) nothing is written and
// the old file stays whole. Throws osc::Error.
void SaveInputFile(const std::filesystem::path& path, const ParamTexts& texts);

// Reads `path` and returns the texts of the seventeen inputs it holds (all
// but alpha). All 18 items are read and checked before anything is returned.
// Throws osc::Error for a missing file, fewer than 18 items, or a non-number
// where a number belongs.
ParamTexts LoadInputFile(const std::filesystem::path& path);

}  // namespace osc
