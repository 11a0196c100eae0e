// The fixture of the analysis-run tests: a short record and a run of it in a
// private folder, with the result files marked to see which a run touches.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/analysis.h"
#include "model/error.h"
#include "model/number_text.h"
#include "test_support.h"

namespace analysis_run {

namespace fs = std::filesystem;
using osctest::Pairs;
using osctest::Params;
using osctest::ReadFile;
using osctest::ReadResultFile;
using osctest::TempDir;
using osctest::Texts;
using osctest::WriteFile;

inline const char* const kAllFiles[] = {"dyndisp.dat", "dynacc.dat", "dynloops.dat", "dispspec.dat",
                                        "accspec.dat"};

// A short record and a run of it in a private folder.
class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = osctest::SineRecord(100, 0.02, 4, 1.0, 2.6);
    osctest::WriteRecord(dir_.path(), "rec.txt", record_);
  }

  osc::RunOptions Options(osc::AnalysisType type = osc::AnalysisType::Nonlinear,
                          osc::SpectrumSweep sweep = osc::SpectrumSweep::None) const {
    osc::RunOptions o;
    o.type = type;
    o.sweep = sweep;
    o.workDir = dir_.path();
    o.record.userSupplied = true;
    o.record.userPath = "rec.txt";
    return o;
  }

  // Runs and returns the error message, or "no error".
  std::string Fails(const osc::ParamSet& params, const osc::RunOptions& o,
                    osc::RunObserver* obs = nullptr) {
    return osctest::ErrorMessageOf([&] { osc::RunAnalysis(params, o, obs); });
  }
  std::string Fails(const osc::ParamSet& params) { return Fails(params, Options()); }
  // As the window runs: the texts read first, then the run.
  std::string FailsFromTexts(const osc::ParamTexts& texts, const osc::RunOptions& o) {
    return osctest::ErrorMessageOf([&] { osc::RunAnalysis(osc::ReadParamSet(texts), o); });
  }

  // Writes a marker into all five result files.
  void MarkFiles() {
    for (const char* f : kAllFiles) WriteFile(dir_ / f, std::string("old ") + f + "\r\n");
  }
  void ExpectMarked(const std::string& what) {
    for (const char* f : kAllFiles) {
      EXPECT_EQ(ReadFile(dir_ / f), std::string("old ") + f + "\r\n") << what << ": " << f;
    }
  }

  TempDir dir_;
  Pairs record_;
};

// The time a message names as "t = <number> s".
inline double TimeIn(const std::string& msg) {
  const size_t at = msg.find("t = ");
  if (at == std::string::npos) return NAN;
  const size_t end = msg.find(' ', at + 4);
  return osc::ParseNumber(msg.substr(at + 4, end - at - 4)).value_or(NAN);
}

}  // namespace analysis_run
