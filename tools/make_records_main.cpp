// oscilab-make-records OUTDIR: writes the twenty catalogue records into OUTDIR.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/record_table.h"
#include "tools/synthetic_record.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: oscilab-make-records OUTDIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "oscilab-make-records: cannot create %s: %s\n", dir.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  for (const auto& p : osc::gen::kRecordTable) {
    const std::string text = osc::gen::FormatRecord(osc::gen::Generate(p), p.stepHundredths);
    const auto path = dir / (std::string(p.name) + ".DAT");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "oscilab-make-records: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  return 0;
}
