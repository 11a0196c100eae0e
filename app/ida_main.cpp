// oscilab-ida: incremental dynamic analysis of records and suites to collapse,
// with the collapse fragility, as CSV.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "app/ida_options.h"
#include "app/ida_output.h"
#include "app/ida_shard.h"
#include "app/ida_study.h"
#include "app/param_listing.h"
#include "app/spectra_shard.h"
#include "app/stderr_progress.h"
#include "app/stop_signals.h"
#include "model/envelope_check.h"
#include "model/error.h"

namespace {

constexpr const char* kProgram = "oscilab-ida";

// Follows the exit statuses in kIdaUsage: 2 for a wrong command line or study, 1 for every other
// kind of error.
int ExitCodeFor(const osc::Error& e) { return e.kind() == osc::Error::Kind::Input ? 2 : 1; }

}  // namespace

int main(int argc, char** argv) {
  osc::BlockStopSignals();
  osc::IdaOptions opts;
  osc::IdaStudy study;
  try {
    opts = osc::ParseIdaOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (opts.help) {
      std::fputs(osc::kIdaUsage, stdout);
      return 0;
    }
    if (opts.version) {
      std::printf("%s\n", osc::cli::VersionLine(kProgram).c_str());
      return 0;
    }
    // Returns before any study is prepared: a merge takes its study from the part files, and the
    // parser leaves it no records of its own.
    if (opts.merge) return osc::RunIdaMerge(opts, kProgram);
    if (opts.shardFromEnv) opts.shard = osc::ShardFromEnvironment();
    // Stands ahead of the study and the tracing, so that a problem found with a file ends the
    // program before any run is made.
    osc::CheckRunFiles(osc::IdaInputs(opts), osc::IdaOutputs(opts));
    if (opts.shard) {
      osc::StderrProgress progress(opts.quiet);
      // The progress report lives only in this block, so it is finished here before the outer
      // handler prints the error.
      try {
        return osc::RunIdaShard(opts, progress, kProgram);
      } catch (const osc::Error&) {
        progress.Finish(false);
        throw;
      }
    }
    study = osc::PrepareIdaStudy(opts);
    const std::string envelope = osc::EnvelopeWarning(study.setup.derived);
    if (!envelope.empty()) std::fprintf(stderr, "%s: warning: %s\n", kProgram, envelope.c_str());
  } catch (const osc::Error& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return ExitCodeFor(e);
  }

  if (!opts.quiet) std::fputs(osc::ParamListing(study.setup.derived).c_str(), stdout);
  osc::StderrProgress progress(opts.quiet);
  try {
    osc::IdaReport report;
    // The report points at opts and study.setup instead of copying them; both outlive it, being
    // locals of main.
    report.opts = &opts;
    report.setup = &study.setup;
    report.info = study.info;
    // Turns the count of traced records into a fraction: 3 of 12 reports 0.25.
    const double n = static_cast<double>(study.records.size());
    report.results = osc::RunIda(
        study.setup, study.records, [&progress] { return progress.ShouldStop(); },
        [&](size_t done) { progress.OnProgress(static_cast<double>(done) / n); });
    progress.Finish();
    return osc::WriteIdaFiles(report, kProgram);
  } catch (const osc::Error& e) {
    progress.Finish(false);
    if (e.kind() == osc::Error::Kind::Cancelled) {
      std::fprintf(stderr, "%s: cancelled; no file was written\n", kProgram);
      // The shell's convention for a program ended by a signal: SIGINT, number 2, gives 130. A
      // cancellation without a signal gives 1.
      return progress.Signal() != 0 ? 128 + progress.Signal() : 1;
    }
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return ExitCodeFor(e);
  } catch (const std::bad_alloc&) {
    progress.Finish(false);
    std::fprintf(stderr, "%s: out of memory\n", kProgram);
    return 1;
  }
}
