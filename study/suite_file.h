// Suite files: the list of records whose spectra are computed together.
//
//   path,scale
//   records/a.AT2,1
//   b.DAT, 0.5
//
// The first line is the header naming the columns (blanks around items
// allowed); then one record per line: its path, relative to the suite file's
// folder unless absolute, and a factor > 0 on its accelerations. A UTF-8
// byte order mark, CR LF line ends and blank lines are accepted.
//
// With the header "path,scale" alone the scale is what follows the last
// comma, so a path may hold commas. Any other header names its columns in any
// order: path and scale once each, optionally path2 (the second horizontal
// component of a two-component record; an empty field: none), and any other
// column, which is read past (a file of scale factors with more columns is a
// suite file). Fields are then split at commas, a field in double quotes may
// hold commas and doubled quotes (RFC 4180), and every line has the header's
// number of fields. Comment lines ("# ...") may stand before the header.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace osc {

struct SuiteEntry {
  std::filesystem::path path;  // resolved against the suite file's folder
  double scale;
  int line;                     // 1-based line of the suite file
  std::filesystem::path path2;  // the second component (resolved), or empty
};

// Reads a suite file. Throws osc::Error (Kind::File) naming the file and the
// line: a missing or wrong header, a line without a comma or with another
// number of fields than the header, an empty path, a scale that is not a
// number or not finite and > 0, a file without records, a file that cannot be
// read.
std::vector<SuiteEntry> ReadSuiteFile(const std::filesystem::path& path);

// Parses a suite file's contents; `name` is used in messages and `folder`
// resolves relative paths.
std::vector<SuiteEntry> ParseSuiteText(std::string_view contents, std::string_view name,
                                       const std::filesystem::path& folder);

}  // namespace osc
