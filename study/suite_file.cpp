/*
 * Turns the text of a suite file into entries in one pass over its lines. ReadSuiteFile loads the
 * file and hands the text to ParseSuiteText with the file's own folder as the base of relative
 * paths. The first line that is neither blank nor a comment goes to ColumnsOf, whose answer fixes
 * how the later lines are split: at the last comma, or into quoted fields by SplitFields. The
 * first bad line ends the parse with an error carrying its number, so a returned list is complete
 * and holds at least one entry.
 */
#include "study/suite_file.h"

#include <cmath>
#include <optional>
#include <string>

#include "data/line_format.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

namespace {

// The fields of one line, split at commas outside double quotes, each with
// its blanks trimmed and its quotes removed (a doubled quote inside quotes is
// one quote). Nothing when a quote is left open.
std::optional<std::vector<std::string>> SplitFields(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  // Trimming follows the removal of the quotes, so blanks just inside a pair of quotes are lost as
  // well.
  for (std::string& f : fields) f = std::string(TrimBlanks(f));
  return fields;
}

// Where each column the reader uses stands; -1: absent.
struct Columns {
  int count = 0, path = -1, scale = -1, path2 = -1;
  bool legacy = false;  // "path,scale": the scale after the last comma
};

std::optional<Columns> ColumnsOf(std::string_view header) {
  Columns c;
  const auto comma = header.rfind(',');
  // Only this exact pair selects the last-comma rule. "path,scale,x" fails here, since the text
  // before its last comma is "path,scale", and goes on to the named columns.
  if (comma != std::string_view::npos && TrimBlanks(header.substr(0, comma)) == "path" &&
      TrimBlanks(header.substr(comma + 1)) == "scale") {
    c.legacy = true;
    return c;
  }
  const auto names = SplitFields(header);
  if (!names) return std::nullopt;
  c.count = static_cast<int>(names->size());
  for (int i = 0; i < c.count; ++i) {
    const std::string& n = (*names)[static_cast<std::size_t>(i)];
    int* slot = n == "path" ? &c.path : n == "scale" ? &c.scale : n == "path2" ? &c.path2 : nullptr;
    if (!slot) continue;  // a column the reader does not use
    if (*slot >= 0) return std::nullopt;
    *slot = i;
  }
  if (c.path < 0 || c.scale < 0) return std::nullopt;
  return c;
}

}  // namespace

std::vector<SuiteEntry> ParseSuiteText(std::string_view contents, std::string_view name,
                                       const std::filesystem::path& folder) {
  // Throws on every call although it returns void, so the code after a check may dereference the
  // optional just tested.
  auto fail = [&](int line, const std::string& why) -> void {
    throw Error(Error::Kind::File,
                std::string(name) + " line " + std::to_string(line) + ": " + why);
  };
  if (contents.starts_with("\xEF\xBB\xBF")) contents.remove_prefix(3);
  const auto resolved = [&](std::string_view text) {
    const std::filesystem::path p(text);
    return p.is_absolute() ? p : folder / p;
  };

  std::vector<SuiteEntry> entries;
  std::optional<Columns> columns;
  int lineNo = 0;
  while (!contents.empty()) {
    ++lineNo;
    const auto end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    // A last line without '\n' takes all the rest. Here npos + 1 would wrap to 0, nothing would be
    // removed and the loop would not end.
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (TrimBlanks(line).empty()) continue;

    // Past the header a leading '#' has no special meaning: the line is read as a record.
    if (!columns) {
      // Comment lines ("# ...") may stand before the header.
      if (TrimBlanks(line).starts_with('#')) continue;
      columns = ColumnsOf(line);
      if (!columns)
        fail(lineNo,
             "expected the header \"path,scale\" (columns path and scale, optionally "
             "path2 and others, each named once), found \"" +
                 std::string(line) + "\"");
      continue;
    }
    std::string pathText, scaleText, path2Text;
    if (columns->legacy) {
      // "a,b.AT2,2" gives the path a,b.AT2 and the scale 2. Quotes are not interpreted here and
      // stay in the path.
      const auto comma = line.rfind(',');
      if (comma == std::string_view::npos)
        fail(lineNo, "expected \"path,scale\", found \"" + std::string(line) + "\"");
      pathText = TrimBlanks(line.substr(0, comma));
      scaleText = TrimBlanks(line.substr(comma + 1));
    } else {
      const auto fields = SplitFields(line);
      if (!fields) fail(lineNo, "a quote is left open");
      if (static_cast<int>(fields->size()) != columns->count)
        fail(lineNo, std::to_string(fields->size()) + " fields, the header names " +
                         std::to_string(columns->count) + " columns");
      pathText = (*fields)[static_cast<std::size_t>(columns->path)];
      scaleText = (*fields)[static_cast<std::size_t>(columns->scale)];
      if (columns->path2 >= 0) path2Text = (*fields)[static_cast<std::size_t>(columns->path2)];
    }
    if (pathText.empty()) fail(lineNo, "the path is empty");
    const auto scale = ParseNumber(scaleText);
    if (!scale) fail(lineNo, "scale \"" + scaleText + "\" is not a number");
    if (!(*scale > 0)) fail(lineNo, "scale " + scaleText + " must be greater than 0");
    // An empty path2 must stay empty: joined to the folder it would name the folder itself, and
    // the entry would seem to have a second component.
    entries.push_back({resolved(pathText), *scale, lineNo,
                       path2Text.empty() ? std::filesystem::path() : resolved(path2Text)});
  }
  if (!columns)
    fail(lineNo == 0 ? 1 : lineNo, "the file is empty: expected the header \"path,scale\"");
  if (entries.empty()) fail(lineNo, "the suite holds no records");
  return entries;
}

std::vector<SuiteEntry> ReadSuiteFile(const std::filesystem::path& path) {
  return ParseSuiteText(ReadWholeFile(path), path.string(), path.parent_path());
}

}  // namespace osc
