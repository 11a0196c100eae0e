// The keyboard: every menu and menu entry of the main window and the
// workbench has a mnemonic, none shared within a menu bar or a menu, so every
// command has a key path (Alt+menu letter, entry letter); the named commands
// have shortcuts; the workbench plot's crosshair, zoom and click-through
// work from the keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "ui/main_window.h"
#include "ui/workbench_plot.h"
#include "ui/workbench_window.h"

namespace osc::ui {
namespace {

// The letter after the single '&' of a caption ("&&" is a literal '&'), or 0.
QChar Mnemonic(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return QChar();
}

// Checks one menu bar and every menu below it; returns the entries seen.
int CheckMenus(QMenuBar* bar, const std::string& window) {
  int entries = 0;
  std::set<QChar> menuKeys;
  for (QAction* m : bar->actions()) {
    const QChar key = Mnemonic(m->text());
    EXPECT_FALSE(key.isNull()) << window << ": menu " << m->text().toStdString();
    EXPECT_TRUE(menuKeys.insert(key).second)
        << window << ": menu " << m->text().toStdString() << " shares its letter";
    std::set<QChar> keys;
    for (QAction* a : m->menu()->actions()) {
      if (a->isSeparator()) continue;
      ++entries;
      const QChar k = Mnemonic(a->text());
      EXPECT_FALSE(k.isNull()) << window << ": " << a->text().toStdString();
      EXPECT_TRUE(keys.insert(k).second) << window << ": " << a->text().toStdString()
                                         << " shares its letter in " << m->text().toStdString();
    }
  }
  return entries;
}

TEST(Keyboard, EveryMenuAndEntryHasItsOwnMnemonic) {
  MainWindow main;
  EXPECT_GE(CheckMenus(main.menuBar(), "main window"), 11);
  WorkbenchWindow bench([] { return DefaultParams(); }, nullptr);
  EXPECT_GE(CheckMenus(bench.menuBar(), "workbench"), 8);
}

TEST(Keyboard, NamedCommandsHaveDistinctShortcuts) {
  MainWindow main;
  const std::pair<const char*, QKeySequence> wanted[] = {
      {"ChooseRecordFile", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"Energy", QKeySequence(Qt::CTRL | Qt::Key_E)},
      {"SingleTimeHistory", QKeySequence(Qt::CTRL | Qt::Key_T)},
      {"ChangePara", QKeySequence(Qt::CTRL | Qt::Key_S)}};
  for (const auto& [name, key] : wanted) {
    auto* a = main.findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    EXPECT_EQ(a->shortcut(), key) << name;
  }
  std::set<QString> keys;
  for (QAction* a : main.findChildren<QAction*>()) {
    if (a->shortcut().isEmpty()) continue;
    EXPECT_TRUE(keys.insert(a->shortcut().toString()).second)
        << a->objectName().toStdString() << ": " << a->shortcut().toString().toStdString();
  }
}

TEST(Keyboard, PlotCrosshairZoomAndClickThroughFromTheKeys) {
  WorkbenchPlot plot;
  plot.resize(800, 500);
  const QVector<double> x{0.5, 1, 2};
  plot.Show(QStringLiteral("Period (s)"), QStringLiteral("SD (mm)"),
            {{QStringLiteral("a"), x, {10, 40, 30}}, {QStringLiteral("b"), {0.7, 1.9}, {5, 6}}}, {},
            {}, true);
  plot.replot();
  QSignalSpy activated(&plot, &WorkbenchPlot::pointActivated);
  QTest::keyClick(&plot, Qt::Key_Right);  // the first point of the first curve
  EXPECT_TRUE(plot.CrosshairText().startsWith(QStringLiteral("Period = 0.5, SD = 10")))
      << plot.CrosshairText().toStdString();
  QTest::keyClick(&plot, Qt::Key_Right);
  QTest::keyClick(&plot, Qt::Key_Right);
  QTest::keyClick(&plot, Qt::Key_Right);  // stays on the last point
  EXPECT_TRUE(plot.CrosshairText().startsWith(QStringLiteral("Period = 2, SD = 30")));
  QTest::keyClick(&plot, Qt::Key_Up);  // curve b, its point nearest 2 s
  EXPECT_TRUE(plot.CrosshairText().startsWith(QStringLiteral("Period = 1.9, SD = 6")))
      << plot.CrosshairText().toStdString();
  QTest::keyClick(&plot, Qt::Key_Return);
  ASSERT_EQ(activated.size(), 1);
  EXPECT_EQ(activated[0][0].toInt(), 1);
  EXPECT_EQ(activated[0][1].toDouble(), 1.9);

  const double width = plot.xAxis->range().size();
  QTest::keyClick(&plot, Qt::Key_Plus);
  EXPECT_NEAR(plot.xAxis->range().size(), 0.8 * width, 1e-12 * width);
  QTest::keyClick(&plot, Qt::Key_Minus);
  EXPECT_NEAR(plot.xAxis->range().size(), width, 1e-12 * width);
}

}  // namespace
}  // namespace osc::ui
