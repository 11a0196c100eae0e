// Ground records: the catalogue, the reader and its failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/record.h"
#include "engine/analysis.h"
#include "model/error.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using osctest::TempDir;
using osctest::WriteFile;

// The record itself is thrown away, since the tests that call this look only at the text of the
// error.
std::string ReadError(const fs::path& path) {
  return osctest::ErrorMessageOf([&] { osc::ReadRecordFile(path); });
}

TEST(Catalogue, TwentyNamesInListOrder) {
  const std::vector<std::string> expected = {
      "IMPVAL1-35", "IMPVAL2-21",  "KERN1-16",     "KERN2-18",     "LOMA-P1-26",
      "MEXCIT1-10", "MEXCIT2-17",  "NRIDGE1-60",   "NRIDGE2-88",   "NRIDGE3-34",
      "OAKWH1-28",  "OAKWH2-22",   "PACOIMA1-108", "PACOIMA2-117", "PARK040-24",
      "PARK130-27", "SANFERN1-25", "SANFERN2-13",  "S_MONIC1-88",  "S_MONIC2-37"};
  // An assertion rather than an expectation: with lists of different length the loop below could
  // index past the end of the catalogue.
  ASSERT_EQ(osc::kCatalogue.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(osc::kCatalogue[k], expected[k]);
  EXPECT_STREQ(osc::kDefaultRecord, "NRIDGE1-60");
  EXPECT_EQ(osc::RecordChoice().catalogueName, "NRIDGE1-60");
  EXPECT_FALSE(osc::RecordChoice().userSupplied);
}

TEST(RecordReader, StoresPointsFromIndexOneDividedByPeakDisplacement) {
  TempDir dir;
  // The first and second pairs have a blank after the comma and the third has none, so both
  // spellings must give the same kind of point.
  WriteFile(dir / "r.txt", "0, 0\n0.02, 0.98\n0.04,-1.5\n");
  const osc::GroundRecord g = osc::NormaliseRecord(osc::ReadRecordFile(dir / "r.txt"), 0.208);
  ASSERT_EQ(g.Points(), 3u);
  EXPECT_EQ(g.RecTime[2], 0.02);
  // Exact equality is fair because both sides divide the same two doubles. The quotient is about
  // 4.7115, which the next check ties to the rounded figure 4.71.
  EXPECT_EQ(g.RecAcc[2], 0.98 / 0.208);
  EXPECT_NEAR(g.RecAcc[2], 4.71, 0.005);
  EXPECT_EQ(g.RecTime[3], 0.04);
  EXPECT_EQ(g.RecAcc[3], -1.5 / 0.208);
}

TEST(RecordReader, PairsMaySpreadOverLinesCommasAndBlanks) {
  TempDir dir;
  // Each layout holds the same three pairs. Between them they split pairs across lines, mix tabs,
  // blanks and commas, end lines with CR LF, leave out the final newline and use exponents. The
  // first acceleration is 0.1 rather than 0, so losing it would show.
  const char* layouts[] = {
      "0,0.1\n0.02,0.98\n0.04,-1.5\n",
      "0,0.1,0.02,0.98,0.04,-1.5",
      "0 0.1 0.02 0.98 0.04 -1.5\n",
      "0\r\n0.1\r\n0.02\r\n0.98\r\n0.04\r\n-1.5\r\n",
      "  0,\t0.1\r\n0.02 ,0.98 0.04\n\n-1.5\n\n",
      "0,.1\n.02,9.8E-1\n4e-2,-1.5e0",
  };
  for (const char* text : layouts) {
    WriteFile(dir / "r.txt", text);
    const osc::RawRecord r = osc::ReadRecordFile(dir / "r.txt");
    // Vectors are compared without tolerance, so 4e-2 and 9.8E-1 must convert to the very doubles
    // that 0.04 and 0.98 give.
    EXPECT_EQ(r.time, (std::vector<double>{0, 0.02, 0.04})) << text;
    EXPECT_EQ(r.acc, (std::vector<double>{0.1, 0.98, -1.5})) << text;
  }
}

TEST(RecordReader, MalformedRecordsAreNamedWithTheirLineOrPoint) {
  TempDir dir;
  // Every fragment listed for a case must occur in its message. Five numbers leave a time without
  // an acceleration, hence "odd". Times must strictly increase, so a repeated 0.02 fails as well
  // as a step back to 0.03. The value 1e999 is too large for a double and nan is not finite, and
  // both count as not a number.
  const struct {
    const char* contents;
    std::vector<const char*> needles;
  } cases[] = {
      {"0,0\n0.02,1\n0.04\n", {"line 3", "odd"}},
      {"0,0\n0.02,abc\n", {"line 2", "\"abc\"", "not a number"}},
      {"0,0\n0.02,1,x\n", {"line 2", "\"x\""}},
      {"0,0\n0.02;1\n", {"line 2", "not a number"}},
      {"0,0\n", {"1 point", "two"}},
      {"", {"0 points", "two"}},
      {"\n \n", {"0 points"}},
      {"0,0\n0.02,1\n0.02,2\n", {"line 3", "point 3", "0.02"}},
      {"0,0\n0.02,1\n0.04,2\n0.03,2\n", {"line 4", "point 4", "0.03"}},
      {"0,0\n0.02,1e999\n", {"line 2", "not a number"}},
      {"0,0\n0.02,nan\n", {"line 2", "not a number"}},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "rec.txt", c.contents);
    const std::string msg = ReadError(dir / "rec.txt");
    EXPECT_NE(msg.find("rec.txt"), std::string::npos) << c.contents << " -> " << msg;
    for (const char* n : c.needles) {
      EXPECT_NE(msg.find(n), std::string::npos) << c.contents << " -> " << msg;
    }
  }
}

