// Runs a program of the build in a test's folder and keeps what it wrote.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"

namespace osc::test {

struct Outcome {
  int status = -1;
  std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// `command` runs in the folder through the shell; its output goes to files.
inline Outcome RunIn(const osctest::TempDir& dir, const std::string& command) {
  const std::string cmd =
      "cd '" + dir.path().string() + "' && " + command + " >prog.out 2>prog.err";
  const int raw = std::system(cmd.c_str());
  Outcome o;
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = Slurp(dir.path() / "prog.out");
  o.err = Slurp(dir.path() / "prog.err");
  return o;
}

// True when no staging file was left in the folder.
inline bool NoStagingFiles(const osctest::TempDir& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().find("staging") != std::string::npos) return false;
  return true;
}

}  // namespace osc::test
