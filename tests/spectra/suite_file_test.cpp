/*
 * Checks how suite text becomes a list of records, and how bad text is reported. ParseSuiteText
 * takes the contents, a name for its messages and the folder that relative paths are joined to, so
 * most tests need no disk; ReadSuiteFile is given a real path, and its relative records resolve
 * against that file's folder. The good cases compare paths, scales and line numbers, while the bad
 * ones run the reader in a lambda and look at the message of the Error it throws. One test feeds
 * the output of ScalesCsv back in, which ties the writer's quoting to the reader's.
 */
#include "study/suite_file.h"

#include <gtest/gtest.h>

#include <string>

#include "error_message.h"
#include "model/error.h"
#include "study/suite_scaling.h"
#include "temp_dir.h"

namespace osc {
namespace {

// The header matches only once the byte-order mark, the spaces around the names and the carriage
// return are dropped; the record fields are trimmed the same way.
TEST(SuiteFile, RelativePathsBomCrlfAndBlankLines) {
  const osctest::TempDir dir;
  const auto file = dir.Write("suite.csv",
                              "\xEF\xBB\xBF path , scale \r\n"
                              "\r\n"
                              "records/a.AT2,1\r\n"
                              "  b.DAT , 0.5\r\n"
                              "/abs/c.DAT,2e0\r\n"
                              "odd,name.DAT,1.25\r\n"
                              "\n");
  const auto suite = ReadSuiteFile(file);
  ASSERT_EQ(suite.size(), 4u);
  EXPECT_EQ(suite[0].path, dir.path() / "records/a.AT2");
  EXPECT_EQ(suite[0].scale, 1.0);
  // Blank lines are skipped but still counted: header 1, blank 2, first record 3.
  EXPECT_EQ(suite[0].line, 3);
  EXPECT_EQ(suite[1].path, dir.path() / "b.DAT");
  EXPECT_EQ(suite[1].scale, 0.5);
  EXPECT_EQ(suite[1].line, 4);
  EXPECT_EQ(suite[2].path, std::filesystem::path("/abs/c.DAT"));
  EXPECT_EQ(suite[2].scale, 2.0);
  // Under the plain two-column header the last comma divides the line, so an unquoted path keeps
  // its own comma.
  EXPECT_EQ(suite[3].path, dir.path() / "odd,name.DAT");
  EXPECT_EQ(suite[3].scale, 1.25);
}

TEST(SuiteFile, CommentLinesAndFurtherColumnsAreIgnored) {
  // A file with a comment block and columns after path and scale (as a
  // scales file is written): the further columns are read past, a path with
  // a comma stands in double quotes.
  const auto suite = ParseSuiteText(
      "# oscilab-spectra\n# note, with a comma\npath,scale,fit_factor,misfit_ln\n"
      "a.DAT,2.5,2.5,0.1\n\"odd,name.DAT\",0.75,1,0\n",
      "scales.csv", "/data");
  ASSERT_EQ(suite.size(), 2u);
  EXPECT_EQ(suite[0].path, std::filesystem::path("/data/a.DAT"));
  EXPECT_EQ(suite[0].scale, 2.5);
  EXPECT_EQ(suite[0].line, 4);
  EXPECT_EQ(suite[1].path, std::filesystem::path("/data/odd,name.DAT"));
  EXPECT_EQ(suite[1].scale, 0.75);
  // A line short of the header's columns is refused, not read shifted.
  osctest::ExpectErrorNaming(
      [] { ParseSuiteText("path,scale,fit_factor\na.DAT,2\n", "s.csv", "/data"); },
      {"s.csv line 2: 2 fields, the header names 3 columns"}, Error::Kind::File);
}

// A scales file is a suite file: paths with commas and quotes come back whole.
TEST(SuiteFile, AScalesFileReadsBackAsASuite) {
  Study study;
  // Absolute paths, so that the folder "/data" is not put in front and the result can be compared
  // with the given text.
  for (const char* given : {"/r/plain.DAT", "/r/odd,name.DAT", "/r/say \"x\".DAT"}) {
    StudyRecord r;
    r.given = given;
    study.records.push_back(r);
  }
  SuiteScaling scaling;
  // These factors are exact in binary, so the equality below does not hang on rounding in the
  // text. Scales pair with the study's records by index.
  for (double f : {1.5, 2.0, 0.25}) {
    RecordScale rs;
    rs.fitFactor = f;
    rs.scale = f;
    scaling.records.push_back(rs);
  }
  const auto suite = ParseSuiteText(ScalesCsv(study, scaling), "scales.csv", "/data");
  ASSERT_EQ(suite.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(suite[i].path, std::filesystem::path(study.records[i].given));
    EXPECT_EQ(suite[i].scale, scaling.records[i].scale);
  }
}

TEST(SuiteFile, BadLinesNameTheFileAndLine) {
  struct Case {
    const char* contents;
    const char* message;
  };
  // A number that parses but is out of range is shown bare, one that does not parse is shown in
  // quotes. 1e999 overflows a double and counts as not a number, not as infinity.
  const Case cases[] = {
      {"path,scale\na.DAT,1\nb.DAT,x\n", "suite.csv line 3: scale \"x\" is not a number"},
      {"path,scale\na.DAT,0\n", "suite.csv line 2: scale 0 must be greater than 0"},
      {"path,scale\na.DAT,-1\n", "suite.csv line 2: scale -1 must be greater than 0"},
      {"path,scale\na.DAT,1e999\n", "line 2: scale \"1e999\" is not a number"},
      {"path,scale\na.DAT,\n", "line 2: scale \"\" is not a number"},
      {"path,scale\n , 1\n", "line 2: the path is empty"},
      {"path,scale\r\n\r\na.DAT 1\r\n", "line 3: expected \"path,scale\", found \"a.DAT 1\""},
      {"file,factor\na.DAT,1\n", "line 1: expected the header \"path,scale\""},
      {"a.DAT,1\n", "line 1: expected the header \"path,scale\""},
      {"\n\npath,scale\n\n", "line 4: the suite holds no records"},
      {"", "line 1: the file is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents);
    const auto parse = [&] { ParseSuiteText(c.contents, "suite.csv", "/data"); };
    osctest::ExpectErrorNaming(parse, {c.message}, Error::Kind::File);
    // Some messages above leave out the file name, so the start of the text is checked separately
    // for every case.
    const std::string what = osctest::ErrorMessageOf(parse);
    EXPECT_TRUE(what.starts_with("suite.csv line ")) << what;
  }
}

// A header naming its columns: in any order, path2 optional, other columns
// read past, quoted fields holding commas and quotes.
TEST(SuiteFile, NamedColumnsWithSecondComponentsAndOthers) {
  const std::string contents =
      "scale, fit_factor ,path,path2,misfit_ln\n"
      "2.5,1.25,a.AT2,a2.AT2,0.1\n"
      "1,,\"odd,\"\"name\"\".DAT\",,\n"
      "0.5,x,/abs/b.DAT,/abs/b2.DAT,\n";
  const auto suite = ParseSuiteText(contents, "scales.csv", "/data");
  ASSERT_EQ(suite.size(), 3u);
  EXPECT_EQ(suite[0].path, std::filesystem::path("/data/a.AT2"));
  EXPECT_EQ(suite[0].path2, std::filesystem::path("/data/a2.AT2"));
  EXPECT_EQ(suite[0].scale, 2.5);
  EXPECT_EQ(suite[1].path, std::filesystem::path("/data/odd,\"name\".DAT"));
  // An empty path2 must stay empty; joined to the folder it would become "/data/" and look like a
  // second component.
  EXPECT_TRUE(suite[1].path2.empty());
  EXPECT_EQ(suite[1].line, 3);
  EXPECT_EQ(suite[2].path2, std::filesystem::path("/abs/b2.DAT"));
  EXPECT_EQ(suite[2].scale, 0.5);
}

TEST(SuiteFile, BadNamedColumnsNameTheFileAndLine) {
  struct Case {
    const char* contents;
    const char* message;
  };
  // With named columns the field count must match exactly, both ways, since an extra comma can no
  // longer be assigned to the path. The last case has its first field filled and its third empty,
  // which shows that the path check follows the column's name, not its position.
  const Case cases[] = {
      {"path,path2\na,b\n", "line 1: expected the header \"path,scale\""},
      {"path,scale,path\na,1,b\n", "line 1: expected the header"},
      {"path,scale,path2\na,1\n", "line 2: 2 fields, the header names 3 columns"},
      {"path,scale,path2\na,1,b,c\n", "line 2: 4 fields, the header names 3 columns"},
      {"path,scale,path2\n\"a,1,b\n", "line 2: a quote is left open"},
      {"path,scale,path2\na,zero,b\n", "line 2: scale \"zero\" is not a number"},
      {"path2,scale,path\nb,1,\n", "line 2: the path is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents);
    osctest::ExpectErrorNaming([&] { ParseSuiteText(c.contents, "suite.csv", "/data"); },
                               {"suite.csv", c.message}, Error::Kind::File);
  }
}

// The file is never written, so opening it fails; only its name in the message is checked here,
// not the error's kind.
TEST(SuiteFile, MissingFileIsNamed) {
  const osctest::TempDir dir;
  osctest::ExpectErrorNaming([&] { ReadSuiteFile(dir.path() / "none.csv"); }, {"none.csv"});
}

}  // namespace
}  // namespace osc
