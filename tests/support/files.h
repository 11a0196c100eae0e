// Reading and writing whole files, and a strict reader of result files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace osctest {

namespace fs = std::filesystem;

using Pairs = std::vector<std::pair<double, double>>;

std::string ReadFile(const fs::path& path);
// Writes the bytes as they are; a write that fails fails the calling test.
void WriteFile(const fs::path& path, std::string_view contents);

// Reads a result file strictly: every line "number,number" ending in CR LF,
// no blanks, numbers in the C form. A malformed line fails the calling test.
Pairs ReadResultFile(const fs::path& path);

// Writes one "a,b" line per pair, each ending in CR LF, through the program's
// own result-file writer (as a run writes them).
void WritePairFile(const fs::path& path, const Pairs& lines);

}  // namespace osctest
