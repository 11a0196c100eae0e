// A fresh folder of its own under the system's temporary folder, removed with
// its contents when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace osctest {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  // Writes `contents` as they are to a file of this folder; returns its path.
  fs::path Write(const std::string& name, std::string_view contents) const;

 private:
  fs::path path_;
};

}  // namespace osctest
