// "Earthquake Animation": replays the displacement history of the last
// time-history run as a swaying portal frame.
#pragma once

#include <QWidget>
#include <filesystem>

namespace osc::ui {

class Messenger;

class AnimationWindow : public QWidget {
  Q_OBJECT

 public:
  // Reads every line of `dyndispFile` when the window is created, so no file
  // stays open and a later run cannot disturb a replay. Throws osc::Error for
  // a missing file or a malformed line, naming the file and the line.
  AnimationWindow(const std::filesystem::path& dyndispFile, Messenger* messenger);
};

}  // namespace osc::ui