TEST(RecordReader, FilesThatCannotBeOpenedAreNamed) {
  TempDir dir;
  EXPECT_NE(ReadError(dir / "NRIDGE1-60.DAT").find("NRIDGE1-60.DAT"), std::string::npos);
  // A folder does exist at its path, so a mere test for existence would not reject it.
  fs::create_directory(dir / "folder.txt");
  EXPECT_NE(ReadError(dir / "folder.txt").find("folder.txt"), std::string::npos);
  // An empty path has no name to look for, so it is enough that some error comes back.
  EXPECT_NE(ReadError(fs::path()), "no error");
}

TEST(RecordReader, ZeroPeakDisplacementIsADivisionByZero) {
  osc::RawRecord raw;
  // Dividing these accelerations by zero would give a NaN and an infinity; the error must come
  // instead of such a record.
  raw.time = {0, 0.02};
  raw.acc = {0, 1};
  osctest::ExpectErrorNaming([&] { osc::NormaliseRecord(raw, 0.0); }, {"division by zero"});
}

TEST(RecordChoice, CatalogueNamesAreFoundInTheWorkingFolderFirst) {
  TempDir work, shipped1, shipped2;
  WriteFile(shipped1 / "KERN1-16.DAT", "0,0\n1,1\n");
  WriteFile(shipped2 / "KERN1-16.DAT", "0,0\n1,1\n");
  WriteFile(shipped2 / "KERN2-18.DAT", "0,0\n1,1\n");
  const std::vector<fs::path> dirs = {shipped1.path(), shipped2.path()};
  // KERN1-16 lies in both shipped folders and the first one listed wins. KERN2-18 lies only in the
  // second, so the search must go on past a folder that lacks the file.
  EXPECT_EQ(osc::FindCatalogueRecord("KERN1-16", work.path(), dirs), shipped1 / "KERN1-16.DAT");
  EXPECT_EQ(osc::FindCatalogueRecord("KERN2-18", work.path(), dirs), shipped2 / "KERN2-18.DAT");
  // The same query now has a new answer, because the working folder comes before the whole list.
  WriteFile(work / "KERN1-16.DAT", "0,0\n1,1\n");
  EXPECT_EQ(osc::FindCatalogueRecord("KERN1-16", work.path(), dirs), work / "KERN1-16.DAT");
  // Nowhere: the working folder's path, so that the error names it.
  EXPECT_EQ(osc::FindCatalogueRecord("OAKWH1-28", work.path(), dirs), work / "OAKWH1-28.DAT");

  // The choice keeps its default of not being user supplied, so resolving it goes through the
  // catalogue search.
  osc::RecordChoice choice;
  choice.catalogueName = "KERN2-18";
  EXPECT_EQ(osc::ResolveRecordFile(choice, work.path(), dirs), shipped2 / "KERN2-18.DAT");
}

TEST(RecordChoice, UserSuppliedNamesAreTakenAsTyped) {
  TempDir work;
  osc::RecordChoice choice;
  choice.userSupplied = true;
  choice.userPath = "my record.txt";
  // The file is never created: resolving only builds the path, keeps the blank in the name and
  // adds no .DAT. A relative name is joined to the working folder, an absolute one stays as it is.
  EXPECT_EQ(osc::ResolveRecordFile(choice, work.path(), {}), work / "my record.txt");
  choice.userPath = "/abs/rec";
  EXPECT_EQ(osc::ResolveRecordFile(choice, work.path(), {}), fs::path("/abs/rec"));
  // Joined to the working folder, an empty name would denote the folder itself, so names that are
  // empty or only white space must be refused.
  for (const char* blank : {"", " ", "\t"}) {
    choice.userPath = blank;
    SCOPED_TRACE(blank);
    osctest::ExpectErrorNaming([&] { osc::ResolveRecordFile(choice, work.path(), {}); },
                               {"no record file name"});
  }
}

}  // namespace
