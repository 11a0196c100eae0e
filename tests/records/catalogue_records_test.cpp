// The twenty catalogue records that come with the program: the committed files
// are the generator's output byte for byte, each has its nominal peak, a
// velocity that ends at rest and a spectrum peak in its intended band, each is
// found from an empty working folder and analyses with the default inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "data/line_format.h"
#include "data/record.h"
#include "engine/analysis.h"
#include "model/params.h"
#include "temp_dir.h"
#include "tools/record_table.h"

namespace osc::gen {
// Test parameters print as the record's name.
void PrintTo(const RecordParams& p, std::ostream* os) { *os << p.name; }
}  // namespace osc::gen

namespace osc {
namespace {

namespace fs = std::filesystem;

// The build passes this macro in as a string literal. The tests read the record files in this
// folder directly, and the analyses below get it as a search folder.
const fs::path kRecordsDir = OSCILAB_RECORDS_SOURCE_DIR;

fs::path RecordPath(const gen::RecordParams& p) {
  return kRecordsDir / (std::string(p.name) + ".DAT");
}

// Table and catalogue are paired by index, so a row added to or moved in one needs the same change
// in the other; a name out of order fails here.
TEST(CatalogueRecords, TableFollowsTheCatalogue) {
  for (size_t i = 0; i < kCatalogue.size(); ++i) {
    const auto& p = gen::kRecordTable[i];
    SCOPED_TRACE(p.name);
    EXPECT_STREQ(p.name, kCatalogue[i]);
    // The number after the last dash is the peak in hundredths of g.
    const std::string name = p.name;
    // Searching from the right skips digits and dashes earlier in the name: NRIDGE1-60 yields 60,
    // not 1.
    EXPECT_EQ(std::stoi(name.substr(name.rfind('-') + 1)), p.pgaHundredthsG);
    EXPECT_TRUE(p.stepHundredths == 1 || p.stepHundredths == 2);
    // Intervals plus one gives the points: 10 s at a step of 1 hundredth is 1000 intervals and
    // 1001 points.
    EXPECT_LE(std::lround(p.duration * 100 / p.stepHundredths) + 1, 15000);
    // The small factor lets the band start exactly at the ground period; its upper edge must lie
    // strictly above.
    EXPECT_LT(p.bandLow, p.groundPeriod * 1.0001);
    EXPECT_GT(p.bandHigh, p.groundPeriod);
  }
}

TEST(CatalogueRecords, CommittedFilesAreTheGeneratorsOutput) {
  const osctest::TempDir dir;
  // Both paths are quoted so that a space in either does not split the argument. The generator
  // takes the output folder as its one argument and must exit with zero before its files are
  // compared.
  const std::string command =
      std::string("\"") + OSCILAB_MAKE_RECORDS + "\" \"" + dir.path().string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const auto& p : gen::kRecordTable) {
    SCOPED_TRACE(p.name);
    const std::string made = ReadWholeFile(dir.path() / (std::string(p.name) + ".DAT"));
    const std::string kept = ReadWholeFile(RecordPath(p));
    if (made == kept) continue;
    // Stops at the first differing byte, or at the end of the shorter text when one is a prefix of
    // the other, so the offset is valid in both. Counting the line ends before it gives the line
    // number, the same in either file.
    size_t at = 0;
    while (at < made.size() && at < kept.size() && made[at] == kept[at]) ++at;
    const auto line = std::count(kept.begin(), kept.begin() + static_cast<long>(at), '\n') + 1;
    ADD_FAILURE() << RecordPath(p) << " differs from the generator's output at line " << line
                  << " (sizes " << kept.size() << " and " << made.size()
                  << "); regenerate with oscilab-make-records records";
  }
}

class EachRecord : public ::testing::TestWithParam<gen::RecordParams> {};

TEST_P(EachRecord, HasItsPeakSpacingAndEndsAtRest) {
  const auto& p = GetParam();
  const RawRecord r = ReadRecordFile(RecordPath(p));  // checks times strictly increase
  const double dt = p.stepHundredths / 100.0;
  ASSERT_EQ(r.time.size(), static_cast<size_t>(std::lround(p.duration / dt)) + 1);
  EXPECT_LE(r.time.size(), 15000u);
  EXPECT_EQ(r.time.front(), 0.0);
  EXPECT_NEAR(r.time.back(), p.duration, 1e-9);

  // Velocity starts from zero and grows by the trapezoidal rule, interval length times the mean of
  // the two end accelerations. Its peak is kept because the check on the final velocity is
  // relative: at most a thousandth of the largest velocity reached.
  double peak = 0, v = 0, peakV = 0;
  for (size_t k = 0; k < r.acc.size(); ++k) {
    peak = std::max(peak, std::fabs(r.acc[k]));
    if (k > 0) {
      EXPECT_NEAR(r.time[k] - r.time[k - 1], dt, 1e-9) << "point " << k;
      v += (r.time[k] - r.time[k - 1]) * (r.acc[k - 1] + r.acc[k]) / 2;
      peakV = std::max(peakV, std::fabs(v));
    }
  }
  const double target = p.pgaHundredthsG / 100.0 * kGravity;
  EXPECT_NEAR(peak, target, 0.001 * target);
  // The ground velocity, as the analysis integrates the record, ends at rest.
  EXPECT_LT(std::fabs(v), 1e-3 * peakV) << "final velocity " << v << " m/s, peak " << peakV;
}

TEST_P(EachRecord, LinearSpectrumPeaksInItsBand) {
  const auto& p = GetParam();
  const osctest::TempDir work;
  ParamSet params = DefaultParams();
  // Steps of 0.01 and 0.02 s split into 2 and 4 substeps.
  params.TimeStep = 0.005;  // every record interval still gets whole substeps
  RunOptions options;
  options.type = AnalysisType::Linear;
  options.sweep = SpectrumSweep::HiRes;
  options.record.catalogueName = p.name;
  options.workDir = work.path();
  options.recordDirs = {kRecordsDir};
  options.threads = 2;
  const RunResult r = RunAnalysis(params, options);
  // Stops the test on a wrong count, so taking the first line below never touches an empty
  // spectrum.
  ASSERT_EQ(r.spectrum.size(), 100u);
  const SpectrumLine* top = &r.spectrum.front();
  // The strict comparison keeps the earlier line when two share the highest acceleration.
  for (const auto& line : r.spectrum)
    if (line.accG > top->accG) top = &line;
  RecordProperty("peak_period_s", std::to_string(top->period));
  EXPECT_GE(top->period, p.bandLow - 1e-9) << "spectrum peaks at " << top->period << " s";
  EXPECT_LE(top->period, p.bandHigh + 1e-9) << "spectrum peaks at " << top->period << " s";
}

TEST_P(EachRecord, AnalysesFromAnEmptyWorkingFolder) {
  const auto& p = GetParam();
  const osctest::TempDir work;
  for (const auto type : {AnalysisType::Nonlinear, AnalysisType::Linear}) {
    RunOptions options;
    options.type = type;
    options.record.catalogueName = p.name;
    options.workDir = work.path();
    // The first search folder does not exist and the working folder is empty, so the lookup has to
    // pass over both and go on to the last folder. The check on the file path proves that it did.
    options.recordDirs = {work.path() / "no-such-folder", kRecordsDir};
    const RunResult r = RunAnalysis(DefaultParams(), options);
    EXPECT_EQ(r.recordFile, RecordPath(p));
    EXPECT_EQ(r.recordPoints,
              static_cast<size_t>(std::lround(p.duration * 100 / p.stepHundredths)) + 1);
    EXPECT_TRUE(std::isfinite(r.RespDisp));
    EXPECT_GT(r.RespDisp, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EachRecord, ::testing::ValuesIn(gen::kRecordTable),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so NRIDGE1-60 becomes NRIDGE1_60. The results must stay unique
                           // across the table.
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

// No record is named in the options, so the run falls to the default one, NRIDGE1-60. Both folders
// hold a file of that name; the path and the count of four points show that the working folder's
// copy was read.
TEST(CatalogueRecords, AUsersOwnFileOfACatalogueNameWins) {
  const osctest::TempDir work;
  work.Write("NRIDGE1-60.DAT", "0,0\n0.01,0.5\n0.02,-0.5\n0.03,0\n");
  RunOptions options;
  options.type = AnalysisType::Linear;
  options.workDir = work.path();
  options.recordDirs = {kRecordsDir};
  const RunResult r = RunAnalysis(DefaultParams(), options);
  EXPECT_EQ(r.recordFile, work.path() / "NRIDGE1-60.DAT");
  EXPECT_EQ(r.recordPoints, 4u);
}

}  // namespace
}  // namespace osc
