// oscilab-ida: incremental dynamic analysis of records and suites to collapse,
// with the collapse fragility, as CSV.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "app/ida_options.h"
#include "app/ida_output.h"
#include "app/param_listing.h"
#include "app/stderr_progress.h"
#include "app/stop_signals.h"
#include "data/input_file.h"
#include "data/install_paths.h"
#include "data/run_files.h"
#include "data/safe_file.h"
#include "engine/oscillator.h"
#include "engine/task_scheduler.h"
#include "model/envelope_check.h"
#include "model/error.h"
#include "study/study.h"

namespace {

constexpr const char* kProgram = "oscilab-ida";

int ExitCodeFor(const osc::Error& e) { return e.kind() == osc::Error::Kind::Input ? 2 : 1; }

// The oscillator of the options: the default set or the input file, then
// --alpha and the --set options, derived quantities computed.
osc::ParamSet OscillatorOf(const osc::IdaOptions& o) {
  osc::ParamSet p = osc::DefaultParams();
  if (o.inputFile) {
    osc::ParamTexts texts = osc::DefaultParamTexts();
    for (const auto& [name, text] : osc::LoadInputFile(*o.inputFile)) texts[name] = text;
    p = osc::ReadParamSet(texts);
  }
  if (o.alpha) p.InCycleAlpha = *o.alpha;
  for (const std::string& s : o.sets) {
    try {
      osc::SetParamByName(p, s);
    } catch (const osc::Error& e) {
      throw osc::Error(osc::Error::Kind::Input, std::string("--set: ") + e.what());
    }
  }
  osc::DeriveParams(p, osc::AnalysisType::Nonlinear);
  osc::CheckOscillatorParams(p, true);
  return p;
}

std::vector<osc::RunFile> Outputs(const osc::IdaOptions& o) {
  std::vector<osc::RunFile> out{{"--out", o.outFile}};
  if (o.capacitiesFile) out.push_back({"--capacities", *o.capacitiesFile});
  if (o.fragilityFile) out.push_back({"--fragility", *o.fragilityFile});
  if (o.curvesFile) out.push_back({"--curves", *o.curvesFile});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  osc::BlockStopSignals();
  osc::IdaOptions opts;
  osc::IdaSetup setup;
  osc::IdaReport report;
  std::vector<osc::IdaRecord> records;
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
    setup.derived = OscillatorOf(opts);
    setup.rule = osc::MakeCollapseRule(setup.derived, opts.muCap);
    setup.im = opts.im;
    setup.rules = opts.rules;
    setup.threads = opts.threads ? opts.threads : osc::HardwareThreads();
    const std::string envelope = osc::EnvelopeWarning(setup.derived);
    if (!envelope.empty()) std::fprintf(stderr, "%s: warning: %s\n", kProgram, envelope.c_str());

    osc::Study where;  // resolves catalogue names and relative paths
    where.workDir = std::filesystem::current_path();
    where.recordDirs = osc::CatalogueRecordDirs(osc::ExecutableDir());
    std::vector<osc::RunFile> inputs;
    for (const osc::StudyRecord& r : opts.records)
      if (!r.catalogue) inputs.push_back({"the record file", osc::StudyRecordPath(r, where)});
    for (const std::string& f : opts.suiteFiles) inputs.push_back({"the suite file", f});
    if (opts.inputFile) inputs.push_back({"the input data file", *opts.inputFile});
    osc::CheckRunFiles(inputs, Outputs(opts));

    for (const osc::StudyRecord& r : opts.records) {
      osc::StudyRecord asFiled = r;
      asFiled.scale = 1.0;
      osc::IdaRecordInfo info;
      const std::filesystem::path path = osc::StudyRecordPath(r, where);
      osc::IdaRecord rec;
      try {
        rec.raw = osc::ReadScaledRecord(asFiled, path, &info.sha256);
      } catch (const osc::Error& e) {
        throw osc::Error(osc::Error::Kind::File,
                         (r.origin.empty() ? "" : r.origin + ": ") + std::string(e.what()));
      }
      rec.name = osc::ShownPath(path);
      rec.suiteScale = r.scale;
      info.path = path.string();
      info.points = rec.raw.time.size();
      info.dtS = rec.raw.time[1] - rec.raw.time[0];
      info.durationS = rec.raw.time.back() - rec.raw.time.front();
      for (double a : rec.raw.acc) info.pgaG = std::max(info.pgaG, std::fabs(a) / osc::kGravity);
      records.push_back(std::move(rec));
      report.info.push_back(info);
    }
  } catch (const osc::Error& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return ExitCodeFor(e);
  }

  if (!opts.quiet) std::fputs(osc::ParamListing(setup.derived).c_str(), stdout);
  osc::StderrProgress progress(opts.quiet);
  try {
    report.opts = &opts;
    report.setup = &setup;
    report.results = osc::RunIda(
        setup, records, [&progress] { return progress.ShouldStop(); },
        [&](size_t done) {
          progress.OnProgress(static_cast<double>(done) / static_cast<double>(records.size()));
        });
    progress.Finish();
    return osc::WriteIdaFiles(report, kProgram);
  } catch (const osc::Error& e) {
    progress.Finish(false);
    if (e.kind() == osc::Error::Kind::Cancelled) {
      std::fprintf(stderr, "%s: cancelled; no file was written\n", kProgram);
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
