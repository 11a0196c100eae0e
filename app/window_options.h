// Command line of the desktop program: help, version and a record to open.
#pragma once

#include <string>
#include <vector>

namespace osc {

struct WindowOptions {
  std::string record;  // a record file to open as the user record; empty: none
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program name. Qt's own options (-style
// NAME, -platform NAME, -reverse, ...) are let through for Qt. Throws
// osc::Error naming the offending argument.
WindowOptions ParseWindowOptions(const std::vector<std::string>& args);

extern const char* const kWindowUsage;

}  // namespace osc
