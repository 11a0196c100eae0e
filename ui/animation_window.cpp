#include "ui/animation_window.h"

#include "ui/messenger.h"

namespace osc::ui {

AnimationWindow::AnimationWindow(const std::filesystem::path&, Messenger*) : QWidget(nullptr) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Earthquake Animation"));
}

}  // namespace osc::ui
