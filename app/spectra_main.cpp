// oscilab-spectra: response spectra of records and record suites, as CSV.
#include <cstdio>
#include <string>
#include <vector>

#include "app/param_listing.h"
#include "app/spectra_options.h"
#include "app/spectra_output.h"
#include "app/spectra_shard.h"
#include "app/stderr_progress.h"
#include "model/error.h"
#include "study/study.h"

int main(int argc, char** argv) {
  osc::SpectraOptions opts;
  try {
    opts = osc::ParseSpectraOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (opts.help) {
      std::fputs(osc::kSpectraUsage, stdout);
      return 0;
    }
    if (opts.merge) return osc::RunMerge(opts);
    if (opts.shardFromEnv) opts.shard = osc::ShardFromEnvironment();
    osc::PrepareStudy(opts);
  } catch (const osc::Error& e) {
    std::fprintf(stderr, "oscilab-spectra: %s\n", e.what());
    return osc::ExitCodeFor(e);
  }

  const osc::Study& study = opts.study;
  if (!opts.quiet && study.kind != osc::OscillatorKind::Elastic) {
    std::fputs(osc::ParamListing(study.params).c_str(), stdout);
  }
  osc::StderrProgress progress(opts.quiet);
  try {
    if (opts.shard) return osc::RunShard(opts, progress);
    const osc::StudyResult result = osc::RunStudy(study, &progress);
    progress.Finish();
    return osc::WriteStudyFiles(opts, study, result, "oscilab-spectra");
  } catch (const osc::Error& e) {
    progress.Finish();
    std::fprintf(stderr, "oscilab-spectra: %s\n", e.what());
    return osc::ExitCodeFor(e);
  }
}
