// The window font: "MS Sans Serif" where a system has it, else DejaVu Sans
// Condensed (Debian's fonts-dejavu-extra), whose widths come closest among the
// fonts Debian installs by default, else DejaVu Sans.
#pragma once

#include <QFont>
#include <QStringList>

namespace osc::ui {

inline QFont FormFont(double pointSize, bool bold) {
  QFont f;
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed"),
                 QStringLiteral("DejaVu Sans")});
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(pointSize);
  f.setBold(bold);
  return f;
}

}  // namespace osc::ui
