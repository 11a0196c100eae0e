// The desktop program's command line: a record to open, help and version
// before anything else, Qt's own options let through, and faults named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_options.h"
#include "error_message.h"

namespace osc {
namespace {

using Args = std::vector<std::string>;

TEST(WindowOptions, TheRecordAndQtOptions) {
  struct Case {
    Args args;
    std::string record;
  };
  const Case cases[] = {
      {{}, ""},
      {{"NRIDGE1-60.AT2"}, "NRIDGE1-60.AT2"},
      {{"/data/my records/El Centro.AT2"}, "/data/my records/El Centro.AT2"},
      // Qt's options and their values are Qt's, not a second record.
      {{"-style", "fusion", "rec.AT2"}, "rec.AT2"},
      {{"rec.AT2", "-platform", "offscreen", "-reverse"}, "rec.AT2"},
      {{"-style=fusion", "rec.AT2"}, "rec.AT2"},
  };
  for (const Case& c : cases) {
    const WindowOptions o = ParseWindowOptions(c.args);
    EXPECT_EQ(o.record, c.record) << testing::PrintToString(c.args);
    EXPECT_FALSE(o.help || o.version) << testing::PrintToString(c.args);
  }
}

TEST(WindowOptions, HelpAndVersionWinOverAnythingElse) {
  EXPECT_TRUE(ParseWindowOptions({"--help"}).help);
  EXPECT_TRUE(ParseWindowOptions({"a.AT2", "b.AT2", "-h"}).help);
  EXPECT_TRUE(ParseWindowOptions({"--bogus", "--version"}).version);
  EXPECT_FALSE(ParseWindowOptions({"--version"}).help);
}

TEST(WindowOptions, FaultsAreNamed) {
  struct Case {
    Args args;
    std::vector<std::string> needles;
  };
  const Case cases[] = {
      {{"--versoin"}, {"unknown option \"--versoin\"", "did you mean --version?"}},
      {{"-x"}, {"unknown option \"-x\""}},
      {{"a.AT2", "b.AT2"}, {"one record at a time", "a.AT2", "b.AT2"}},
      {{"-style"}, {"-style needs a value"}},
      {{""}, {"record file name is empty"}},
  };
  for (const Case& c : cases)
    osctest::ExpectErrorNaming([&] { ParseWindowOptions(c.args); }, c.needles, Error::Kind::Input);
}

}  // namespace
}  // namespace osc
