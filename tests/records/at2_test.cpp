// Reading PEER NGA AT2 files: both forms of the header, values written the
// way the database writes them, and the faults a header can carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/record.h"
#include "engine/analysis.h"
#include "error_message.h"
#include "model/error.h"
#include "model/params.h"
#include "temp_dir.h"

namespace osc {
namespace {

// The NGA form of the header, with values as the database writes them.
const char* const kNgaAt2 =
    "PEER NGA STRONG MOTION DATABASE RECORD\n"
    "Test Valley, 01/02/2003, Station A, 090\n"
    "ACCELERATION TIME SERIES IN UNITS OF G\n"
    "NPTS=      7, DT=   .0050 SEC\n"
    "  .1000E-01 -.2500E-02  0.12345E-01   -1.5E-1  .0000E+00\n"
    "  2.0E-03  -.1234E-02\n";
const std::vector<double> kNgaG = {0.01, -0.0025, 0.012345, -0.15, 0.0, 0.002, -0.001234};

// The older form: the numbers first, then "NPTS, DT"; CR LF line ends and no
// line end after the last value.
const char* const kOldAt2 =
    "PEER STRONG MOTION DATABASE RECORD. PROCESSING BY PACIFIC ENGINEERING.\r\n"
    "TEST VALLEY 01/02/03, STATION B, 000\r\n"
    "ACCELERATION TIME HISTORY IN UNITS OF G\r\n"
    "    5    0.0040    NPTS, DT\r\n"
    " -.1234E-02  .5000E-02  0.12345E-01\r\n"
    "  0.0 -0.5";
const std::vector<double> kOldG = {-0.001234, 0.005, 0.012345, 0.0, -0.5};

struct ReadCase {
  const char* label;
  const char* text;
  double dt;
  const std::vector<double>* g;
};

TEST(At2Reader, ReadsBothHeaderFormsInMetresPerSecondSquared) {
  const ReadCase cases[] = {
      {"NGA header", kNgaAt2, 0.005, &kNgaG},
      {"older header", kOldAt2, 0.004, &kOldG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(LooksLikeAt2(c.text));
    const RawRecord r = ParseAt2Text(c.text, "rec.AT2");
    ASSERT_EQ(r.time.size(), c.g->size());
    ASSERT_EQ(r.acc.size(), c.g->size());
    for (size_t k = 0; k < c.g->size(); ++k) {
      EXPECT_DOUBLE_EQ(r.time[k], static_cast<double>(k) * c.dt) << "point " << k;
      EXPECT_DOUBLE_EQ(r.acc[k], (*c.g)[k] * 9.81) << "point " << k;
    }
  }
}

TEST(At2Reader, RecognisesOnlyAt2Headers) {
  EXPECT_FALSE(LooksLikeAt2("0,0\n0.01,0.5\n0.02,-0.25\n"));
  EXPECT_FALSE(LooksLikeAt2("0 0 0.01 0.5"));
  EXPECT_FALSE(LooksLikeAt2(""));
  // An edited title line: the fourth line still gives NPTS and DT.
  EXPECT_TRUE(
      LooksLikeAt2("my record\nstation\nACCELERATION IN UNITS OF G\nNPTS= 2, DT= 0.01 SEC\n"
                   "0.1 0.2\n"));
  EXPECT_TRUE(LooksLikeAt2("\xEF\xBB\xBFPEER NGA STRONG MOTION DATABASE RECORD\n"));
}

struct FaultCase {
  const char* label;
  std::string text;
  std::vector<std::string> mustName;  // pieces the message must hold
};

std::string Header(const std::string& units, const std::string& samples) {
  return "PEER NGA STRONG MOTION DATABASE RECORD\nEvent, Station\n" + units + "\n" + samples + "\n";
}

TEST(At2Reader, FaultsNameTheFileAndTheProblem) {
  const std::string g = "ACCELERATION TIME SERIES IN UNITS OF G";
  const FaultCase cases[] = {
      {"other units",
       Header("ACCELERATION TIME SERIES IN UNITS OF CM/S/S", "NPTS= 2, DT= 0.01 SEC") + "1.0 2.0\n",
       {"bad.AT2", "line 3", "\"CM/S/S\"", "G"}},
      {"velocity file",
       Header("VELOCITY TIME SERIES IN UNITS OF CM/S", "NPTS= 2, DT= 0.01 SEC") + "1.0 2.0\n",
       {"bad.AT2", "\"CM/S\""}},
      {"no units",
       Header("ACCELERATION TIME SERIES", "NPTS= 2, DT= 0.01 SEC") + "1.0 2.0\n",
       {"bad.AT2", "line 3", "units"}},
      {"fewer values than NPTS",
       Header(g, "NPTS=      8, DT=   .0050 SEC") + "1 2 3 4 5\n6 7\n",
       {"bad.AT2", "NPTS = 8", "7 values"}},
      {"more values than NPTS",
       Header(g, "    3    0.0100    NPTS, DT") + "1 2 3\n4\n",
       {"bad.AT2", "NPTS = 3", "4 values"}},
      {"not a number",
       Header(g, "NPTS= 4, DT= 0.01 SEC") + " .1E-01 .2E-01\n .3E-01 0.4X\n",
       {"bad.AT2", "line 6", "\"0.4X\"", "not a number"}},
      {"unreadable sample line",
       Header(g, "NPTS 4 DT 0.01") + "1 2 3 4\n",
       {"bad.AT2", "line 4", "NPTS 4 DT 0.01"}},
      {"zero time step", Header(g, "NPTS= 2, DT= 0.0 SEC") + "1 2\n", {"bad.AT2", "line 4", "DT"}},
      {"fractional count",
       Header(g, "NPTS= 2.5, DT= 0.01 SEC") + "1 2\n",
       {"bad.AT2", "line 4", "NPTS \"2.5\""}},
      {"header cut short",
       "PEER NGA STRONG MOTION DATABASE RECORD\nEvent\n" + g + "\n",
       {"bad.AT2", "four lines", "after 3 lines"}},
      {"one point", Header(g, "NPTS= 1, DT= 0.01 SEC") + "0.1\n", {"bad.AT2", "at least two"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(LooksLikeAt2(c.text));
    osctest::ExpectErrorNaming([&] { ParseAt2Text(c.text, "bad.AT2"); }, c.mustName,
                               Error::Kind::File);
  }
}

TEST(At2Reader, AUserSuppliedAt2FileRunsThroughAnAnalysis) {
  const osctest::TempDir dir;
  dir.Write("quake.AT2", kNgaAt2);
  // The file is found by the name as typed, relative to the working folder.
  RunOptions options;
  options.type = AnalysisType::Linear;
  options.record.userSupplied = true;
  options.record.userPath = "quake.AT2";
  options.workDir = dir.path();
  const RunResult r = RunAnalysis(DefaultParams(), options);
  EXPECT_EQ(r.recordPoints, kNgaG.size());
  EXPECT_GT(r.RespDisp, 0.0);

  // Read through the general reader, the file gives the AT2 values.
  const RawRecord raw = ReadRecordFile(dir.path() / "quake.AT2");
  ASSERT_EQ(raw.acc.size(), kNgaG.size());
  EXPECT_DOUBLE_EQ(raw.acc[3], -0.15 * 9.81);
  EXPECT_DOUBLE_EQ(raw.time.back(), 6 * 0.005);
}

}  // namespace
}  // namespace osc
