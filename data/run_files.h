// The files a command reads and writes, checked together before any work: an
// output must not be one of the inputs nor another output (compared by file
// identity, so that "./a.csv", "a.csv" and a hard link are the same file),
// and an output that already exists must be a regular file or a symbolic
// link (a link is replaced by the new file, never written through).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace osc {

struct RunFile {
  std::string role;  // how the command names it: "--out", "the record file", ...
  std::filesystem::path path;
};

// Throws osc::Error (Kind::Input) naming both files when an output is an
// input or another output, and naming the output when it exists and is a
// folder, a device, a FIFO or a socket, or when its folder does not exist.
// Inputs that cannot be looked at are passed over: reading them reports it.
void CheckRunFiles(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs);

}  // namespace osc
