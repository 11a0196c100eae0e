/*
 * Fits windows into the available area of their screen. SizeOnScreen only computes a size,
 * FitOnScreen applies it, and KeepOnScreen corrects the position afterwards from the real frame,
 * which is why it wants a window already shown.
 */
#include "ui/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace osc::ui {

QSize SizeOnScreen(const QWidget* window, QSize wanted) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return wanted;
  // A title bar and frame take about 40 px vertically and 16 horizontally.
  const QSize free = screen->availableGeometry().size() - QSize(16, 40);
  const QSize min = window->minimumSizeHint().expandedTo(window->minimumSize());
  // The minimum is applied last and so wins over the screen. With 1024 x 728 available, 1008 x 688
  // is free and a wanted 1200 x 600 becomes 1008 x 600.
  return {std::max(std::min(wanted.width(), free.width()), min.width()),
          std::max(std::min(wanted.height(), free.height()), min.height())};
}

void FitOnScreen(QWidget* window, QSize wanted) {
  const QSize size = SizeOnScreen(window, wanted);
  window->resize(size);
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (screen && size != wanted) window->move(screen->availableGeometry().topLeft());
}

void KeepOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return;
  const QRect free = screen->availableGeometry(), frame = window->frameGeometry();
  // QRect::right() is left + width - 1, hence the + 1. The outer max makes the left and top edges
  // win when the frame is larger than the area.
  const int x = std::max(free.left(), std::min(frame.left(), free.right() + 1 - frame.width()));
  const int y = std::max(free.top(), std::min(frame.top(), free.bottom() + 1 - frame.height()));
  if (x != frame.left() || y != frame.top()) window->move(x, y);
}

}  // namespace osc::ui
