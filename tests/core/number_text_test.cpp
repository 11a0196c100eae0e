// Numbers as text and the line format of the data files.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "data/line_format.h"
#include "model/error.h"
#include "model/number_text.h"
#include "test_support.h"

namespace {

using osc::FormatNumber;
using osc::ParseNumber;
using osctest::ReadFile;
using osctest::TempDir;
using osctest::WriteFile;

// Checks that `text` is the shortest form of `v`: with one significant digit
// fewer, no decimal text reads back as v.
void ExpectShortest(double v, const std::string& text) {
  std::string mant = text.substr(0, text.find('E'));
  std::string digits;
  for (char c : mant) {
    if (c >= '0' && c <= '9') digits += c;
  }
  // Leading and trailing zeros only place the decimal point, so they do not count: "0.005" leaves
  // "5". For "0" the first erase empties the string, and in the second npos + 1 wraps to 0, a
  // valid position in an empty string.
  digits.erase(0, digits.find_first_not_of('0'));
  digits.erase(digits.find_last_not_of('0') + 1);
  const int n = static_cast<int>(digits.size());
  // One digit cannot be shortened, and a negative precision must not reach the format below.
  if (n < 2) return;
  char buf[64];
  // %e prints one digit before the point, so precision n - 2 gives n - 1 significant digits:
  // 303364 has n = 6 and prints as 3.0336e+05, which reads back as 303360. snprintf takes its
  // decimal point from the C locale but from_chars knows only the period, so under a comma locale
  // the text would read back as 3 and the check would prove nothing.
  std::snprintf(buf, sizeof buf, "%.*e", n - 2, v);
  double back = 0;
  std::from_chars(buf, buf + std::strlen(buf), back);
  EXPECT_NE(back, v) << text << " is not the shortest text of its value (" << buf
                     << " reads back the same)";
}

struct FormatCase {
  double value;
  const char* text;
};

// The cases sit on both sides of the change of notation: 1e-5 is written out but 9.99e-6 takes an
// exponent, and 123456789012345 is written out but 1e15 takes one. Negative zero loses its sign;
// the read-back still matches because 0.0 == -0.0.
TEST(FormatNumber, WritesShortestRoundTripDigitsWithCapitalE) {
  const FormatCase cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1e-12, "1E-12"},
      {5e-3, "0.005"},
      {0.0001, "0.0001"},
      {1e-5, "0.00001"},
      {9.99e-6, "9.99E-6"},
      {303364, "303364"},
      {3.92, "3.92"},
      {1.0, "1"},
      {-2.5, "-2.5"},
      {-0.208, "-0.208"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},
      {2.5e20, "2.5E+20"},
      {1e300, "1E+300"},
      {-1e-300, "-1E-300"},
      {DBL_MAX, "1.7976931348623157E+308"},
      {5e-324, "5E-324"},
  };
  for (const auto& c : cases) {
    const std::string text = FormatNumber(c.value);
    EXPECT_EQ(text, c.text) << "value " << c.value;
    const auto back = ParseNumber(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, c.value) << text;
  }
}

TEST(FormatNumber, RandomDoublesReadBackExactlyFromTheirShortestText) {
  std::mt19937_64 rng(20240501);
  for (int k = 0; k < 20000; ++k) {
    double v;
    // Even rounds reinterpret 64 random bits as a double, which reaches extreme exponents; NaN and
    // infinite patterns are skipped. Odd rounds scale a 53-bit fraction in [0, 1) by 2^-30 to
    // 2^29.
    if (k % 2 == 0) {
      v = std::bit_cast<double>(rng());
      if (!std::isfinite(v)) continue;
    } else {
      // Values of the size that result files hold.
      v = std::ldexp(static_cast<double>(rng() >> 11) * 0x1p-53, static_cast<int>(rng() % 60) - 30);
      if (rng() % 2) v = -v;
    }
    const std::string text = FormatNumber(v);
    ASSERT_EQ(text.find_first_of(", e"), std::string::npos) << text;
    double back = 0;
    // from_chars checks the text independently of ParseNumber. It stops quietly at the first
    // character it cannot use, so end must be compared with the end of the text.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    ASSERT_EQ(back, v == 0 ? 0.0 : v) << text;
    ASSERT_EQ(ParseNumber(text), back) << text;
    ExpectShortest(v, text);
  }
}

TEST(ParseNumber, AcceptsDecimalAndExponentFormsWithBlanksAround) {
  const std::pair<const char*, double> cases[] = {
      {"3.92", 3.92},     {" 3.92 ", 3.92},
      {"\t5e-3\t", 5e-3}, {".5", 0.5},
      {"-.5", -0.5},      {"+5e-3", 5e-3},
      {"1E-12", 1e-12},   {"1e-12", 1e-12},
      {"5.", 5.0},        {"303364", 303364},
      {"-0.208", -0.208}, {"1.0", 1.0},
      {"1e-400", 0.0},    {"1.7976931348623157E+308", DBL_MAX},
  };
  for (const auto& [text, value] : cases) {
    const auto v = ParseNumber(text);
    ASSERT_TRUE(v.has_value()) << '"' << text << '"';
    EXPECT_EQ(*v, value) << '"' << text << '"';
  }
}

