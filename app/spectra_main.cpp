// oscilab-spectra: response spectra of records and record suites, as CSV.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "app/param_listing.h"
#include "app/spectra_options.h"
#include "app/spectra_output.h"
#include "app/spectra_shard.h"
#include "app/stderr_progress.h"
#include "model/envelope_check.h"
#include "model/error.h"
#include "study/study.h"

int main(int argc, char** argv) {
  osc::SpectraOptions opts;
  try {
    opts = osc::ParseSpectraOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (opts.help) {
      std::fputs(osc::SpectraUsage().c_str(), stdout);
      return 0;
    }
    if (opts.version) {
      std::printf("%s\n", osc::cli::VersionLine("oscilab-spectra").c_str());
      return 0;
    }
    if (opts.merge) return osc::RunMerge(opts);
    if (opts.shardFromEnv) opts.shard = osc::ShardFromEnvironment();
    osc::PrepareStudy(opts);
    if (opts.study.kind != osc::OscillatorKind::Elastic) {
      const std::string envelope = osc::EnvelopeWarning(opts.study.params);
      if (!envelope.empty())
        std::fprintf(stderr, "%s: warning: %s\n", "oscilab-spectra", envelope.c_str());
    }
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
