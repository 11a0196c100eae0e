// Window sizes that fit the screen: a window opens at the size it was laid
// out for, or smaller on a small screen (1024 x 768 and up), never larger
// than the screen's free area.
#pragma once

#include <QSize>

class QWidget;

namespace osc::ui {

// `wanted`, bounded by the free area of the window's screen less room for a
// title bar and frame (but never below the window's minimum size).
QSize SizeOnScreen(const QWidget* window, QSize wanted);

// Resizes to SizeOnScreen; when the screen bounded the size, also places the
// window at the free area's top left corner, so no part of it is off screen.
void FitOnScreen(QWidget* window, QSize wanted);

// Moves a shown window so its frame lies within the free area of its screen
// (a window manager may have placed it partly below the screen's edge).
void KeepOnScreen(QWidget* window);

}  // namespace osc::ui
