// PEER NGA AT2 files: four header lines (title, event and station, the units,
// the count and spacing of the samples), then the accelerations in g, several
// to a line. Two forms of the fourth line are in circulation:
//   NPTS=  16396, DT=   0.005 SEC      (the NGA database)
//   33750 0.0040 NPTS, DT              (the older strong-motion database)
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include "data/record.h"
#include "model/error.h"
#include "model/number_text.h"
#include "model/params.h"

namespace osc {

namespace {

constexpr int kHeaderLines = 4;

std::string_view SkipByteOrderMark(std::string_view s) {
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  return s;
}

// Splits off the next line (LF, CR LF or CR ends it); false at the end.
bool NextLine(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const size_t end = rest.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    line = rest;
    rest = {};
    return true;
  }
  line = rest.substr(0, end);
  size_t skip = end + 1;
  if (rest[end] == '\r' && skip < rest.size() && rest[skip] == '\n') ++skip;
  rest.remove_prefix(skip);
  return true;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool IsItemSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The items of a line separated by blanks, tabs or commas.
std::vector<std::string_view> Items(std::string_view line) {
  std::vector<std::string_view> items;
  size_t i = 0;
  while (i < line.size()) {
    if (IsItemSeparator(line[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && !IsItemSeparator(line[end])) ++end;
    items.push_back(line.substr(i, end - i));
    i = end;
  }
  return items;
}

// The text after "LABEL =" in an upper-cased line, up to the next blank or
// comma; nothing when the label is not followed by an equals sign.
std::optional<std::string> ValueAfterLabel(const std::string& line, const std::string& label) {
  for (size_t at = line.find(label); at != std::string::npos; at = line.find(label, at + 1)) {
    if (at > 0 && std::isalpha(static_cast<unsigned char>(line[at - 1]))) continue;
    size_t i = at + label.size();
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size() || line[i] != '=') continue;
    ++i;
    while (i < line.size() && line[i] == ' ') ++i;
    size_t end = i;
    while (end < line.size() && !IsItemSeparator(line[end])) ++end;
    return line.substr(i, end - i);
  }
  return std::nullopt;
}

struct SampleHeader {
  double npts = 0;
  double dt = 0;
};

[[noreturn]] void HeaderError(const std::string& name, int lineNo, const std::string& what) {
  throw Error(Error::Kind::File,
              name + ", line " + std::to_string(lineNo) + " (AT2 header): " + what);
}

// Reads the fourth header line in either form.
SampleHeader ReadSampleLine(std::string_view line, const std::string& name) {
  const std::string upper = Upper(line);
  const std::string shown = "\"" + std::string(TrimBlanks(line)) + "\"";
  std::string nptsText, dtText;
  if (upper.find('=') != std::string::npos) {
    const auto n = ValueAfterLabel(upper, "NPTS");
    const auto d = ValueAfterLabel(upper, "DT");
    if (!n || !d) HeaderError(name, 4, shown + " does not give NPTS= and DT=");
    nptsText = *n;
    dtText = *d;
  } else {
    // "33750 0.0040 NPTS, DT": the numbers first, then their names in order.
    std::vector<std::string_view> numbers, labels;
    for (const auto item : Items(upper)) {
      (labels.empty() && ParseNumber(item) ? numbers : labels).push_back(item);
    }
    if (numbers.size() != 2 || labels.size() != 2 ||
        !((labels[0] == "NPTS" && labels[1] == "DT") ||
          (labels[0] == "DT" && labels[1] == "NPTS"))) {
      HeaderError(name, 4, shown + " gives neither \"NPTS= n, DT= s SEC\" nor \"n s NPTS, DT\"");
    }
    const bool nptsFirst = labels[0] == "NPTS";
    nptsText = std::string(numbers[nptsFirst ? 0 : 1]);
    dtText = std::string(numbers[nptsFirst ? 1 : 0]);
  }
  SampleHeader h;
  const auto npts = ParseNumber(nptsText);
  if (!npts || *npts < 0 || std::floor(*npts) != *npts) {
    HeaderError(name, 4, "NPTS \"" + nptsText + "\" is not a whole number of points");
  }
  const auto dt = ParseNumber(dtText);
  if (!dt || !(*dt > 0)) {
    HeaderError(name, 4, "DT \"" + dtText + "\" is not a positive time step in seconds");
  }
  h.npts = *npts;
  h.dt = *dt;
  return h;
}

// Checks that the third header line gives the accelerations in g.
void CheckUnits(std::string_view line, const std::string& name) {
  const std::string key = "UNITS OF";
  const size_t at = Upper(line).find(key);
  if (at == std::string::npos) {
    HeaderError(
        name, 3,
        "\"" + std::string(TrimBlanks(line)) + "\" does not state the units (\"IN UNITS OF G\")");
  }
  // Upper-casing keeps positions, so the unit is shown as written.
  const auto after = Items(line.substr(at + key.size()));
  std::string unit = after.empty() ? std::string() : std::string(after.front());
  while (!unit.empty() && (unit.back() == '.' || unit.back() == ';')) unit.pop_back();
  if (Upper(unit) != "G") {
    HeaderError(name, 3,
                "the accelerations are in units of " +
                    (unit.empty() ? std::string("(none given)") : "\"" + unit + "\"") +
                    "; only records in units of G are read");
  }
}

}  // namespace

bool LooksLikeAt2(std::string_view contents) {
  std::string_view rest = SkipByteOrderMark(contents);
  std::string_view line;
  for (int n = 1; n <= kHeaderLines && NextLine(rest, line); ++n) {
    const std::string upper = Upper(line);
    if (n == 1 && TrimBlanks(upper).rfind("PEER", 0) == 0) return true;
    if (n == kHeaderLines) {
      return upper.find("NPTS") != std::string::npos && upper.find("DT") != std::string::npos;
    }
  }
  return false;
}

RawRecord ParseAt2Text(std::string_view contents, const std::string& name) {
  std::string_view rest = SkipByteOrderMark(contents);
  std::string_view header[kHeaderLines];
  for (int n = 0; n < kHeaderLines; ++n) {
    if (!NextLine(rest, header[n])) {
      throw Error(Error::Kind::File, name +
                                         ": the AT2 header needs four lines; the file ends after " +
                                         std::to_string(n) + (n == 1 ? " line" : " lines"));
    }
  }
  CheckUnits(header[2], name);
  const SampleHeader h = ReadSampleLine(header[3], name);
  if (h.npts > static_cast<double>(kMaxRecordPoints)) {
    throw Error(Error::Kind::File, name + ": the AT2 header gives NPTS = " + FormatNumber(h.npts) +
                                       ", more than the " + std::to_string(kMaxRecordPoints) +
                                       " points a record may hold");
  }
  const size_t npts = static_cast<size_t>(h.npts);

  RawRecord rec;
  // Never trust the header alone with the allocation: a value takes at least
  // two characters of the file.
  const size_t expect = std::min(npts, contents.size() / 2 + 1);
  rec.time.reserve(expect);
  rec.acc.reserve(expect);
  rec.line.reserve(expect);
  std::string_view line;
  int lineNo = kHeaderLines;
  size_t count = 0;
  while (NextLine(rest, line)) {
    ++lineNo;
    for (const auto item : Items(line)) {
      const auto g = ParseNumber(item);
      if (!g) {
        throw Error(Error::Kind::File, name + ", line " + std::to_string(lineNo) + ": \"" +
                                           std::string(item.substr(0, 40)) + "\" is not a number");
      }
      ++count;
      if (count <= npts) {
        const double t = static_cast<double>(count - 1) * h.dt;
        const double a = *g * kGravity;
        if (!std::isfinite(t) || !std::isfinite(a)) {
          throw Error(
              Error::Kind::File,
              name + ", line " + std::to_string(lineNo) + " (point " + std::to_string(count) +
                  "): " +
                  (std::isfinite(t) ? "the acceleration " + FormatNumber(*g) + " g times 9.81"
                                    : "the time " + std::to_string(count - 1) + " x DT (" +
                                          FormatNumber(h.dt) + " s)") +
                  " is beyond the range of a double");
        }
        rec.time.push_back(t);
        rec.acc.push_back(a);
        rec.line.push_back(static_cast<std::uint32_t>(lineNo));
      }
    }
  }
  if (count != npts) {
    throw Error(Error::Kind::File, name + ": the AT2 header gives NPTS = " + std::to_string(npts) +
                                       " but the file holds " + std::to_string(count) +
                                       (count == 1 ? " value" : " values"));
  }
  if (npts < 2) {
    throw Error(Error::Kind::File, name + " holds " + std::to_string(npts) +
                                       (npts == 1 ? " point" : " points") +
                                       "; a record needs at least two");
  }
  return rec;
}

}  // namespace osc
