// A temporary folder of its own per test, and result files written into it.
#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace osc::ui::test {

using Lines = std::vector<std::pair<double, double>>;

class TempFolder {
 public:
  TempFolder();
  std::filesystem::path Path() const { return dir_.path().toStdString(); }
  std::filesystem::path File(const std::string& name) const { return Path() / name; }
  // Writes the text as it is.
  void WriteText(const std::string& name, const std::string& text) const;
  // Writes one "a,b" line per pair, each ending in CR LF.
  void WriteLines(const std::string& name, const Lines& lines) const;

 private:
  QTemporaryDir dir_;
};

}  // namespace osc::ui::test
