/*
 * Turns the five-column energy file into parallel vectors, one point per row, with one value range
 * shared by the four energies. Each line goes through ParseRow, and the first malformed one ends
 * the load with its line number. The row count is checked last against the displacement file in
 * the same folder, so nothing is returned unless both files can be read and agree in length.
 */
#include "data/energy_history.h"

#include <string>
#include <string_view>

#include "data/line_format.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 5;

// Splits one line at its commas into exactly kColumns numbers.
bool ParseRow(std::string_view line, double (&out)[kColumns]) {
  // Each column but the last must still have a comma after it: four numbers fail at c = 3, where
  // no comma is left, and six fail at c = 4, where one remains.
  for (int c = 0; c < kColumns; ++c) {
    const size_t comma = line.find(',');
    const bool last = c == kColumns - 1;
    if (last != (comma == std::string_view::npos)) return false;
    const auto v = ParseNumber(line.substr(0, comma));
    if (!v) return false;
    out[c] = *v;
    if (!last) line.remove_prefix(comma + 1);
  }
  return true;
}

}  // namespace

EnergySeries LoadEnergyHistory(const fs::path& dir) {
  const fs::path path = dir / kDynEnergyFile;
  const std::string name = path.string();
  const std::string contents = ReadWholeFile(path);
  EnergySeries s;
  // Every curve starts at rest.
  s.time.push_back(0);
  s.input.push_back(0);
  s.kinetic.push_back(0);
  s.damping.push_back(0);
  s.spring.push_back(0);
  size_t pos = 0;
  int lineNo = 0;
  while (pos < contents.size()) {
    size_t eol = contents.find('\n', pos);
    if (eol == std::string::npos) eol = contents.size();
    std::string_view line(contents.data() + pos, eol - pos);
    // Without a final newline this lands one past the end, which ends the loop and makes the
    // blank-line search below find nothing.
    pos = eol + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      // A blank line is tolerated only at the end of the file.
      if (contents.find_first_not_of(" \t\r\n", pos) == std::string::npos) break;
      throw Error(Error::Kind::File, name + ", line " + std::to_string(lineNo) + ": empty line");
    }
    double row[kColumns];
    if (!ParseRow(line, row)) {
      throw Error(Error::Kind::File,
                  name + ", line " + std::to_string(lineNo) +
                      ": expected five numbers separated by commas (time, input, kinetic, "
                      "damping and spring energy), found \"" +
                      std::string(line.substr(0, 60)) + "\"");
    }
    s.time.push_back(row[0]);
    s.input.push_back(row[1]);
    s.kinetic.push_back(row[2]);
    s.damping.push_back(row[3]);
    s.spring.push_back(row[4]);
    // Starts at 1 because column 0 is the time, which has no place in an energy range.
    for (int c = 1; c < kColumns; ++c) {
      if (row[c] < s.range.min) s.range.min = row[c];
      if (row[c] > s.range.max) s.range.max = row[c];
    }
  }
  // The starting point did not come from the file: three rows make four points.
  const size_t lines = s.time.size() - 1;
  if (lines == 0) {
    throw Error(Error::Kind::File,
                name + ", line 1: the file holds no results (run a time history first)");
  }
  const size_t dispLines = ReadPairFile(dir / kDynDispFile).size();
  if (lines != dispLines) {
    throw Error(Error::Kind::File,
                name + " has " + std::to_string(lines) + " lines, but " + kDynDispFile + " has " +
                    std::to_string(dispLines) +
                    ": the energies are from another run (run the time history again)");
  }
  return s;
}

}  // namespace osc
