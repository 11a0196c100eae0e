// Switches the C library's locale to one whose decimal separator is a comma,
// built with localedef in a temporary folder, and back to "C" when it goes.
// active() is false when the locale could not be built.
#pragma once

#include "temp_dir.h"

namespace osctest {

class CommaDecimalLocale {
 public:
  CommaDecimalLocale();
  ~CommaDecimalLocale();
  bool active() const { return active_; }

 private:
  TempDir dir_;
  bool active_ = false;
};

}  // namespace osctest
