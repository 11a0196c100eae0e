#include "app/spectra_output.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "app/design_output.h"
#include "model/error.h"
#include "study/csv_writer.h"
#include "study/study_csv.h"

namespace osc {

namespace {

std::unique_ptr<StagedCsvWriter> Staged(const std::string& path, const std::string& text) {
  auto w = std::make_unique<StagedCsvWriter>(path);
  // WriteLine adds the last line feed; the text ends with one already.
  w->WriteLine(std::string_view(text).substr(0, text.empty() ? 0 : text.size() - 1));
  return w;
}

}  // namespace

int WriteStudyFiles(const SpectraOptions& given, const Study& study, const StudyResult& result,
                    const char* program) {
  SpectraOptions opts = given;
  if (opts.design.fit && !opts.design.scaling) {
    // A merge or a rank fits the files the study read: catalogue names as
    // the study resolved them.
    for (std::size_t i = 0; i < opts.study.records.size(); ++i) {
      StudyRecord& r = opts.study.records[i];
      if (r.catalogue) r = StudyRecord(result.records[i].path.string(), false, r.scale, r.origin);
    }
    PrepareScaling(opts, program);
  }
  const bool stats = opts.statsFile && study.records.size() > 1;
  // Every file is written and synced under its staging name before the first
  // is renamed over its target, so that a full disk or a write error leaves
  // every target as it was; a writer not committed removes its staging file.
  const std::string comments = StudyCommentBlock(study, result);
  std::vector<std::unique_ptr<StagedCsvWriter>> files;
  files.push_back(Staged(opts.outFile, comments + StudyRowsCsv(study, result)));
  if (stats)
    files.push_back(
        Staged(*opts.statsFile, DesignStatsText(opts, comments, StudyStatsCsv(study, result))));
  for (const auto& [path, text] : DesignFiles(opts, study, result))
    files.push_back(Staged(path, text));
  for (auto& f : files) f->Close();
  for (auto& f : files) f->Commit();

  std::printf("Spectra of %zu record(s), %zu damping(s), %zu period(s): %s\n", study.records.size(),
              study.dampingsPct.size(), study.periods.size(), opts.outFile.c_str());
  if (stats) {
    std::printf("Statistics over the records: %s\n", opts.statsFile->c_str());
  } else if (opts.statsFile) {
    std::fprintf(stderr, "%s: --stats needs more than one record; %s not written\n", program,
                 opts.statsFile->c_str());
  }
  PrintDesignSummary(opts);
  if (result.unconverged > 0) {
    std::fprintf(stderr,
                 "%s: %zu of %zu constant-ductility rows did not converge (see their status "
                 "column)\n",
                 program, result.unconverged, result.ductility.size());
    return 3;
  }
  return 0;
}

std::vector<RunFile> StudyOutputs(const SpectraOptions& opts) {
  std::vector<RunFile> out{{"--out", opts.outFile}};
  if (opts.statsFile) out.push_back({"--stats", *opts.statsFile});
  if (opts.plotFile) out.push_back({"--plot", *opts.plotFile});
  AppendDesignOutputs(opts, out);
  return out;
}

int ExitCodeFor(const Error& e) { return e.kind() == Error::Kind::Input ? 2 : 1; }

}  // namespace osc
