// The readers of the result files: the time histories and spectra start at
// rest, keep the file order, and a file problem names the file and line.
#include "data/result_files.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "error_message.h"
#include "files.h"
#include "model/error.h"
#include "temp_dir.h"

namespace osc {
namespace {

using Lines = osctest::Pairs;

TEST(ResultFiles, TimeHistoryStartsAtRestAndKeepsTheFileOrder) {
  osctest::TempDir dir;
  // Values beyond 1000 in both directions are read as they are.
  osctest::WritePairFile(dir / "dyndisp.dat", {{0.01, 1.5}, {0.02, -2000}, {0.03, 1500}});
  osctest::WritePairFile(dir / "dynacc.dat", {{0.011, 0.1}, {0.021, 0.2}, {0.031, -0.3}});
  osctest::WritePairFile(dir / "dynloops.dat", {{9, 10}, {9, 20}, {9, -30}});

  const TimeHistorySeries s = LoadTimeHistory(dir.path());
  EXPECT_EQ(s.time, (std::vector<double>{0, 0.011, 0.021, 0.031}));
  EXPECT_EQ(s.disp, (std::vector<double>{0, 1.5, -2000, 1500}));
  EXPECT_EQ(s.acc, (std::vector<double>{0, 0.1, 0.2, -0.3}));
  EXPECT_EQ(s.force, (std::vector<double>{0, 10, 20, -30}));
}

// A file problem stops the reading with a message naming the file and line.
TEST(ResultFiles, FileProblemsNameTheFileAndLine) {
  const std::string three = "0.01,1\r\n0.02,2\r\n0.03,3\r\n";
  const std::string two = "0.01,1\r\n0.02,2\r\n";
  const std::string four = three + "0.04,4\r\n";
  struct Case {
    const char* name;
    bool spectra;
    std::map<std::string, std::string> files;  // a file not listed is missing
    std::vector<std::string> inMessage;
  };
  const Case cases[] = {
      {"missing lead", false, {{"dynacc.dat", three}, {"dynloops.dat", three}}, {"dyndisp.dat"}},
      {"missing partner", false, {{"dyndisp.dat", three}, {"dynloops.dat", three}}, {"dynacc.dat"}},
      {"empty lead",
       false,
       {{"dyndisp.dat", ""}, {"dynacc.dat", ""}, {"dynloops.dat", ""}},
       {"dyndisp.dat", "line 1"}},
      {"short partner",
       false,
       {{"dyndisp.dat", three}, {"dynacc.dat", two}, {"dynloops.dat", three}},
       {"dynacc.dat", "line 3", "dyndisp.dat"}},
      {"long partner",
       false,
       {{"dyndisp.dat", three}, {"dynacc.dat", three}, {"dynloops.dat", four}},
       {"dynloops.dat", "line 4"}},
      {"not two numbers",
       false,
       {{"dyndisp.dat", three}, {"dynacc.dat", three}, {"dynloops.dat", "1,2\r\n3;4\r\n5,6\r\n"}},
       {"dynloops.dat", "line 2"}},
      {"empty spectrum",
       true,
       {{"dispspec.dat", ""}, {"accspec.dat", ""}},
       {"dispspec.dat", "line 1"}},
      {"short spectrum partner",
       true,
       {{"dispspec.dat", three}, {"accspec.dat", two}},
       {"accspec.dat", "line 3"}},
      {"no spectra", true, {}, {"dispspec.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    osctest::TempDir dir;
    for (const auto& [name, text] : c.files) dir.Write(name, text);
    osctest::ExpectErrorNaming(
        [&] {
          if (c.spectra) {
            LoadSpectra(dir.path());
          } else {
            LoadTimeHistory(dir.path());
          }
        },
        c.inMessage);
  }
}

TEST(ResultFiles, ReadsAMillionLines) {
  osctest::TempDir dir;
  const std::size_t n = 1'000'000;
  Lines disp, acc, loops;
  disp.reserve(n);
  acc.reserve(n);
  loops.reserve(n);
  for (std::size_t i = 1; i <= n; ++i) {
    const double t = 0.001 * static_cast<double>(i);
    disp.push_back({t, static_cast<double>(i % 1000)});
    acc.push_back({t, -static_cast<double>(i % 7)});
    loops.push_back({0, static_cast<double>(i)});
  }
  osctest::WritePairFile(dir / "dyndisp.dat", disp);
  osctest::WritePairFile(dir / "dynacc.dat", acc);
  osctest::WritePairFile(dir / "dynloops.dat", loops);
  const TimeHistorySeries s = LoadTimeHistory(dir.path());
  ASSERT_EQ(s.time.size(), n + 1);
  EXPECT_DOUBLE_EQ(s.time.back(), 1000.0);
  EXPECT_DOUBLE_EQ(s.forceRange.max, 1e6);
  EXPECT_DOUBLE_EQ(s.dispRange.max, 999);
  EXPECT_DOUBLE_EQ(s.accRange.min, -6);
}

}  // namespace
}  // namespace osc
