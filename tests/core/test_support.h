// Helpers shared by the core tests: a private temporary folder, file reading
// and writing, a strict reader of result files, and synthetic ground records.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/params.h"

namespace osctest {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, std::string_view contents);

// Reads a result file strictly: every line "number,number" ending in CR LF,
// no blanks, numbers in the C form. A malformed line fails the calling test.
using Pairs = std::vector<std::pair<double, double>>;
Pairs ReadResultFile(const fs::path& path);

// A record as "time,acc" lines with 17 significant digits.
std::string RecordText(const Pairs& points);
// Writes the record to `dir/name` and returns the path.
fs::path WriteRecord(const fs::path& dir, const std::string& name, const Pairs& points);

// n + 1 points at dt spacing from t = 0: a sum of two sines under an envelope
// that rises and decays (or, when `growing`, rises linearly to the end),
// amplitude in m/s^2.
Pairs SineRecord(int n, double dt, double amplitude, double f1, double f2, bool growing = false);
// Points at irregular spacing (some intervals shorter than 1e-4 s, some not a
// whole number of 1e-3 s), pseudo-random accelerations of the given size.
Pairs IrregularRecord(int n, double amplitude);

// Switches the C library's locale to one whose decimal separator is a comma,
// built with localedef in a temporary folder, and back to "C" when it goes.
// active() is false when the locale could not be built.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale();
  ~CommaDecimalLocale();
  bool active() const { return active_; }

 private:
  TempDir dir_;
  bool active_ = false;
};

// The default parameter set with some inputs replaced, by name:
// Params({{&osc::ParamSet::TimeStep, 0.005}, {&osc::ParamSet::CyclicDeg, 0.05}}).
using ParamChange = std::pair<double osc::ParamSet::*, double>;
osc::ParamSet Params(std::initializer_list<ParamChange> changes = {});

// A strongly degrading, pinching oscillator (light mass, early yield, cyclic
// and global-stiffness degradation, every pinching term on) with the given
// cyclic degradation and time step: the fixture that drives the model through
// every branch of its degradation rules.
osc::ParamSet DegradingParams(double cyclic, double timeStep);

// The default box texts with some boxes replaced.
osc::BoxTexts Boxes(std::initializer_list<std::pair<const char*, const char*>> changes = {});

}  // namespace osctest