// "3.92abc" and "1 2" begin with a valid number, so they are refused only if the whole text has to
// be used up. Overflow (1e400) is refused, while underflow (1e-400) reads as zero in the test
// above.
TEST(ParseNumber, RefusesEmptyTextGarbageAndNonFiniteValues) {
  const char* cases[] = {"",    "   ",  "abc",  "3,92",  "1e",      "--1", "+-1", "inf",
                         "nan", "-inf", "0x10", "1e400", "3.92abc", "1 2", "e5",  "."};
  for (const char* text : cases) EXPECT_FALSE(ParseNumber(text).has_value()) << '"' << text << '"';
}

TEST(NumberText, PeriodIsTheDecimalSeparatorWhateverTheLocale) {
  osctest::CommaDecimalLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no comma-decimal locale could be built";
  EXPECT_EQ(FormatNumber(1.5), "1.5");
  EXPECT_EQ(FormatNumber(-2.5e-20), "-2.5E-20");
  EXPECT_EQ(ParseNumber("1.5"), 1.5);
  EXPECT_EQ(ParseNumber("2.5E-7"), 2.5e-7);
  EXPECT_FALSE(ParseNumber("1,5").has_value());
  // A value too small for a double reads as zero, fraction or not.
  EXPECT_EQ(ParseNumber("1.5e-400"), 0.0);
  EXPECT_EQ(ParseNumber("-2.5e-400"), 0.0);
  EXPECT_FALSE(ParseNumber("1.5e400").has_value());

  TempDir dir;
  {
    osc::PairFileWriter w(dir / "x.dat");
    w.Write(0.5, -1.25);
    w.Close();
  }
  EXPECT_EQ(ReadFile(dir / "x.dat"), "0.5,-1.25\r\n");
  const auto pairs = osc::ReadPairFile(dir / "x.dat");
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].second, -1.25);
}

TEST(PairFileWriter, WritesTwoNumbersPerLineWithCrLf) {
  TempDir dir;
  {
    osc::PairFileWriter w(dir / "out.dat");
    w.Write(0.02, -1.5);
    w.Write(1e-12, 303364);
    w.Write(-0.0, 1e20);
    w.Close();
  }
  EXPECT_EQ(ReadFile(dir / "out.dat"), "0.02,-1.5\r\n1E-12,303364\r\n0,1E+20\r\n");
}

TEST(PairFileWriter, FileThatCannotBeCreatedIsNamed) {
  TempDir dir;
  const auto path = dir / "no-such-folder" / "dyndisp.dat";
  osctest::ExpectErrorNaming([&] { osc::PairFileWriter w(path); }, {path.string()});
}

TEST(PairFileWriter, AFullDiskIsReportedWhenTheLinesReachIt) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  osc::PairFileWriter w("/dev/full");
  // The device opens normally and fails on writing, so the writer is built outside the checked
  // call. A buffered line may fail only when the buffer is flushed; the loop writes at least 700
  // kB and then closes, and the error may come from either call.
  osctest::ExpectErrorNaming(
      [&] {
        for (int k = 0; k < 100000; ++k) w.Write(k * 0.02, 1.5);
        w.Close();
      },
      {"/dev/full"});
}

TEST(ReadPairFile, ReadsLfAndCrLfLinesShortFormsAndExponents) {
  TempDir dir;
  // The blank line at the end yields no pair; a blank line with data after it is an error in the
  // next test.
  WriteFile(dir / "a.dat", "0.02,.5\n0.04,-1E-12\r\n.06,1e+3\r\n\r\n");
  const auto pairs = osc::ReadPairFile(dir / "a.dat");
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0], std::make_pair(0.02, 0.5));
  EXPECT_EQ(pairs[1], std::make_pair(0.04, -1e-12));
  EXPECT_EQ(pairs[2], std::make_pair(0.06, 1000.0));
}

TEST(ReadPairFile, BadLinesAndMissingFilesAreNamed) {
  TempDir dir;
  const struct {
    const char* contents;
    const char* needle;  // what the message must hold besides the file name
  } cases[] = {
      {"0.02,1\r\n0.04\r\n", "line 2"},
      {"0.02,1\r\n0.04,abc\r\n", "line 2"},
      {"0.02;1\r\n", "line 1"},
      {"0.02,1\r\n\r\n0.04,2\r\n", "line 2"},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "bad.dat", c.contents);
    SCOPED_TRACE(c.contents);
    osctest::ExpectErrorNaming([&] { osc::ReadPairFile(dir / "bad.dat"); }, {"bad.dat", c.needle});
  }
  osctest::ExpectErrorNaming([&] { osc::ReadPairFile(dir / "missing.dat"); }, {"missing.dat"});
}

TEST(SplitItems, QuotedTextsNumbersAndLineEnds) {
  const auto items = osc::SplitItems("\"3.92\",303364\r\n\"a b\",5\n-1E-12", "f");
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].text, "3.92");
  EXPECT_TRUE(items[0].quoted);
  EXPECT_EQ(items[1].text, "303364");
  EXPECT_FALSE(items[1].quoted);
  EXPECT_EQ(items[2].text, "a b");
  EXPECT_EQ(items[2].line, 2);
  EXPECT_EQ(items[4].text, "-1E-12");
  EXPECT_EQ(items[4].line, 3);
  // The opening quote is never closed, so the comma and the line end cannot finish the item.
  EXPECT_THROW(osc::SplitItems("\"3.92,1\r\n", "f"), osc::Error);
}

}  // namespace
