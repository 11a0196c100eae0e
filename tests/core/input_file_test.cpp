// The input data file: save, load, and failures that must leave it whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/input_file.h"
#include "model/error.h"
#include "model/number_text.h"
#include "model/params.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using osctest::ReadFile;
using osctest::TempDir;
using osctest::Texts;
using osctest::WriteFile;

// The two literals join into one record: the stiffness text in quotes, then seventeen plain
// numbers, closed by CRLF. The comparison is on bytes, so the spelling 1E-12, the item order and
// the line ending are all fixed here.
const char kDefaultLine[] =
    "\"3.92\",303364,5,0.208,0.623,0.0001,0.118,1E-12,0.5,1,0.5,1E-12,1E-12,1E-12,1E-12,1E-12,"
    "1E-12,1E-12\r\n";

// Passes the save's error text back as a string, so a table of cases can search it for the words
// each one expects.
std::string SaveError(const fs::path& path, const osc::ParamTexts& texts) {
  return osctest::ErrorMessageOf([&] { osc::SaveInputFile(path, texts); });
}

// Only the message matters here; the texts a successful load returns are dropped.
std::string LoadError(const fs::path& path) {
  return osctest::ErrorMessageOf([&] { osc::LoadInputFile(path); });
}

TEST(InputFile, DefaultSaveWritesOneLineOfEighteenItems) {
  TempDir dir;
  osc::SaveInputFile(dir / "indat.dat", osc::DefaultParamTexts());
  EXPECT_EQ(ReadFile(dir / "indat.dat"), kDefaultLine);
  // The In-Cycle value is not among them, whatever it is.
  osc::SaveInputFile(dir / "indat.dat", Texts({{"alpha", "0.25"}}));
  EXPECT_EQ(ReadFile(dir / "indat.dat"), kDefaultLine);
}

// Round trip through the file, then through a window's texts. The values saved for the file all
// differ from those in kDefaultLine, so a load that fell back on the defaults would fail.
TEST(InputFile, SaveChangeLoadRestoresEverySavedInput) {
  TempDir dir;
  osc::ParamTexts saved = Texts({{"stiffness", "  stiff, as typed "},
                                 {"mass", "1.5e5"},
                                 {"damping", "2.5"},
                                 {"peak-resistance", "0.7"},
                                 {"disp-peak", "0.3"},
                                 {"disp-yield", "0.1"},
                                 {"resistance-sf", "1.25"},
                                 {"shape1", "0.6"},
                                 {"shape2", "0.4"},
                                 {"cyclic", "0.05"},
                                 {"global-stiffness", "0.01"},
                                 {"time-step", "0.0002"},
                                 {"pinch1", "0.5"},
                                 {"pinch2", "0.2"},
                                 {"pinch3", "0.3"},
                                 {"pinch4", "0.1"},
                                 {"pinch5", "-0.2"},
                                 {"alpha", "0.007"}});
  osc::SaveInputFile(dir / "indat.dat", saved);

  // Loading yields the seventeen texts of the file and leaves alpha alone.
  const osc::ParamTexts loaded = osc::LoadInputFile(dir / "indat.dat");
  // The record has eighteen items but yields seventeen texts: item 8, the degradation increment,
  // comes back under no name.
  EXPECT_EQ(loaded.size(), 17u);
  EXPECT_EQ(loaded.count("alpha"), 0u);
  // Inside the quotes the comma does not separate items, and the leading and trailing spaces
  // survive.
  EXPECT_EQ(loaded.at("stiffness"), "  stiff, as typed ");
  // The numeric items are compared by value, since a number may be written in another form than it
  // was typed. The stiffness is free text and was compared exactly above.
  for (const auto& [name, text] : saved) {
    if (name == "stiffness" || name == "alpha") continue;
    // Stops the test on a missing name, because at() would throw on it.
    ASSERT_EQ(loaded.count(name), 1u) << name;
    EXPECT_EQ(osc::ParseNumber(loaded.at(name)), osc::ParseNumber(text)) << name;
  }

  // A window whose texts were all changed gets the saved texts back, except
  // alpha, which keeps what it holds.
  osc::ParamTexts window = Texts({{"alpha", "0.009"}});
  // With 999 everywhere, a name that the load failed to supply would still show 999 in the last
  // loop.
  for (auto& [name, text] : window) {
    if (name != "alpha") text = "999";
  }
  for (const auto& [name, text] : loaded) window[name] = text;
  EXPECT_EQ(window.at("alpha"), "0.009");
  EXPECT_EQ(window.at("stiffness"), saved.at("stiffness"));
  for (const auto& [name, text] : window) {
    if (name != "stiffness" && name != "alpha") {
      EXPECT_EQ(osc::ParseNumber(text), osc::ParseNumber(saved.at(name))) << name;
    }
  }
}

