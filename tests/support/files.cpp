/*
 * Moves whole files as raw bytes in binary mode, so line endings reach the tests unchanged. The
 * strict reader parses text from ReadFile, while WritePairFile goes through the program's own
 * writer.
 */
#include "files.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "data/line_format.h"

namespace osctest {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // Closing first flushes the buffer, so a write that fails only then is still seen by the check.
  out.close();
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

namespace {

// from_chars ignores the C locale, and the end check rejects leftovers: "1.5 " fails.
bool ParseC(std::string_view s, double& v) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

Pairs ReadResultFile(const fs::path& path) {
  const std::string text = ReadFile(path);
  Pairs out;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    ++lineNo;
    // A line ending in a bare LF runs on to the next CR LF: "1,2\n3,4\r\n" is taken as one line
    // and fails as "not two numbers". With no CR LF left, reading stops.
    const size_t eol = text.find("\r\n", pos);
    if (eol == std::string::npos) {
      ADD_FAILURE() << path << " line " << lineNo << " does not end in CR LF";
      break;
    }
    const std::string_view line(text.data() + pos, eol - pos);
    pos = eol + 2;
    const size_t comma = line.find(',');
    double a = 0, b = 0;
    if (comma == std::string_view::npos || !ParseC(line.substr(0, comma), a) ||
        !ParseC(line.substr(comma + 1), b)) {
      ADD_FAILURE() << path << " line " << lineNo << " is not two numbers: \"" << line << "\"";
      continue;
    }
    out.emplace_back(a, b);
  }
  return out;
}

void WritePairFile(const fs::path& path, const Pairs& lines) {
  osc::PairFileWriter writer(path);
  for (const auto& [a, b] : lines) writer.Write(a, b);
  writer.Close();
}

}  // namespace osctest
