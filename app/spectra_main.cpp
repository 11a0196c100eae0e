// oscilab-spectra: response spectra of records and record suites, as CSV.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "app/design_output.h"
#include "app/param_listing.h"
#include "app/spectra_options.h"
#include "app/spectra_output.h"
#include "app/spectra_plot.h"
#include "app/spectra_shard.h"
#include "app/stderr_progress.h"
#include "app/stop_signals.h"
#include "model/envelope_check.h"
#include "model/error.h"
#include "study/study.h"

namespace {

constexpr const char* kProgram = "oscilab-spectra";

// The message of a run that ended by an error, on a line of its own, and the
// exit status: 128 + the signal for a run stopped by SIGINT or SIGTERM (as a
// shell reports a process ended by it).
int Failed(const osc::Error& e, osc::StderrProgress& progress) {
  progress.Finish(false);
  if (e.kind() == osc::Error::Kind::Cancelled) {
    std::fprintf(stderr,
                 "%s: cancelled; no file was written (files already there are as they were)\n",
                 kProgram);
    return progress.Signal() != 0 ? 128 + progress.Signal() : 1;
  }
  std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
  return osc::ExitCodeFor(e);
}

// Draws --plot once the files are written (status 0, or 3 for rows that
// did not converge); a picture that fails leaves the files written.
int WithPicture(const osc::SpectraOptions& opts, int status) {
  if (!opts.plotFile || (status != 0 && status != 3)) return status;
  const int drawn = osc::DrawStudyPicture(opts);
  if (drawn == 0) return status;
  std::fprintf(stderr, "%s: the results are written; the picture %s is not (oscilab-plot: %d)\n",
               kProgram, opts.plotFile->c_str(), drawn);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread inherits the mask.
  osc::BlockStopSignals();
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
    if (opts.rankTimeoutS)
      throw osc::Error(osc::Error::Kind::Input,
                       "--rank-timeout is an option of oscilab-spectra-mpi (one process has no "
                       "ranks to wait for)");
    for (const std::string& w : opts.warnings)
      std::fprintf(stderr, "%s: warning: %s\n", kProgram, w.c_str());
    if (opts.plotFile) osc::PlotProgram();  // there before any work
    if (opts.merge) return WithPicture(opts, osc::RunMerge(opts));
    if (opts.shardFromEnv) opts.shard = osc::ShardFromEnvironment();
    osc::PrepareStudy(opts);
    if (opts.study.kind != osc::OscillatorKind::Elastic) {
      const std::string envelope = osc::EnvelopeWarning(opts.study.params);
      if (!envelope.empty()) std::fprintf(stderr, "%s: warning: %s\n", kProgram, envelope.c_str());
    }
    if (opts.shard) {
      osc::CheckShardFiles(opts);
    } else {
      osc::CheckSpectraFiles(opts, osc::StudyOutputs(opts));
    }
    if (opts.design.sliding) return osc::RunSliding(opts);
    osc::PrepareScaling(opts, kProgram);
  } catch (const osc::Error& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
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
    return WithPicture(opts, osc::WriteStudyFiles(opts, study, result, kProgram));
  } catch (const osc::Error& e) {
    return Failed(e, progress);
  }
}
