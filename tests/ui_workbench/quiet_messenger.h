// A messenger that shows nothing and keeps the failures a window reports,
// for tests that check what it said went wrong (as Qt or standard strings).
#pragma once

#include <QString>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/messenger.h"

namespace osc::ui {

template <class Text>
class RecordingMessenger : public Messenger {
 public:
  void Inform(QWidget*, const QString&) override {}
  void Fail(QWidget*, const QString& text) override {
    if constexpr (std::is_same_v<Text, std::string>) failures.push_back(text.toStdString());
    else failures.push_back(text);
  }
  std::vector<Text> failures;
};

}  // namespace osc::ui
