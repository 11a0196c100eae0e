/*
 * Turns parsed options into what a run needs, and lists the files it reads and writes.
 * PrepareIdaStudy builds the oscillator first, because the collapse rule is made from it, and then
 * reads the records in option order. Both shards and merges call it, so the same options must give
 * the same records in the same order.
 */
#include "app/ida_study.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/ida_shard.h"
#include "data/input_file.h"
#include "data/install_paths.h"
#include "data/safe_file.h"
#include "engine/oscillator.h"
#include "engine/task_scheduler.h"
#include "model/error.h"
#include "study/study.h"

namespace osc {

namespace {

// Later sources override earlier ones: defaults, then the input file, then --alpha, then each
// --set in turn. Names the file leaves out keep their default text.
ParamSet OscillatorOf(const IdaOptions& o) {
  ParamSet p = DefaultParams();
  if (o.inputFile) {
    ParamTexts texts = DefaultParamTexts();
    for (const auto& [name, text] : LoadInputFile(*o.inputFile)) texts[name] = text;
    p = ReadParamSet(texts);
  }
  if (o.alpha) p.InCycleAlpha = *o.alpha;
  for (const std::string& s : o.sets) {
    try {
      SetParamByName(p, s);
    } catch (const Error& e) {
      throw Error(Error::Kind::Input, std::string("--set: ") + e.what());
    }
  }
  // Derivation waits until the inputs are final; a value set after it would not be reflected in
  // the derived ones.
  DeriveParams(p, AnalysisType::Nonlinear);
  CheckOscillatorParams(p, true);
  return p;
}

// Resolves catalogue names and relative paths as the analysis does.
Study Where() {
  Study where;
  where.workDir = std::filesystem::current_path();
  where.recordDirs = CatalogueRecordDirs(ExecutableDir());
  return where;
}

}  // namespace

IdaStudy PrepareIdaStudy(const IdaOptions& opts) {
  IdaStudy s;
  s.setup.derived = OscillatorOf(opts);
  s.setup.rule = MakeCollapseRule(s.setup.derived, opts.muCap);
  s.setup.im = opts.im;
  s.setup.rules = opts.rules;
  // A thread count of 0 means one per hardware thread.
  s.setup.threads = opts.threads ? opts.threads : HardwareThreads();
  const Study where = Where();
  for (const StudyRecord& r : opts.records) {
    // The record is read with scale 1 and its suite scale is kept apart in suiteScale, so the peak
    // below is that of the file.
    StudyRecord asFiled = r;
    asFiled.scale = 1.0;
    IdaRecordInfo info;
    const std::filesystem::path path = StudyRecordPath(r, where);
    IdaRecord rec;
    try {
      rec.raw = ReadScaledRecord(asFiled, path, &info.sha256);
    } catch (const Error& e) {
      throw Error(Error::Kind::File, (r.origin.empty() ? "" : r.origin + ": ") + e.what());
    }
    rec.name = ShownPath(path);
    rec.suiteScale = r.scale;
    info.path = path.string();
    info.points = rec.raw.time.size();
    // Uses the first two samples, so the record must hold at least two.
    info.dtS = rec.raw.time[1] - rec.raw.time[0];
    info.durationS = rec.raw.time.back() - rec.raw.time.front();
    for (double a : rec.raw.acc) info.pgaG = std::max(info.pgaG, std::fabs(a) / kGravity);
    // Both lists grow together: records[k] and info[k] describe the same record.
    s.records.push_back(std::move(rec));
    s.info.push_back(info);
  }
  return s;
}

std::vector<RunFile> IdaInputs(const IdaOptions& opts) {
  const Study where = Where();
  std::vector<RunFile> in;
  for (const StudyRecord& r : opts.records)
    if (!r.catalogue) in.push_back({"the record file", StudyRecordPath(r, where)});
  for (const std::string& f : opts.suiteFiles) in.push_back({"the suite file", f});
  if (opts.inputFile) in.push_back({"the input data file", *opts.inputFile});
  for (const std::string& f : opts.parts) in.push_back({"the part file", f});
  return in;
}

std::vector<RunFile> IdaOutputs(const IdaOptions& opts) {
  // A shard writes its part file only, so the optional outputs are not listed for it.
  if (opts.shard) return {{"the part file", IdaPartPath(opts)}};
  std::vector<RunFile> out{{"--out", opts.outFile}};
  if (opts.capacitiesFile) out.push_back({"--capacities", *opts.capacitiesFile});
  if (opts.fragilityFile) out.push_back({"--fragility", *opts.fragilityFile});
  if (opts.curvesFile) out.push_back({"--curves", *opts.curvesFile});
  return out;
}

}  // namespace osc
