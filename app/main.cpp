// oscilab: the desktop program.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/main_window.h"

int main(int argc, char** argv) {
  // Without a display Qt aborts with a message about platform plugins; say
  // plainly what is missing instead.
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM")) {
    std::fprintf(stderr,
                 "oscilab: no display: neither DISPLAY nor WAYLAND_DISPLAY is set. Start it from "
                 "a desktop session, or set QT_QPA_PLATFORM (e.g. offscreen); for analyses "
                 "without a window use oscilab-batch.\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("OSCILAB"));
  osc::ui::MainWindow window;
  window.show();
  return QApplication::exec();
}
