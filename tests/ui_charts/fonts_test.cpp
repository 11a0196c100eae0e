// The window fonts: the face asked for when the system has it, else DejaVu
// Sans Condensed, else DejaVu Sans, at the size and weight asked for. The
// faces present are those of a Debian system with fonts-dejavu-core and
// fonts-dejavu-extra: no "MS Sans Serif".
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

#include "ui/fonts.h"

namespace osc::ui {
namespace {

struct FontCase {
  const char* what;
  QFont font;
  const char* family;  // the face the system draws with
  double points;
  bool bold;
};

TEST(FontsTest, EachFontResolvesToTheFirstFaceOfItsChainThatTheSystemHas) {
  const FontCase cases[] = {
      {"form text", FormFont(8.25, true), "DejaVu Sans Condensed", 8.25, true},
      {"form heading", FormFont(9.75, true), "DejaVu Sans Condensed", 9.75, true},
      {"progress caption", FormFont(12, false), "DejaVu Sans Condensed", 12, false},
      {"chart labels", ChartFont(8.25, true), "DejaVu Sans", 8.25, true},
      {"chart labels, regular", ChartFont(8.25, false), "DejaVu Sans", 8.25, false},
      {"a face the system lacks", FontWithFallbacks(QStringLiteral("No Such Face"), 10, false),
       "DejaVu Sans Condensed", 10, false},
      {"a face the system has", FontWithFallbacks(QStringLiteral("DejaVu Serif"), 10, true),
       "DejaVu Serif", 10, true},
  };
  for (const FontCase& c : cases) {
    const QFontInfo info(c.font);
    EXPECT_EQ(info.family(), QString::fromLatin1(c.family)) << c.what;
    EXPECT_DOUBLE_EQ(c.font.pointSizeF(), c.points) << c.what;
    EXPECT_EQ(info.bold(), c.bold) << c.what;
  }
}

TEST(FontsTest, FormTextIsNarrowerThanChartText) {
  // The condensed face sets the same caption in less width: about 0.9 of the
  // regular face's width in the DejaVu fonts.
  const QString caption = QStringLiteral("Displacement @ Yield (m) = ");
  const double form = QFontMetricsF(FormFont(8.25, true)).horizontalAdvance(caption);
  const double chart = QFontMetricsF(ChartFont(8.25, true)).horizontalAdvance(caption);
  EXPECT_LT(form, 0.95 * chart);
  EXPECT_GT(form, 0.8 * chart);
}

}  // namespace
}  // namespace osc::ui
