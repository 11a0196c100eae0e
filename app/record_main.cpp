// oscilab-record: intensity measures, processing, Fourier spectra and
// histories of ground records.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "app/record_files.h"
#include "app/record_options.h"
#include "app/spectra_output.h"  // ExitCodeFor
#include "data/run_files.h"
#include "model/error.h"

namespace {

// Names the program in the version line and in front of error messages.
constexpr const char* kProgram = "oscilab-record";

}  // namespace

// Parses, checks the file names, loads and then writes, so a wrong option ends the run before any
// record is read. Only osc::Error is turned into a message and an exit status here; other
// exceptions pass through.
int main(int argc, char** argv) {
  try {
    osc::RecordOptions o = osc::ParseRecordOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (o.help) {
      std::fputs(osc::RecordUsage().c_str(), stdout);
      return 0;
    }
    if (o.version) {
      std::printf("%s\n", osc::cli::VersionLine(kProgram).c_str());
      return 0;
    }
    // Catalogue records are left out because their `given` is a name, not a path. Records listed
    // in a suite file are checked along with the suite file itself.
    std::vector<osc::RunFile> inputs;
    for (const osc::StudyRecord& r : o.records)
      if (!r.catalogue) inputs.push_back({"the record file", r.given});
    for (const std::string& s : o.suiteFiles) inputs.push_back({"the suite file", s});
    osc::CheckRunFiles(inputs, {{"--out", o.outFile}});
    const std::vector<osc::LoadedRecord> recs = osc::LoadRecords(o);
    switch (o.command) {
      case osc::RecordCommand::Measures: osc::WriteMeasuresFile(o, recs); break;
      case osc::RecordCommand::Fourier: osc::WriteFourierFile(o, recs); break;
      case osc::RecordCommand::Histories: osc::WriteHistoriesFile(o, recs); break;
      // The parser has refused process with any number of records but one, so front() exists.
      case osc::RecordCommand::Process: osc::WriteProcessedRecord(o, recs.front()); break;
    }
    if (!o.quiet)
      std::printf("%s of %zu record(s): %s\n", osc::RecordCommandName(o.command), recs.size(),
                  o.outFile.c_str());
    return 0;
  } catch (const osc::Error& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return osc::ExitCodeFor(e);
  }
}
