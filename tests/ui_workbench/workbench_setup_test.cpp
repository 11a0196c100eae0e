// The workbench's setup file: a round trip keeps every field, and each kind
// of malformed file is refused with a message naming the fault.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "model/error.h"
#include "ui/workbench_setup.h"

namespace osc::ui {
namespace {

// These tests cover the setup file without any window: a filled WorkbenchSetup is saved and loaded
// again, and JSON text is parsed directly to check defaults and refusals. Faults are expected as a
// thrown Error whose text starts with the file name given to the parser, which is why a made-up
// name is enough where no file is read.
TEST(WorkbenchSetupFile, RoundTripKeepsEveryField) {
  QTemporaryDir dir;
  WorkbenchSetup s;
  // One catalogue record and one file whose path contains a space, with different scales, so
  // swapped or dropped record fields would be noticed.
  s.records = {{"NRIDGE1-60", true, 1.0}, {"/data/a b.AT2", false, 2.5}};
  s.kind = OscillatorKind::Nonlinear;
  s.dampings = QStringLiteral("2,5");
  s.periods = QStringLiteral("0.05:4:60:log");
  s.ductility = QStringLiteral("2,4");
  // This and the two flags below differ from the values an absent option takes (5.0, false,
  // false), so a field lost in saving or loading cannot pass as a default.
  s.scanStepPct = 0.75;
  s.acceptNonmonotonic = true;
  s.keepLoopShape = true;
  s.exportCsv = QStringLiteral("out.csv");
  const QString path = dir.filePath(QStringLiteral("setup.json"));
  SaveSetupFile(path, s);
  const WorkbenchSetup back = LoadSetupFile(path);
  ASSERT_EQ(back.records.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(back.records[k].given, s.records[k].given);
    EXPECT_EQ(back.records[k].catalogue, s.records[k].catalogue);
    // Exact comparison works because 1.0 and 2.5, like 0.75 for the scan step, have exact binary
    // and short decimal forms.
    EXPECT_EQ(back.records[k].scale, s.records[k].scale);
  }
  EXPECT_EQ(back.kind, s.kind);
  EXPECT_EQ(back.dampings, s.dampings);
  EXPECT_EQ(back.periods, s.periods);
  EXPECT_EQ(back.ductility, s.ductility);
  EXPECT_EQ(back.exportCsv, s.exportCsv);
  EXPECT_EQ(back.scanStepPct, s.scanStepPct);
  EXPECT_EQ(back.acceptNonmonotonic, s.acceptNonmonotonic);
  EXPECT_EQ(back.keepLoopShape, s.keepLoopShape);
}

// A setup without the constant-ductility options takes their defaults.
TEST(WorkbenchSetupFile, AbsentDuctilityOptionsTakeTheirDefaults) {
  const WorkbenchSetup s = SetupFromJson(
      R"({"format": "oscilab-workbench-setup", "version": 1, "records": [], "oscillator": "nonlinear", "dampings": "5", "periods": "lo", "ductility": "2"})",
      QStringLiteral("s.json"));
  EXPECT_EQ(s.scanStepPct, 5.0);
  EXPECT_FALSE(s.acceptNonmonotonic);
  EXPECT_FALSE(s.keepLoopShape);
}

TEST(WorkbenchSetupFile, MalformedFilesAreRefusedByName) {
  // Ends in a comma and leaves the object open; each case that uses it adds the remaining members
  // and the closing brace.
  const char* head = R"({"format": "oscilab-workbench-setup", "version": 1, )";
  struct Case {
    std::string json;
    const char* says;
  };
  // The wrong format and version cases also lack the other members, yet must be refused for the
  // format or version. The later cases pair a bad value with a valid head, for example a scanStep
  // of 0.2, below the lower limit of 0.5.
  const Case cases[] = {
      {"{\"format\": ", "not a JSON file"},
      {"[1, 2]", "must be a JSON object"},
      {R"({"format": "something else", "version": 1})", "\"format\""},
      {R"({"format": "oscilab-workbench-setup", "version": 7})", "\"version\""},
      {std::string(head) + R"("oscillator": "elastic", "dampings": "5", "periods": "lo"})",
       "\"records\""},
      {std::string(head) +
           R"("records": [{"record": "X", "catalogue": true, "scale": -2}], "oscillator": "elastic", "dampings": "5", "periods": "lo"})",
       "record 1: \"scale\""},
      {std::string(head) +
           R"("records": [{"record": "X", "scale": 1}], "oscillator": "elastic", "dampings": "5", "periods": "lo"})",
       "\"catalogue\""},
      {std::string(head) +
           R"("records": [], "oscillator": "plastic", "dampings": "5", "periods": "lo"})",
       "\"plastic\""},
      {std::string(head) +
           R"("records": [], "oscillator": "elastic", "dampings": 5, "periods": "lo"})",
       "\"dampings\""},
      {std::string(head) +
           R"("records": [], "oscillator": "nonlinear", "dampings": "5", "periods": "lo", "scanStep": 0.2})",
       "\"scanStep\" must be a number from 0.5 to 50"},
      {std::string(head) +
           R"("records": [], "oscillator": "nonlinear", "dampings": "5", "periods": "lo", "keepLoopShape": "yes"})",
       "\"keepLoopShape\" must be true or false"},
  };
  for (const Case& c : cases) {
    try {
      SetupFromJson(QByteArray::fromStdString(c.json), QStringLiteral("s.json"));
      // Reached only when the parser accepts the text; it records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << c.json;
    } catch (const Error& e) {
      const std::string msg = e.what();
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(msg.rfind("s.json: ", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    }
  }
  EXPECT_THROW(LoadSetupFile(QStringLiteral("/nonexistent/setup.json")), Error);
}

}  // namespace
}  // namespace osc::ui