TEST(InputFile, LoadIgnoresItemsAfterTheEighteenthAndTakesLfLines) {
  TempDir dir;
  // From item 2 on, each item holds its own position less one, so a value tells where it was read:
  // time-step "5" comes from item 6. The first line holds ten items and the second goes on with
  // item 11, so the record may span lines.
  WriteFile(dir / "indat.dat", "\"4\",1,2,3,4,5,6,7,8,9\n10,11,12,13,14,15,16,17,\"extra\",99\n");
  const osc::ParamTexts b = osc::LoadInputFile(dir / "indat.dat");
  EXPECT_EQ(b.at("stiffness"), "4");
  EXPECT_EQ(b.at("mass"), "1");
  EXPECT_EQ(b.at("disp-peak"), "3");        // item 4: displacement at peak
  EXPECT_EQ(b.at("peak-resistance"), "4");  // item 5: peak resistance
  EXPECT_EQ(b.at("time-step"), "5");        // item 6: time step
  EXPECT_EQ(b.at("disp-yield"), "6");
  EXPECT_EQ(b.at("shape1"), "8");  // item 9, after the degradation increment
  EXPECT_EQ(b.at("resistance-sf"), "9");
  EXPECT_EQ(b.at("shape2"), "10");
  EXPECT_EQ(b.at("pinch1"), "11");
  EXPECT_EQ(b.at("pinch5"), "15");
  EXPECT_EQ(b.at("global-stiffness"), "16");
  EXPECT_EQ(b.at("cyclic"), "17");
}

TEST(InputFile, FailedSaveLeavesTheOldFileByteForByte) {
  TempDir dir;
  const fs::path file = dir / "indat.dat";
  // A complete record with values unlike the defaults, so even a partial overwrite would show.
  const std::string old = "\"old\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n";
  WriteFile(file, old);

  // Each case spoils one text. Alpha is checked although it is never written, and "1,5" would
  // split into two items in a comma-separated record.
  const struct {
    const char* name;
    const char* text;
    const char* needle;
  } cases[] = {
      {"mass", "abc", "Mass (kg): \"abc\" is not a number"},
      {"cyclic", "", "Cyclic"},
      {"pinch5", "1,5", "Pinching # 5"},
      {"alpha", "x", "In-Cycle (alpha)"},
      {"stiffness", "3.\"92", "double quote"},
      // A line break would end the record in the middle of the quoted text.
      {"stiffness", "3.92\n", "line break"},
      {"stiffness", "3.92\r", "line break"},
  };
  for (const auto& c : cases) {
    const std::string msg = SaveError(file, Texts({{c.name, c.text}}));
    EXPECT_NE(msg.find(c.needle), std::string::npos) << c.name << ": " << msg;
    EXPECT_EQ(ReadFile(file), old) << c.name;
  }
  // Nothing was left behind in the folder either.
  int entries = 0;
  // The iterator skips the dot entries, so the count is 1 when only indat.dat remains after all
  // the failed saves.
  for (const auto& e : fs::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(InputFile, SaveIntoAFolderThatCannotHoldItIsReported) {
  TempDir dir;
  WriteFile(dir / "plain-file", "x");
  // In the first target the parent folder does not exist; in the second the parent is a regular
  // file.
  for (const fs::path& target :
       {dir / "missing-folder" / "indat.dat", dir / "plain-file" / "indat.dat"}) {
    const std::string msg = SaveError(target, osc::DefaultParamTexts());
    EXPECT_NE(msg.find(target.string()), std::string::npos) << msg;
  }
  EXPECT_EQ(ReadFile(dir / "plain-file"), "x");
  // A folder where the file should be cannot be replaced either.
  fs::create_directory(dir / "indat.dat");
  EXPECT_NE(SaveError(dir / "indat.dat", osc::DefaultParamTexts()), "no error");
  // The folder is empty and so could be removed by a plain delete; the failed save must not have
  // cleared it away.
  EXPECT_TRUE(fs::is_directory(dir / "indat.dat"));
}

TEST(InputFile, LoadFailuresAreReportedWithTheFileAndItem) {
  TempDir dir;
  const fs::path file = dir / "indat.dat";
  {
    const std::string msg = LoadError(dir / "absent.dat");
    EXPECT_NE(msg.find("absent.dat"), std::string::npos) << msg;
  }
  const struct {
    const char* contents;
    std::vector<const char*> needles;
  } cases[] = {
      {"\"3.92\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n", {"17 items", "18"}},
      {"", {"0 items"}},
      {"\"3.92\",1,2,3,4,x,6,7,8,9,10,11,12,13,14,15,16,17\r\n",
       {"item 6", "Time Step (sec)", "\"x\""}},
      {"\"3.92\",1,2,3,4,5,6,oops,8,9,10,11,12,13,14,15,16,17\r\n", {"item 8", "\"oops\""}},
      {"\"3.92\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,1e999\r\n", {"item 18", "Cyclic"}},
      {"\"3.92\",1,2,3,4,5,6,7,8,9\r\n10,11,12,13,14,15,\"16\",17\r\n",
       {"line 2", "item 17", "Global Stiffness"}},
      {"\"3.92,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n", {"quote"}},
  };
  for (const auto& c : cases) {
    WriteFile(file, c.contents);
    const std::string msg = LoadError(file);
    EXPECT_NE(msg.find("indat.dat"), std::string::npos) << c.contents << " -> " << msg;
    for (const char* n : c.needles) {
      EXPECT_NE(msg.find(n), std::string::npos) << c.contents << " -> " << msg;
    }
  }
}

}  // namespace
