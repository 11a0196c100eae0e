// The windows' font, "MS Sans Serif", which falls back to a sans-serif face
// the system has (DejaVu Sans on Debian).
#pragma once

#include <QFont>
#include <QStringList>

namespace osc::ui {

inline QFont ClassicSansFont(double points, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

}  // namespace osc::ui
