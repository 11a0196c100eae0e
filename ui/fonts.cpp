/*
 * Builds fonts from an ordered list of families, of which Qt takes the first it can find; the two
 * window fonts differ only in the face at the head of that list.
 */
#include "ui/fonts.h"

#include <QStringList>

namespace osc::ui {

QFont FontWithFallbacks(const QString& face, double pointSize, bool bold) {
  QFont font;
  font.setFamilies({face, QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
  // Guides the choice when none of the listed families is installed.
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(pointSize);
  font.setBold(bold);
  return font;
}

QFont FormFont(double pointSize, bool bold) {
  return FontWithFallbacks(QStringLiteral("MS Sans Serif"), pointSize, bold);
}

QFont ChartFont(double pointSize, bool bold) {
  return FontWithFallbacks(QStringLiteral("DejaVu Sans"), pointSize, bold);
}

}  // namespace osc::ui
