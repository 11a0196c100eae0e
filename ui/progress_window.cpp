/*
 * Builds a fixed-size frameless window in which a blue frame lies over a bordered trough and only
 * the frame's width changes. Start resets that width and shows the window; setFraction then turns
 * each report into a pixel width. barWidth_ holds the last width applied, so a report that changes
 * nothing visible costs no resize.
 */
#include "ui/progress_window.h"

#include <QFrame>
#include <QLabel>
#include <algorithm>

#include "ui/fonts.h"
#include "ui/twips.h"

namespace osc::ui {

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Form9"));
  setWindowTitle(QStringLiteral("Progress"));
  setFixedSize(TwipsToPixels(2415, this), TwipsToPixels(1020, this));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  auto* trough = new QLabel(this);
  trough->setObjectName(QStringLiteral("Label2"));
  trough->setFrameStyle(QFrame::Box | QFrame::Plain);
  trough->setLineWidth(1);
  trough->setGeometry(TwipsRect(120, 150, 2190, 360, this));

  bar_ = new QFrame(this);
  bar_->setObjectName(QStringLiteral("Shape1"));
  QPalette bp = bar_->palette();
  bp.setColor(QPalette::Window, QColor(0, 0, 255));
  bar_->setPalette(bp);
  bar_->setAutoFillBackground(true);
  bar_->setGeometry(TwipsRect(120, 150, kStartTwips, 345, this));

  auto* caption = new QLabel(QStringLiteral("Progress"), this);
  caption->setObjectName(QStringLiteral("Label1"));
  caption->setFont(FormFont(12, false));
  QPalette cp = caption->palette();
  cp.setColor(QPalette::WindowText, Qt::black);
  caption->setPalette(cp);
  caption->setAutoFillBackground(false);
  caption->setGeometry(TwipsRect(660, 570, 1095, 315, this));
  caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ProgressWindow::Start() {
  // No real width is -1, so the first report of a new run is not skipped for matching the last one
  // of the run before.
  barWidth_ = -1;
  bar_->resize(TwipsToPixels(kStartTwips, this), bar_->height());
  if (QWidget* owner = parentWidget()) {
    const QRect o = owner->frameGeometry();
    move(o.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  raise();
}

void ProgressWindow::setFraction(double fraction) {
  // Out-of-range reports are clamped: 1.2 counts as 1 and fills the 2175 twips, while 0.5 asks for
  // 1087.5.
  const double f = std::clamp(fraction, 0.0, 1.0);
  const int w = TwipsToPixels(static_cast<float>(kBarTwips * f), this);
  if (w == barWidth_) return;  // most reports leave the bar as it is
  barWidth_ = w;
  bar_->resize(w, bar_->height());
}

}  // namespace osc::ui
