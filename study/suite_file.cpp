#include "study/suite_file.h"

#include <cmath>
#include <string>

#include "data/line_format.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

std::vector<SuiteEntry> ParseSuiteText(std::string_view contents, std::string_view name,
                                       const std::filesystem::path& folder) {
  auto fail = [&](int line, const std::string& why) -> void {
    throw Error(Error::Kind::File,
                std::string(name) + " line " + std::to_string(line) + ": " + why);
  };
  if (contents.starts_with("\xEF\xBB\xBF")) contents.remove_prefix(3);

  std::vector<SuiteEntry> entries;
  bool headerSeen = false;
  std::size_t extraColumns = 0;  // header columns after path and scale, ignored
  int lineNo = 0;
  while (!contents.empty()) {
    ++lineNo;
    const auto end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (TrimBlanks(line).empty()) continue;

    if (!headerSeen) {
      // Comment lines ("# ...") may stand before the header.
      if (TrimBlanks(line).starts_with('#')) continue;
      std::vector<std::string_view> names;
      for (std::string_view rest = line;;) {
        const auto c = rest.find(',');
        names.push_back(TrimBlanks(rest.substr(0, c)));
        if (c == std::string_view::npos) break;
        rest.remove_prefix(c + 1);
      }
      if (names.size() < 2 || names[0] != "path" || names[1] != "scale")
        fail(lineNo, "expected the header \"path,scale\" (further columns allowed), found \"" +
                         std::string(line) + "\"");
      extraColumns = names.size() - 2;
      headerSeen = true;
      continue;
    }
    // The path is everything before the scale's comma, so that it may hold
    // commas: that comma is the last but one per further column.
    std::string_view head = line;
    bool tooFew = false;
    for (std::size_t k = 0; k < extraColumns && !tooFew; ++k) {
      const auto c = head.rfind(',');
      tooFew = c == std::string_view::npos;
      if (!tooFew) head = head.substr(0, c);
    }
    const auto comma = head.rfind(',');
    if (tooFew || comma == std::string_view::npos)
      fail(lineNo, "expected \"path,scale\"" +
                       std::string(extraColumns > 0 ? " and the header's further columns" : "") +
                       ", found \"" + std::string(line) + "\"");
    const std::string_view pathText = TrimBlanks(head.substr(0, comma));
    const std::string_view scaleText = TrimBlanks(head.substr(comma + 1));
    if (pathText.empty()) fail(lineNo, "the path is empty");
    const auto scale = ParseNumber(scaleText);
    if (!scale) fail(lineNo, "scale \"" + std::string(scaleText) + "\" is not a number");
    if (!(*scale > 0)) fail(lineNo, "scale " + std::string(scaleText) + " must be greater than 0");
    const std::filesystem::path p(pathText);
    entries.push_back({p.is_absolute() ? p : folder / p, *scale, lineNo});
  }
  if (!headerSeen)
    fail(lineNo == 0 ? 1 : lineNo, "the file is empty: expected the header \"path,scale\"");
  if (entries.empty()) fail(lineNo, "the suite holds no records");
  return entries;
}

std::vector<SuiteEntry> ReadSuiteFile(const std::filesystem::path& path) {
  return ParseSuiteText(ReadWholeFile(path), path.string(), path.parent_path());
}

}  // namespace osc
