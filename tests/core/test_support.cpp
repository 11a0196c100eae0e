#include "test_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

namespace osctest {

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "oscilab-core-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

namespace {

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

std::string RecordText(const Pairs& points) {
  std::string s;
  char buf[80];
  for (const auto& [t, a] : points) {
    std::snprintf(buf, sizeof buf, "%.17g,%.17g\n", t, a);
    s += buf;
  }
  return s;
}

fs::path WriteRecord(const fs::path& dir, const std::string& name, const Pairs& points) {
  const fs::path p = dir / name;
  WriteFile(p, RecordText(points));
  return p;
}

Pairs SineRecord(int n, double dt, double amplitude, double f1, double f2, bool growing) {
  Pairs rec;
  const double pi = std::numbers::pi;
  const double T = n * dt;
  for (int k = 0; k <= n; ++k) {
    const double t = k * dt;
    const double env = growing ? t / T : std::sin(pi * t / T);
    const double a =
        amplitude * env * (std::sin(2 * pi * f1 * t) + 0.5 * std::sin(2 * pi * f2 * t + 0.4));
    rec.emplace_back(t, a);
  }
  return rec;
}

Pairs IrregularRecord(int n, double amplitude) {
  static const double steps[] = {0.01, 0.0137, 0.02, 0.00005, 0.0333, 0.0051, 0.02};
  Pairs rec;
  unsigned state = 12345;
  double t = 0.5;
  for (int k = 0; k < n; ++k) {
    state = state * 1103515245u + 12345u;
    const double r = ((state >> 8) & 0xffff) / 65535.0 - 0.5;
    rec.emplace_back(t, 2 * amplitude * r);
    t += steps[k % 7];
  }
  return rec;
}

CommaDecimalLocale::CommaDecimalLocale() {
  WriteFile(dir_ / "comma.src",
            "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\n"
            "END LC_NUMERIC\n");
  const std::string cmd = "localedef -c -i '" + (dir_ / "comma.src").string() +
                          "' -f ANSI_X3.4-1968 '" + (dir_ / "xx_XX").string() +
                          "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) == -1) return;
  setenv("LOCPATH", dir_.path().c_str(), 1);
  active_ = std::setlocale(LC_ALL, "xx_XX") != nullptr &&
            std::string(std::localeconv()->decimal_point) == ",";
  if (!active_) std::setlocale(LC_ALL, "C");
}

CommaDecimalLocale::~CommaDecimalLocale() {
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
}

osc::BoxTexts Boxes(std::initializer_list<std::pair<const char*, const char*>> changes) {
  osc::BoxTexts b = osc::DefaultBoxTexts();
  for (const auto& [box, text] : changes) b[box] = text;
  return b;
}

osc::ParamSet Params(std::initializer_list<ParamChange> changes) {
  osc::ParamSet p = osc::DefaultParams();
  for (const auto& [field, value] : changes) p.*field = value;
  return p;
}

osc::ParamSet DegradingParams(double cyclic, double timeStep) {
  using P = osc::ParamSet;
  return Params({{&P::MassKg, 30000},
                 {&P::CyclicDeg, cyclic},
                 {&P::GlobalStiffDeg, 0.01},
                 {&P::Pinch1, 0.5},
                 {&P::Pinch2, 0.2},
                 {&P::Pinch3, 0.3},
                 {&P::Pinch4, 0.1},
                 {&P::Pinch5, 0.2},
                 {&P::ShapeProp1, 0.6},
                 {&P::ShapeProp2, 0.4},
                 {&P::YieldDisp, 0.05},
                 {&P::TimeStep, timeStep}});
}

}  // namespace osctest
