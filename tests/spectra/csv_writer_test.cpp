/*
 * Checks how numbers become CSV text and how a finished file takes the place of an old one.
 * Numbers are written in the shortest form that reads back to the same double, whatever the global
 * locale says. Files go through a staged writer: lines collect in a staging file beside the
 * target, Commit renames it over the target, and a writer destroyed without Commit removes its
 * staging file and leaves the target as it was. Failures must name the file concerned.
 */
#include "study/csv_writer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <locale>
#include <string>

#include "comma_locale.h"
#include "data/line_format.h"
#include "error_message.h"
#include "model/error.h"
#include "temp_dir.h"

namespace osc {
namespace {

// Reads with from_chars, which ignores the locale, and requires the whole text to be consumed, so
// a trailing character fails the check instead of being skipped.
double ReadBack(const std::string& text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
  return v;
}

TEST(CsvNumbers, ShortestFormReadsBackToTheSameDouble) {
  EXPECT_EQ(FormatShortest(0.1), "0.1");
  EXPECT_EQ(FormatShortest(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(FormatShortest(1.5), "1.5");
  EXPECT_EQ(FormatShortest(-250), "-250");
  EXPECT_EQ(FormatShortest(std::numeric_limits<double>::quiet_NaN()), "nan");
  for (double x : {1.0 / 3, 2.0 / 3 * 1e-300, 6.02214076e23, 9.81, 5e-324,
                   std::numeric_limits<double>::max(), -0.05 * 3})
    EXPECT_EQ(ReadBack(FormatShortest(x)), x) << FormatShortest(x);
}

// German number punctuation: a decimal comma and a period between thousands.
struct GermanPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Groups of three digits: a stream using this locale would write 1234.5 as "1.234,5", adding a
  // field to a CSV row.
  std::string do_grouping() const override { return "\3"; }
};

std::string FormatSome() {
  std::string line;
  AppendCsvNumber(line, 1234.5);
  AppendCsvNumber(line, 0.25);
  AppendCsvNumber(line, -1.5e-7);
  return line;
}

// A global locale with a decimal comma must not change the output: first a
// C++ locale with German punctuation, then a comma-decimal locale for the C
// library too.
TEST(CsvNumbers, GlobalLocaleHasNoEffect) {
  // The locale owns the new facet and deletes it with its last reference. The previous global
  // locale is put back before the check, so later tests do not inherit the punctuation.
  const std::locale previous = std::locale::global(std::locale(std::locale("C"), new GermanPunct));
  const std::string withFacet = FormatSome();
  std::locale::global(previous);
  EXPECT_EQ(withFacet, "1234.5,0.25,-1.5e-07");

  osctest::CommaDecimalLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale could be built";
  EXPECT_EQ(FormatSome(), "1234.5,0.25,-1.5e-07");
}

TEST(StagedCsvWriter, CommitReplacesTheTarget) {
  const osctest::TempDir dir;
  const auto target = dir.Write("spectrum.csv", "old contents\n");
  {
    StagedCsvWriter w(target);
    EXPECT_EQ(w.stagingPath().parent_path(), target.parent_path());
    std::string line;
    AppendCsvText(line, "period_s");
    AppendCsvText(line, "sd_mm");
    w.WriteLine(line);
    // The buffer is reused and the Append functions add to what it holds, so without this the
    // second row would begin with the header.
    line.clear();
    AppendCsvNumber(line, 0.1);
    AppendCsvNumber(line, 1.0 / 3);
    w.WriteLine(line);
    EXPECT_EQ(ReadWholeFile(target), "old contents\n");  // untouched until committed
    w.Commit();
    EXPECT_FALSE(std::filesystem::exists(w.stagingPath()));
  }
  EXPECT_EQ(ReadWholeFile(target), "period_s,sd_mm\n0.1,0.3333333333333333\n");
}

TEST(StagedCsvWriter, WithoutCommitTheTargetStaysAndTheStagingFileGoes) {
  const osctest::TempDir dir;
  const auto target = dir.Write("spectrum.csv", "old contents\n");
  std::filesystem::path staging;
  {
    StagedCsvWriter w(target);
    staging = w.stagingPath();
    w.WriteLine("1,2");
    EXPECT_TRUE(std::filesystem::exists(staging));
  }
  EXPECT_FALSE(std::filesystem::exists(staging));
  EXPECT_EQ(ReadWholeFile(target), "old contents\n");
  // Counting the folder's entries also catches a leftover under a name other than stagingPath().
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(StagedCsvWriter, FailuresNameTheFile) {
  const osctest::TempDir dir;
  osctest::ExpectErrorNaming([&] { StagedCsvWriter w(dir.path() / "no-such-folder" / "out.csv"); },
                             {"out.csv"}, Error::Kind::File);
  // A folder where the target should be: the rename fails.
  std::filesystem::create_directories(dir.path() / "taken.csv" / "inside");
  // The constructor succeeds because staging needs just the parent folder; the conflict shows up
  // at Commit.
  StagedCsvWriter w(dir.path() / "taken.csv");
  w.WriteLine("1");
  osctest::ExpectErrorNaming([&] { w.Commit(); }, {"taken.csv"});
}

}  // namespace
}  // namespace osc
