// oscilab-make-records OUTDIR: writes the twenty catalogue records into OUTDIR.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "app/cli_common.h"
#include "tools/record_table.h"
#include "tools/synthetic_record.h"

namespace {

const char* const kUsage =
    "Usage: oscilab-make-records OUTDIR\n"
    "\n"
    "Writes the twenty synthetic catalogue records (NAME.DAT) into the folder OUTDIR,\n"
    "created when missing. The same files every time, on every machine.\n"
    "\n"
    "Options:\n"
    "  -h, --help     this text\n"
    "  --version      the program's version\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be written, 2 for a wrong\n"
    "command line.\n";

}  // namespace

int main(int argc, char** argv) {
  // Help and version are honoured only as the sole argument; with a second argument, argc is 3 and
  // the run ends in status 2.
  if (argc == 2 && osc::cli::IsHelp(argv[1])) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && osc::cli::IsVersion(argv[1])) {
    std::printf("%s\n", osc::cli::VersionLine("oscilab-make-records").c_str());
    return 0;
  }
  // A folder name is never an option: "-x" is a mistyped option, not a folder.
  if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // With ec passed, failure is reported there instead of thrown. The return value is no test,
  // being false for a folder that already exists.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "oscilab-make-records: cannot create %s: %s\n", dir.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  for (const auto& p : osc::gen::kRecordTable) {
    // FormatRecord works out the times from this step, not from the record's own, so it must be
    // the step Generate used.
    const std::string text = osc::gen::FormatRecord(osc::gen::Generate(p), p.stepHundredths);
    const auto path = dir / (std::string(p.name) + ".DAT");
    // Binary mode keeps the LF line ends on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a late write error shows in the test below, as does a failed
    // open.
    out.close();
    if (!out) {
      std::fprintf(stderr, "oscilab-make-records: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  return 0;
}
