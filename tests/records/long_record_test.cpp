// Records far longer than the catalogue's 15000 points: a million points are
// read and analysed, and the result files hold every interval.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <string>

#include "data/line_format.h"
#include "data/record.h"
#include "engine/analysis.h"
#include "model/params.h"
#include "temp_dir.h"

namespace osc {
namespace {

constexpr size_t kPoints = 1'000'000;
constexpr double kDt = 0.005;

// A ground acceleration of 1 m/s^2 at 2 Hz, one "time,acceleration" line a point.
std::string LongRecordText() {
  std::string text;
  text.reserve(kPoints * 24);
  char buf[64];
  for (size_t k = 0; k < kPoints; ++k) {
    const double t = static_cast<double>(k) * kDt;
    auto r = std::to_chars(buf, buf + sizeof buf, t);
    text.append(buf, r.ptr);
    text += ',';
    r = std::to_chars(buf, buf + sizeof buf, std::sin(2 * 3.141592653589793 * 2.0 * t));
    text.append(buf, r.ptr);
    text += '\n';
  }
  return text;
}

size_t CountLines(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  size_t n = 0;
  std::string line;
  while (std::getline(in, line)) ++n;
  return n;
}

TEST(LongRecord, AMillionPointsAreReadAndAnalysed) {
  const osctest::TempDir dir;
  const auto file = dir.Write("long.txt", LongRecordText());

  const RawRecord raw = ReadRecordFile(file);
  ASSERT_EQ(raw.time.size(), kPoints);
  EXPECT_DOUBLE_EQ(raw.time.back(), static_cast<double>(kPoints - 1) * kDt);

  // One substep per record interval keeps the run short.
  ParamSet params = DefaultParams();
  params.TimeStep = 0.005;
  RunOptions options;
  options.type = AnalysisType::Linear;
  options.record.userSupplied = true;
  options.record.userPath = "long.txt";
  options.workDir = dir.path();
  const RunResult r = RunAnalysis(params, options);
  EXPECT_EQ(r.recordPoints, kPoints);
  EXPECT_TRUE(std::isfinite(r.RespDisp));
  EXPECT_GT(r.RespDisp, 0.0);

  // One line per interval in every time-history file, the last at the end of
  // the record.
  for (const char* name : {kDynDispFile, kDynAccFile, kDynLoopsFile}) {
    EXPECT_EQ(CountLines(dir.path() / name), kPoints - 1) << name;
  }
  const auto disp = ReadPairFile(dir.path() / kDynDispFile);
  ASSERT_EQ(disp.size(), kPoints - 1);
  EXPECT_NEAR(disp.back().first, raw.time.back(), 1e-9);
}

}  // namespace
}  // namespace osc
