/*
 * Builds the catalogue search list and finds the program's own folder, with an empty path standing
 * for failure.
 */
#include "data/install_paths.h"

namespace osc {

namespace fs = std::filesystem;

std::vector<fs::path> CatalogueRecordDirs(const fs::path& exeDir) {
  std::vector<fs::path> dirs;
  if (!exeDir.empty()) {
    // Folds the ".." by text alone: /opt/x/bin gives /opt/x/share/oscilab/records.
    dirs.push_back((exeDir / ".." / "share" / "oscilab" / "records").lexically_normal());
  }
  dirs.push_back(fs::path(OSCILAB_RECORDS_SOURCE_DIR));
  return dirs;
}

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace osc
