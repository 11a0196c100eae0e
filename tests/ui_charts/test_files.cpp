/*
 * Makes a temporary folder, throwing if that fails, and fills it with raw text or with pair lines
 * through PairFileWriter, which is closed explicitly once the last pair is written.
 */
#include "test_files.h"

#include <fstream>
#include <stdexcept>

#include "data/line_format.h"

namespace osc::ui::test {

TempFolder::TempFolder() {
  if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

void TempFolder::WriteText(const std::string& name, const std::string& text) const {
  std::ofstream out(File(name), std::ios::binary);
  out << text;
}

void TempFolder::WriteLines(const std::string& name, const Lines& lines) const {
  osc::PairFileWriter writer(File(name));
  for (const auto& [a, b] : lines) writer.Write(a, b);
  writer.Close();
}

}  // namespace osc::ui::test
