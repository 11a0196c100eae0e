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
using osctest::Boxes;
using osctest::ReadFile;
using osctest::TempDir;
using osctest::WriteFile;

const char kDefaultLine[] =
    "\"3.92\",303364,5,0.208,0.623,0.0001,0.118,1E-12,0.5,1,0.5,1E-12,1E-12,1E-12,1E-12,1E-12,"
    "1E-12,1E-12\r\n";

std::string SaveError(const fs::path& path, const osc::BoxTexts& boxes) {
  return osctest::ErrorMessageOf([&] { osc::SaveInputFile(path, boxes); });
}

std::string LoadError(const fs::path& path) {
  return osctest::ErrorMessageOf([&] { osc::LoadInputFile(path); });
}

TEST(InputFile, DefaultSaveWritesOneLineOfEighteenItems) {
  TempDir dir;
  osc::SaveInputFile(dir / "indat.dat", osc::DefaultBoxTexts());
  EXPECT_EQ(ReadFile(dir / "indat.dat"), kDefaultLine);
  // The In-Cycle value is not among them, whatever it is.
  osc::SaveInputFile(dir / "indat.dat", Boxes({{"Text23", "0.25"}}));
  EXPECT_EQ(ReadFile(dir / "indat.dat"), kDefaultLine);
}

TEST(InputFile, SaveChangeLoadRestoresEverySavedBox) {
  TempDir dir;
  osc::BoxTexts saved = Boxes({{"Text1", "  stiff, as typed "},
                               {"Text2", "1.5e5"},
                               {"Text3", "2.5"},
                               {"Text4", "0.7"},
                               {"Text5", "0.3"},
                               {"Text6", "0.1"},
                               {"Text7", "1.25"},
                               {"Text8", "0.6"},
                               {"Text9", "0.4"},
                               {"Text12", "0.05"},
                               {"Text13", "0.01"},
                               {"Text14", "0.0002"},
                               {"Text15", "0.5"},
                               {"Text16", "0.2"},
                               {"Text17", "0.3"},
                               {"Text18", "0.1"},
                               {"Text19", "-0.2"},
                               {"Text23", "0.007"}});
  osc::SaveInputFile(dir / "indat.dat", saved);

  // Loading yields the seventeen boxes of the file and leaves the In-Cycle box alone.
  const osc::BoxTexts loaded = osc::LoadInputFile(dir / "indat.dat");
  EXPECT_EQ(loaded.size(), 17u);
  EXPECT_EQ(loaded.count("Text23"), 0u);
  EXPECT_EQ(loaded.at("Text1"), "  stiff, as typed ");
  for (const auto& [box, text] : saved) {
    if (box == "Text1" || box == "Text23") continue;
    ASSERT_EQ(loaded.count(box), 1u) << box;
    EXPECT_EQ(osc::ParseNumber(loaded.at(box)), osc::ParseNumber(text)) << box;
  }

  // A window whose boxes were all changed gets the saved texts back, except
  // the In-Cycle box, which keeps what it holds.
  osc::BoxTexts window = Boxes({{"Text23", "0.009"}});
  for (auto& [box, text] : window) {
    if (box != "Text23") text = "999";
  }
  for (const auto& [box, text] : loaded) window[box] = text;
  EXPECT_EQ(window.at("Text23"), "0.009");
  EXPECT_EQ(window.at("Text1"), saved.at("Text1"));
  for (const auto& [box, text] : window) {
    if (box != "Text1" && box != "Text23") {
      EXPECT_EQ(osc::ParseNumber(text), osc::ParseNumber(saved.at(box))) << box;
    }
  }
}

TEST(InputFile, LoadIgnoresItemsAfterTheEighteenthAndTakesLfLines) {
  TempDir dir;
  WriteFile(dir / "indat.dat", "\"4\",1,2,3,4,5,6,7,8,9\n10,11,12,13,14,15,16,17,\"extra\",99\n");
  const osc::BoxTexts b = osc::LoadInputFile(dir / "indat.dat");
  EXPECT_EQ(b.at("Text1"), "4");
  EXPECT_EQ(b.at("Text2"), "1");
  EXPECT_EQ(b.at("Text5"), "3");   // item 4: displacement at peak
  EXPECT_EQ(b.at("Text4"), "4");   // item 5: peak resistance
  EXPECT_EQ(b.at("Text14"), "5");  // item 6: time step
  EXPECT_EQ(b.at("Text6"), "6");
  EXPECT_EQ(b.at("Text8"), "8");  // item 9, after the degradation increment
  EXPECT_EQ(b.at("Text7"), "9");
  EXPECT_EQ(b.at("Text9"), "10");
  EXPECT_EQ(b.at("Text15"), "11");
  EXPECT_EQ(b.at("Text19"), "15");
  EXPECT_EQ(b.at("Text13"), "16");
  EXPECT_EQ(b.at("Text12"), "17");
}

TEST(InputFile, FailedSaveLeavesTheOldFileByteForByte) {
  TempDir dir;
  const fs::path file = dir / "indat.dat";
  const std::string old = "\"old\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n";
  WriteFile(file, old);

  const struct {
    const char* box;
    const char* text;
    const char* needle;
  } cases[] = {
      {"Text2", "abc", "Mass (kg): \"abc\" is not a number"},
      {"Text12", "", "Cyclic"},
      {"Text19", "1,5", "Pinching # 5"},
      {"Text23", "x", "In-Cycle (alpha)"},
      {"Text1", "3.\"92", "double quote"},
      // A line break would end the record in the middle of the quoted text.
      {"Text1", "3.92\n", "line break"},
      {"Text1", "3.92\r", "line break"},
  };
  for (const auto& c : cases) {
    const std::string msg = SaveError(file, Boxes({{c.box, c.text}}));
    EXPECT_NE(msg.find(c.needle), std::string::npos) << c.box << ": " << msg;
    EXPECT_EQ(ReadFile(file), old) << c.box;
  }
  // Nothing was left behind in the folder either.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(InputFile, SaveIntoAFolderThatCannotHoldItIsReported) {
  TempDir dir;
  WriteFile(dir / "plain-file", "x");
  for (const fs::path& target :
       {dir / "missing-folder" / "indat.dat", dir / "plain-file" / "indat.dat"}) {
    const std::string msg = SaveError(target, osc::DefaultBoxTexts());
    EXPECT_NE(msg.find(target.string()), std::string::npos) << msg;
  }
  EXPECT_EQ(ReadFile(dir / "plain-file"), "x");
  // A folder where the file should be cannot be replaced either.
  fs::create_directory(dir / "indat.dat");
  EXPECT_NE(SaveError(dir / "indat.dat", osc::DefaultBoxTexts()), "no error");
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
