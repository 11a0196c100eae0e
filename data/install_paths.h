// Where the catalogue records are looked for after the working folder: the
// installed folder beside the program, then the source tree's records/.
#pragma once

#include <filesystem>
#include <vector>

namespace osc {

// The record folders for a program in `exeDir`, in search order:
// exeDir/../share/oscilab/records (the layout `cmake --install` writes, so a
// moved installation still finds its records), then the source tree's
// records/, so that a fresh build runs without installing. An empty `exeDir`
// gives the source folder alone.
std::vector<std::filesystem::path> CatalogueRecordDirs(const std::filesystem::path& exeDir);

// The folder of the running program (from /proc/self/exe), or an empty path
// when it cannot be told.
std::filesystem::path ExecutableDir();

}  // namespace osc
