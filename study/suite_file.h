// Suite files: the list of records whose spectra are computed together.
//
//   path,scale
//   records/a.AT2,1
//   b.DAT, 0.5
//
// The first line is the header "path,scale" (blanks around items allowed);
// then one record per line: its path, relative to the suite file's folder
// unless absolute, and a factor > 0 on its accelerations. A UTF-8 byte order
// mark, CR LF line ends and blank lines are accepted. The scale is what
// follows the last comma, so a path may hold commas. The header may name
// further columns after path and scale (their items are ignored; the scale
// is then the item before the last of them), and "#" comment lines may stand
// before it.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace osc {

struct SuiteEntry {
  std::filesystem::path path;  // resolved against the suite file's folder
  double scale;
  int line;  // 1-based line of the suite file
};

// Reads a suite file. Throws osc::Error (Kind::File) naming the file and the
// line: a missing or wrong header, a line without a comma, an empty path, a
// scale that is not a number or not finite and > 0, a file without records,
// a file that cannot be read.
std::vector<SuiteEntry> ReadSuiteFile(const std::filesystem::path& path);

// Parses a suite file's contents; `name` is used in messages and `folder`
// resolves relative paths.
std::vector<SuiteEntry> ParseSuiteText(std::string_view contents, std::string_view name,
                                       const std::filesystem::path& folder);

}  // namespace osc
