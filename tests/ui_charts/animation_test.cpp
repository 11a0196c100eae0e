/*
 * Checks the replay of a displacement history, first in the model alone and then in the window
 * that draws it. Each tick takes the next displacement in millimetres, turns it into a new left
 * edge for the mass in twips, and puts the column tops at the mass's corners. The window tests
 * read positions back from named child elements and from grabbed pixels. They drive the replay
 * either by calling Tick directly, with the timer off, or by moving the scroll bar, which starts
 * the timer and sets its interval.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "error_message.h"
#include "files.h"
#include "model/error.h"
#include "temp_dir.h"
#include "ui/animation_elements.h"
#include "ui/animation_model.h"
#include "ui/animation_window.h"
#include "ui/messenger.h"
#include "ui/twips.h"

namespace osc::ui {
namespace {

TEST(AnimationModelTest, ScrollValuesGiveTimerIntervals) {
  const std::pair<int, int> cases[] = {{0, 1},  {1, 1},       {16, 1},
                                       {17, 2}, {16384, 501}, {32767, 1001}};
  for (const auto& [value, interval] : cases) {
    EXPECT_EQ(AnimationModel::TimerInterval(value), interval) << value;
  }
}

// Positions count from the rest position 4980, not from the previous step: -20 mm gives 4980 - 200
// = 4780, and 20 mm then gives 5180, not 4980.
TEST(AnimationModelTest, EachLineShiftsTheMassTenTwipsPerMillimetre) {
  AnimationModel m({-20, 20, 0});
  // As drawn: the column tops a little inside the corners of the mass.
  EXPECT_EQ(m.animLine(), 1u);
  EXPECT_FLOAT_EQ(m.massLeft(), 4980);
  EXPECT_FLOAT_EQ(m.leftColumnTopX(), 5010);
  EXPECT_FLOAT_EQ(m.rightColumnTopX(), 7485);

  struct Step {
    double mass, left, right;
  };
  // The right column top is the mass's left edge plus its width of 2535, so 4780 gives 7315. The
  // last step, at 0 mm, puts the tops at 4980 and 7515, the exact corners, and not back at the
  // drawn 5010 and 7485.
  const Step steps[] = {{4780, 4780, 7315}, {5180, 5180, 7715}, {4980, 4980, 7515}};
  for (const Step& s : steps) {
    ASSERT_TRUE(m.Tick());
    EXPECT_FLOAT_EQ(m.massLeft(), s.mass);
    EXPECT_FLOAT_EQ(m.leftColumnTopX(), s.left);
    EXPECT_FLOAT_EQ(m.rightColumnTopX(), s.right);
  }
  // The line number counts from 1 and names the line to be shown next, so after three lines it
  // stands one past the end.
  EXPECT_EQ(m.animLine(), 4u);
  EXPECT_TRUE(m.isFinished());
  // After the last line the picture stays where it was.
  EXPECT_FALSE(m.Tick());
  EXPECT_EQ(m.animLine(), 4u);
  EXPECT_FLOAT_EQ(m.massLeft(), 4980);
}

// Keeps both kinds of message in one list, in order of arrival, and shows no dialog that would
// hold up a test.
class RecordingMessenger : public Messenger {
 public:
  void Inform(QWidget*, const QString& text) override { messages.push_back(text); }
  void Fail(QWidget*, const QString& text) override { messages.push_back(text); }
  std::vector<QString> messages;
};

class AnimationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { osctest::WritePairFile(dir_ / "dyndisp.dat", {{0.01, -20}, {0.02, 20}}); }

  osctest::TempDir dir_;
  // The windows get a pointer to this messenger. Each is a local of its test, so it is destroyed
  // before the fixture is.
  RecordingMessenger messenger_;
};

// Finds a line by object name and type. The result is null when there is no such child, and the
// callers dereference it at once, so the name must be one the window creates.
const LineElement* LineNamed(const QWidget& w, const char* name) {
  return w.findChild<const LineElement*>(QString::fromLatin1(name));
}

TEST_F(AnimationWindowTest, LoadsWithItsElementsInPlaceAndTheTimerOff) {
  AnimationWindow w(dir_ / "dyndisp.dat", &messenger_);
  EXPECT_EQ(w.objectName(), "Form3");
  EXPECT_EQ(w.windowTitle(), "Earthquake Animation");
  EXPECT_EQ(w.size(), QSize(TwipsToPixels(13065, &w), TwipsToPixels(9195, &w)));
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0, 255, 255));

  auto* scroll = w.findChild<QScrollBar*>("HScroll1");
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->minimum(), 0);
  EXPECT_EQ(scroll->maximum(), 32767);
  // The starting value 1 matches the timer's starting interval of 1, and setting it up must not
  // start the replay.
  EXPECT_EQ(scroll->value(), 1);
  EXPECT_EQ(scroll->geometry(), TwipsRect(1050, 225, 3420, 375, &w));
  EXPECT_EQ(w.findChild<QLabel*>("Label2")->text(), "Faster");
  EXPECT_EQ(w.findChild<QLabel*>("Label3")->text(), "Slower");

  auto* timer = w.findChild<QTimer*>("Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1);

  const auto* mass = w.findChild<const ShapeElement*>("Mass");
  ASSERT_NE(mass, nullptr);
  EXPECT_EQ(mass->twips(), QRectF(4980, 3270, 2535, 375));
  EXPECT_EQ(LineNamed(w, "Line1_0")->twips(), QLineF(5010, 3630, 4995, 5775));
  EXPECT_EQ(LineNamed(w, "Line1_1")->twips(), QLineF(7485, 3630, 7470, 5760));
  EXPECT_EQ(LineNamed(w, "Line2")->twips(), QLineF(4500, 5790, 7980, 5790));
  EXPECT_EQ(LineNamed(w, "Line3_8")->twips(), QLineF(4860 + 2880, 5790, 4620 + 2880, 6030));
  EXPECT_EQ(LineNamed(w, "Line4_1")->twips(), QLineF(7485, 3192, 7485, 2760));
  EXPECT_EQ(w.model().animLine(), 1u);
}

TEST_F(AnimationWindowTest, ScrollBarStartsTheReplayAndSetsItsSpeed) {
  AnimationWindow w(dir_ / "dyndisp.dat", &messenger_);
  QTimer* timer = w.timer1();
  // QScrollBar signals only a changed value, so each value set here differs from the one before.
  // No events are processed until the wait below, so no tick can come between these checks.
  w.hScroll1()->setValue(32767);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1001);
  w.hScroll1()->setValue(0);
  EXPECT_EQ(timer->interval(), 1);
  // The timer moves the picture one line per tick to the end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.model().isFinished(); }, 5000));
  EXPECT_FLOAT_EQ(w.mass()->left(), 5180);
  EXPECT_FALSE(timer->isActive());
  // Once every line is shown the scroll bar starts nothing.
  w.hScroll1()->setValue(100);
  EXPECT_FALSE(timer->isActive());
}

TEST_F(AnimationWindowTest, TicksMoveTheMassAndColumnTopsAndThePicture) {
  AnimationWindow w(dir_ / "dyndisp.dat", &messenger_);
  // A point inside the right end of the mass at rest, outside it at -20 mm.
  const QPoint probe(TwipsToPixels(7440, &w), TwipsToPixels(3450, &w));
  const QColor cyan(0, 255, 255);
  // At rest the mass spans x 4980 to 7515 and y 3270 to 3645, which covers the probe at 7440,
  // 3450. At -20 mm its right end is at 7315 and the background shows there.
  EXPECT_NE(w.grab().toImage().pixelColor(probe), cyan);

  w.Tick();
  EXPECT_FLOAT_EQ(w.mass()->left(), 4780);
  EXPECT_DOUBLE_EQ(LineNamed(w, "Line1_0")->x1(), 4780);
  EXPECT_DOUBLE_EQ(LineNamed(w, "Line1_1")->x1(), 7315);
  // Only the tops move.
  EXPECT_DOUBLE_EQ(LineNamed(w, "Line1_0")->x2(), 4995);
  EXPECT_DOUBLE_EQ(LineNamed(w, "Line1_0")->y1(), 3630);
  EXPECT_EQ(w.grab().toImage().pixelColor(probe), cyan);

  w.Tick();
  EXPECT_FLOAT_EQ(w.mass()->left(), 5180);
  EXPECT_DOUBLE_EQ(LineNamed(w, "Line1_0")->x1(), 5180);
  EXPECT_DOUBLE_EQ(LineNamed(w, "Line1_1")->x1(), 7715);
  EXPECT_EQ(w.model().animLine(), 3u);
}

TEST_F(AnimationWindowTest, ReplaysFromMemoryWhateverHappensToTheFile) {
  AnimationWindow w(dir_ / "dyndisp.dat", &messenger_);
  osctest::WritePairFile(dir_ / "dyndisp.dat", {{0.01, 99}});  // a later run
  // Reading the file again would put the mass at 4980 + 990 = 5970.
  w.Tick();
  EXPECT_FLOAT_EQ(w.mass()->left(), 4780);
  std::filesystem::remove(dir_ / "dyndisp.dat");
  w.Tick();
  EXPECT_FLOAT_EQ(w.mass()->left(), 5180);
}

TEST_F(AnimationWindowTest, AnEmptyFileLeavesThePictureAsDrawn) {
  dir_.Write("dyndisp.dat", "");
  AnimationWindow w(dir_ / "dyndisp.dat", &messenger_);
  // The value moves from 1 to 0, so the scroll bar does signal, with no line to replay. The
  // columns must keep their drawn 5010 and 7485; a tick taken as 0 mm would move them to the
  // corners.
  w.hScroll1()->setValue(0);
  w.Tick();
  EXPECT_FLOAT_EQ(w.mass()->left(), 4980);
  EXPECT_DOUBLE_EQ(w.column(0)->x1(), 5010);
  EXPECT_DOUBLE_EQ(w.column(1)->x1(), 7485);
}

TEST_F(AnimationWindowTest, AMissingFileOrBadLineStopsTheLoad) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    std::string inMessage;
  };
  const Case cases[] = {
      {"missing", nullptr, "dyndisp.dat"},
      {"bad line", "0.01,1\r\n0.02\r\n0.03,3\r\n", "dyndisp.dat, line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case: the fixture's own already holds a good dyndisp.dat, which
    // would hide the missing file.
    osctest::TempDir dir;
    if (c.text) dir.Write("dyndisp.dat", c.text);
    // The error has to come out of the constructor itself, so the window is built inside the
    // callable.
    osctest::ExpectErrorNaming([&] { AnimationWindow w(dir / "dyndisp.dat", &messenger_); },
                               {c.inMessage});
  }
}

}  // namespace
}  // namespace osc::ui
