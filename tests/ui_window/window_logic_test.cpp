// The main window's logic without a window: record-choice handlers, run
// options, command availability, the result fields' text, the About text and
// the manual.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/params.h"
#include "ui/param_boxes.h"
#include "ui/window_logic.h"

namespace osc::ui {
namespace {

// Drives a RecordControls value through the choice handlers, compares its fields afterwards and
// reads the record to use from it with RecordChoiceOf. A HandlerCase is one sequence of clicks:
// its steps run in order on a single RecordControls, so a handler sees the state its predecessor
// left. The tests after that hand plain values to functions and compare the modes, flags or texts
// that come back. The last two hold tables against each other: kParams against kParamBoxes, and
// the captions of the boxes against the manual's HTML.
struct HandlerCase {
  const char* name;
  // The order matters: user-supplied followed by a spectrum option leaves the list disabled, while
  // the spectrum option alone leaves it enabled.
  std::vector<std::function<void(RecordControls&)>> steps;
  RecordControls expected;
};

// The path is set after the handler has run, so the box holds it whatever the handler does to the
// text.
RecordControls WithTypedPath(bool userSelected) {
  RecordControls c;
  if (userSelected) OnUserSuppliedChosen(c);
  c.fileBoxText = QStringLiteral("/data/my record.txt");
  return c;
}

TEST(RecordControls, HandlersFollowTheClicks) {
  const auto spectrum = [](RecordControls& c) { OnSpectrumOptionChosen(c); };
  const auto catalogue = [](RecordControls& c) { OnCatalogueChosen(c); };
  const auto user = [](RecordControls& c) { OnUserSuppliedChosen(c); };

  // The five flags are positional and of one type, so the compiler accepts them in a wrong order.
  // For example, (true, false, false, true, false, " ") means catalogue chosen, USER-SUPPLIED
  // neither chosen nor enabled, list enabled, box disabled.
  const auto state = [](bool cat, bool usr, bool usrEnabled, bool list, bool box,
                        const char* text) {
    RecordControls c;
    c.catalogueSelected = cat;
    c.userSelected = usr;
    c.userOptionEnabled = usrEnabled;
    c.listEnabled = list;
    c.fileBoxEnabled = box;
    c.fileBoxText = QString::fromUtf8(text);
    return c;
  };
  // Being chosen and being enabled are separate: the third case ends with userSelected true and
  // userOptionEnabled false, since a spectrum option does not move the selection. The blanked box
  // holds one blank, not an empty string, and choosing the catalogue afterwards does not bring the
  // path back.
  const std::vector<HandlerCase> cases = {
      {"user-supplied disables the list and enables the box",
       {user},
       state(false, true, true, false, true, "/data/my record.txt")},
      {"catalogue after user-supplied reverses both",
       {user, catalogue},
       state(true, false, true, true, false, "/data/my record.txt")},
      {"a spectrum option blanks and disables the box and USER-SUPPLIED, list untouched",
       {user, spectrum},
       state(false, true, false, false, false, " ")},
      {"catalogue after a spectrum option enables the list, USER-SUPPLIED stays off",
       {user, spectrum, catalogue},
       state(true, false, false, true, false, " ")},
      {"a spectrum option with the catalogue chosen keeps the list enabled",
       {spectrum},
       state(true, false, false, true, false, " ")},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Starts from the default selection, because the click on USER-SUPPLIED is itself a step in
    // the cases that need it.
    RecordControls c = WithTypedPath(false);
    for (const auto& step : tc.steps) step(c);
    EXPECT_EQ(c.catalogueSelected, tc.expected.catalogueSelected);
    EXPECT_EQ(c.userSelected, tc.expected.userSelected);
    EXPECT_EQ(c.userOptionEnabled, tc.expected.userOptionEnabled);
    EXPECT_EQ(c.listEnabled, tc.expected.listEnabled);
    EXPECT_EQ(c.fileBoxEnabled, tc.expected.fileBoxEnabled);
    EXPECT_EQ(c.fileBoxText, tc.expected.fileBoxText);
  }
}

TEST(RecordControls, TheFileBoxDecidesWhichRecordIsRead) {
  RecordControls c = WithTypedPath(true);
  // Both sources hold a text from here on, so the result shows which of them was taken.
  c.listText = QStringLiteral("KERN1-16");
  RecordChoice r = RecordChoiceOf(c);
  EXPECT_TRUE(r.userSupplied);
  EXPECT_EQ(r.userPath, "/data/my record.txt");

  // After a spectrum option the box is disabled: the list's text is used even
  // though the list itself may be disabled.
  OnSpectrumOptionChosen(c);
  // By the handler table above userSelected is still true here, so a choice made from the
  // selection instead of the box's state would name the user's file.
  r = RecordChoiceOf(c);
  EXPECT_FALSE(r.userSupplied);
  EXPECT_FALSE(c.listEnabled);
  EXPECT_EQ(r.catalogueName, "KERN1-16");
}

TEST(RunOptions, OptionsGiveTheSixModes) {
  struct Case {
    bool nonlinear, lo, hi;
    int mode;
  };
  // Columns are nonlinear, LO RES, HI RES and the expected code. Codes 1, 3 and 4 are the
  // nonlinear runs, 2, 5 and 6 the linear ones; with neither resolution set the codes are 1 and 2.
  const Case cases[] = {{true, false, false, 1}, {false, false, false, 2}, {true, true, false, 3},
                        {true, false, true, 4},  {false, true, false, 5},  {false, false, true, 6}};
  for (const Case& c : cases) {
    const RunOptions o = RunOptionsOf({c.nonlinear, c.lo, c.hi}, RecordControls{}, "work");
    // The code is derived from type and sweep together, so this checks both fields at once:
    // {false, true, false} must come out as 5, and a lost sweep would give 2.
    EXPECT_EQ(ModeCodeFor(o.type, o.sweep), c.mode);
    EXPECT_EQ(o.workDir, std::filesystem::path("work"));
    EXPECT_EQ(o.threads, 0u);
    EXPECT_FALSE(o.recordDirs.empty());
  }
}

TEST(CompletionMessage, WarnsOfEnvelopeInputsThatContradictEachOther) {
  // 8 MN/m x 0.118 m = 0.944 MN exceeds the default 0.623 MN; the defaults
  // (3.92 x 0.118 = 0.46256 MN) do not.
  const struct {
    double stiffness;
    // The first two rows differ only in the sweep, which shows that the warning is given for a
    // spectrum run as well as for a single one.
    osc::SpectrumSweep sweep;
    bool warned;
  } cases[] = {
      {8, osc::SpectrumSweep::None, true},
      {8, osc::SpectrumSweep::LoRes, true},
      {3.92, osc::SpectrumSweep::None, false},
  };
  for (const auto& c : cases) {
    osc::RunResult r;
    r.params = osc::DefaultParams();
    // Only the stiffness is replaced; the 0.118 m and 0.623 MN in the expected sentence come from
    // DefaultParams, so a change of those defaults has to be carried into this text.
    r.params.Stiffness = c.stiffness;
    r.sweep = c.sweep;
    const QString text = osc::ui::CompletionMessage(r);
    // Holds with and without the warning, which follows the completion text on a line of its own
    // and does not replace it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Analysis completed"))) << text.toStdString();
    EXPECT_EQ(text.contains(QStringLiteral("\nWarning: Stiffness x Displacement @ Yield = 8 MN/m "
                                           "x 0.118 m = 0.944 MN exceeds Peak Resistance "
                                           "0.623 MN")),
              c.warned)
        << text.toStdString();
  }
}

TEST(CommandStates, ARunLocksOutWhatWouldDisturbIt) {
  const CommandStates idle = CommandStatesFor(false);
  EXPECT_TRUE(idle.analyse && idle.load && idle.save && idle.display && idle.animate &&
              idle.about && idle.exit && idle.options);
  const CommandStates busy = CommandStatesFor(true);
  // The flags are joined with "or", so a single command left available during a run fails the
  // check.
  EXPECT_FALSE(busy.analyse || busy.load || busy.display || busy.animate || busy.options ||
               busy.recordInputs);
  EXPECT_TRUE(idle.recordInputs);
  EXPECT_TRUE(busy.exit && busy.save && busy.about);
}

TEST(FormatFixed2, TwoDecimalsInTheUsersLocaleWithoutGrouping) {
  struct Case {
    QLocale locale;
    double value;
    const char* text;
  };
  // Explicit locales keep the expected texts independent of the machine's settings.
  const QLocale c = QLocale::c(), de(QLocale::German, QLocale::Germany),
                us(QLocale::English, QLocale::UnitedStates);
  // A US 1234.5 must not become 1,234.50, and the German comma is the decimal sign. A value that
  // rounds to zero loses its minus sign: -0.004 gives 0.00, not -0.00.
  const Case cases[] = {
      {c, 1.7468, "1.75"},     {de, 1.7468, "1,75"}, {us, 1234.5, "1234.50"},
      {de, 1234.5, "1234,50"}, {c, 0.5, "0.50"},     {c, 0.004, "0.00"},
      {c, -0.004, "0.00"},     {c, 1000, "1000.00"}, {c, 12.345678, "12.35"},
  };
  for (const Case& tc : cases) {
    EXPECT_EQ(FormatFixed2(tc.value, tc.locale), QString::fromLatin1(tc.text))
        << tc.value << " in " << tc.locale.name().toStdString();
  }
}

TEST(AboutText, PointsToF1AndCreditsTheProgram) {
  const QString t = AboutText();
  EXPECT_TRUE(t.startsWith(QStringLiteral("For general help, press 'F1'.  ")));
  // The opening is 29 characters of sentence and two blanks, so index 31 is the first character
  // after it.
  EXPECT_NE(t.at(31), QLatin1Char(' '));  // exactly two blanks after the first sentence
  // The version of the build (CMake's, with the commit in a checkout).
  EXPECT_TRUE(t.contains(QStringLiteral("OSCILAB " OSCILAB_VERSION_TEXT ", the SDOF")))
      << t.toStdString();
  EXPECT_TRUE(t.contains(QStringLiteral("the OSCILAB developers")));
}

// The window's boxes and the inputs below ui/ are two tables: each input has
// one box, and the label beside the box names what messages call the input.
TEST(ParamBoxes, EveryInputHasOneBoxLabelledWithItsCaption) {
  const struct {
    const char* name;
    const char* box;
    const char* label;
  } cases[] = {
      // Labels as docs/screenshots/main-window.png shows them (with the blanks
      // the layout keeps); box names are the widgets' object names.
      {"stiffness", "Text1", "Stiffness (MN/m) ="},
      {"mass", "Text2", "Mass (kg) = "},
      {"peak-resistance", "Text4", "Peak Resistance (MN) = "},
      {"disp-peak", "Text5", "Displacement @ Peak (m) = "},
      {"time-step", "Text14", "Time Step (sec) = "},
      {"alpha", "Text23", "In-Cycle (alpha) = "},
  };
  for (const auto& c : cases) {
    // EXPECT_STREQ compares whole strings, so the trailing blanks in the labels above count. The
    // name leads to the box and the box to the label, which ties all three together.
    EXPECT_STREQ(ParamBoxOfName(c.name).box, c.box) << c.name;
    EXPECT_STREQ(ParamBoxOfBox(c.box).label, c.label) << c.box;
  }
  // Equal sizes, together with the distinct boxes found in the loop, make the match one to one: no
  // box is left without an input.
  ASSERT_EQ(kParamBoxes.size(), kParams.size());
  std::set<std::string> boxes;
  for (std::size_t k = 0; k < kParams.size(); ++k) {
    const ParamBox& b = ParamBoxOfName(kParams[k].name);
    EXPECT_TRUE(boxes.insert(b.box).second) << "two inputs in " << b.box;
    // Only the start of the label is compared, as it goes on after the caption with an equals sign
    // and varying blanks.
    EXPECT_EQ(std::string_view(b.label).substr(0, std::strlen(kParams[k].caption)),
              kParams[k].caption)
        << b.box;
    // The box must start with the same text that the input table gives as default.
    EXPECT_EQ(std::string(DefaultBoxText(b)), kParams[k].defaultText) << b.box;
  }
  EXPECT_THROW(ParamBoxOfName("Text1"), std::logic_error);  // a box name is no input name
  EXPECT_THROW(ParamBoxOfBox("stiffness"), std::logic_error);
}

TEST(Manual, ShipsAndDescribesEveryInput) {
  const auto path = FindManual();
  // Stops the test here, since without a path the checks on the contents would mean nothing.
  ASSERT_FALSE(path.empty());
  QFile f(QString::fromStdString(path.string()));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(f.readAll());
  for (const auto& box : kParamBoxes) {
    // HTML writes characters such as & and < as entities, so the caption is escaped before the
    // search.
    const QString caption = QString::fromStdString(ParamCaption(box.name)).toHtmlEscaped();
    EXPECT_TRUE(html.contains(caption)) << "the manual does not explain " << box.box;
  }
  for (const char* topic :
       {"dyndisp.dat", "dynacc.dat", "dynloops.dat", "dispspec.dat", "accspec.dat", "indat.dat",
        "NONLINEAR", "LINEAR", "LO RES", "HI RES", "USER-SUPPLIED", "F2", "F3", "F6", "Esc"}) {
    // The search is case-sensitive, Qt's default, so file names, options and keys must appear as
    // spelled above.
    EXPECT_TRUE(html.contains(QString::fromLatin1(topic))) << "the manual lacks " << topic;
  }
}

}  // namespace
}  // namespace osc::ui
