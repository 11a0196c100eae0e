#include "temp_dir.h"

#include <stdexcept>

#include <stdlib.h>

#include "files.h"

namespace osctest {

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "oscilab-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed for " + templ);
  path_ = templ;
}

TempDir::~TempDir() {
  // Tests take permissions away to make writes fail; give them back first.
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

fs::path TempDir::Write(const std::string& name, std::string_view contents) const {
  const fs::path p = path_ / name;
  WriteFile(p, contents);
  return p;
}

}  // namespace osctest
