/*
 * Turns a ground-motion file into the arrays the engine computes with. The whole file is read into
 * memory, one of two parsers is picked by its contents, and the result is a raw record in m/s^2. A
 * separate normalising step divides the accelerations by the peak displacement, checks the values
 * and shifts the points to start at index 1. Parsing throws at the first fault, so a half-read
 * record is not returned. The source line kept with a point lets the later step still name it.
 */
#include "data/record.h"

#include <cmath>
#include <limits>

#include "data/line_format.h"
#include "data/safe_file.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

namespace fs = std::filesystem;

// The size is fixed at 20: a name too many does not compile, but one too few leaves a null pointer
// at the end. FindCatalogueRecord appends ".DAT", so an entry is also the stem of a file name.
const std::array<const char*, 20> kCatalogue = {
    "IMPVAL1-35", "IMPVAL2-21",  "KERN1-16",     "KERN2-18",     "LOMA-P1-26",
    "MEXCIT1-10", "MEXCIT2-17",  "NRIDGE1-60",   "NRIDGE2-88",   "NRIDGE3-34",
    "OAKWH1-28",  "OAKWH2-22",   "PACOIMA1-108", "PACOIMA2-117", "PARK040-24",
    "PARK130-27", "SANFERN1-25", "SANFERN2-13",  "S_MONIC1-88",  "S_MONIC2-37"};

RawRecord ReadRecordFile(const fs::path& path) {
  if (path.empty()) throw Error(Error::Kind::File, "cannot open the record file: no name given");
  // The limit of 20,000,000 x 50 = 1,000,000,000 bytes also keeps line numbers within the int and
  // the 32-bit values that hold them in ParseRecordText.
  const std::string contents = ReadWholeFile(path, kMaxRecordFileBytes);
  if (LooksLikeAt2(contents)) return ParseAt2Text(contents, ShownPath(path));
  return ParseRecordText(contents, ShownPath(path));
}

RawRecord ParseRecordText(std::string_view whole, const std::string& name) {
  const std::string_view contents = SkipByteOrderMark(whole);
  RawRecord rec;
  const auto isSep = [](char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  size_t i = 0;
  const size_t n = contents.size();
  int lineNo = 1;
  int pendingLine = 0;  // line of a time still waiting for its acceleration
  bool haveTime = false;
  double time = 0;
  while (i < n) {
    if (isSep(contents[i])) {
      if (contents[i] == '\n') ++lineNo;
      ++i;
      continue;
    }
    // A '#' opens a comment only where a token would start: "0.5 #x" passes, while "0.5#x" is one
    // token and goes to ParseNumber whole. The skip stops on the LF so that the separator branch
    // counts the line.
    if (contents[i] == '#') {
      // A comment to the end of the line: the steps a processed record went
      // through, written before its points.
      while (i < n && contents[i] != '\n') ++i;
      continue;
    }
    size_t end = i;
    while (end < n && !isSep(contents[end])) ++end;
    const std::string_view token = contents.substr(i, end - i);
    i = end;
    const auto value = ParseNumber(token);
    if (!value) {
      throw Error(Error::Kind::File, name + ", line " + std::to_string(lineNo) + ": \"" +
                                         ShownText(token, 40) + "\" is not a number");
    }
    if (!haveTime) {
      time = *value;
      haveTime = true;
      // A point is reported at the line of its time, even when its acceleration stands on a later
      // line.
      pendingLine = lineNo;
      continue;
    }
    haveTime = false;
    const size_t point = rec.time.size() + 1;
    if (point > kMaxRecordPoints) {
      throw Error(Error::Kind::File,
                  name + " holds more than " + std::to_string(kMaxRecordPoints) + " points");
    }
    // Written as a negation so that a NaN time, which compares false, is refused like an equal or
    // earlier one.
    if (!rec.time.empty() && !(time > rec.time.back())) {
      throw Error(Error::Kind::File, name + ", line " + std::to_string(pendingLine) + " (point " +
                                         std::to_string(point) + "): time " + FormatNumber(time) +
                                         " s does not come after the previous point's " +
                                         FormatNumber(rec.time.back()) + " s");
    }
    rec.time.push_back(time);
    rec.acc.push_back(*value);
    rec.line.push_back(static_cast<std::uint32_t>(pendingLine));
  }
  if (haveTime) {
    throw Error(Error::Kind::File,
                name + ", line " + std::to_string(pendingLine) +
                    ": the file ends in the middle of a point (an odd count of numbers): "
                    "time " +
                    FormatNumber(time) + " has no acceleration");
  }
  if (rec.time.size() < 2) {
    throw Error(Error::Kind::File, name + " holds " + std::to_string(rec.time.size()) +
                                       (rec.time.size() == 1 ? " point" : " points") +
                                       "; a record needs at least two");
  }
  return rec;
}

GroundRecord NormaliseRecord(const RawRecord& raw, double peakDisp, const std::string& name) {
  // This also catches -0.0, which compares equal to 0.0. Without it the division would give
  // infinities or NaN, and the loop below would blame the file's points.
  if (peakDisp == 0.0) {
    throw Error(Error::Kind::Arithmetic,
                "division by zero: the record's accelerations are divided by Displacement @ "
                "Peak, which is 0");
  }
  GroundRecord g;
  g.RecTime.resize(raw.time.size() + 1, 0.0);
  g.RecAcc.resize(raw.acc.size() + 1, 0.0);
  const auto where = [&](size_t k) {
    std::string s = name;
    if (k < raw.line.size()) s += ", line " + std::to_string(raw.line[k]);
    return s + " (point " + std::to_string(k + 1) + "): ";
  };
  for (size_t k = 0; k < raw.time.size(); ++k) {
    const double t = raw.time[k];
    const double a = raw.acc[k] / peakDisp;
    if (!std::isfinite(t)) {
      throw Error(Error::Kind::File,
                  where(k) + "the time " + FormatNumber(t) + " s is beyond the range of a double");
    }
    if (!std::isfinite(a)) {
      throw Error(Error::Kind::File, where(k) + "the acceleration " + FormatNumber(raw.acc[k]) +
                                         " m/s^2 divided by Displacement @ Peak (" +
                                         FormatNumber(peakDisp) +
                                         ") is beyond the range of a double");
    }
    if (k > 0) {
      const double gap = t - raw.time[k - 1];
      // Both tests are needed: times -1e308 and 1e308 are finite but their gap overflows to
      // infinity, while equal, reversed or subnormally close times fall below the smallest normal
      // double.
      if (!std::isfinite(gap) || gap < std::numeric_limits<double>::min()) {
        throw Error(Error::Kind::File, where(k) + "the point lies " + FormatNumber(gap) +
                                           " s after the previous one; the intervals of a "
                                           "record must be between 1e-308 s and 1e308 s long");
      }
    }
    g.RecTime[k + 1] = t;
    g.RecAcc[k + 1] = a;
  }
  return g;
}

fs::path FindCatalogueRecord(const std::string& name, const fs::path& workDir,
                             const std::vector<fs::path>& recordDirs) {
  const std::string file = name + ".DAT";
  const fs::path local = workDir / file;
  std::error_code ec;
  // With the error_code overload, a folder that cannot be examined counts as not holding the file
  // instead of throwing.
  if (fs::exists(local, ec)) return local;
  for (const auto& dir : recordDirs) {
    const fs::path candidate = dir / file;
    if (fs::exists(candidate, ec)) return candidate;
  }
  return local;
}

}  // namespace osc
