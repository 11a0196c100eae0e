// The fonts of the windows. Each asks for a face and falls back to DejaVu Sans
// Condensed, then DejaVu Sans, so that a system without the face still draws
// every caption in a sans-serif face of about the same width.
#pragma once

#include <QFont>
#include <QString>

namespace osc::ui {

// `face` at `pointSize`, falling back to DejaVu Sans Condensed, then DejaVu Sans.
QFont FontWithFallbacks(const QString& face, double pointSize, bool bold);

// The text of the main, progress and Help windows: "MS Sans Serif" where the
// system has it, else DejaVu Sans Condensed.
QFont FormFont(double pointSize, bool bold);

// The captions and range labels of the chart and animation windows: DejaVu
// Sans, whose wider letters keep the short labels easy to read on the green.
QFont ChartFont(double pointSize, bool bold);

}  // namespace osc::ui
