#include "engine/analysis.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "data/safe_file.h"

#include "engine/collapse.h"
#include "engine/oscillator.h"
#include "engine/task_scheduler.h"
#include "engine/time_history.h"
#include "model/number_text.h"

namespace osc {

namespace fs = std::filesystem;

fs::path ResolveRecordFile(const RecordChoice& choice, const fs::path& workDir,
                           const std::vector<fs::path>& recordDirs) {
  if (choice.userSupplied) {
    if (choice.userPath.find_first_not_of(" \t") == std::string::npos) {
      throw Error(Error::Kind::Input, "USER-SUPPLIED: no record file name given");
    }
    const fs::path p(choice.userPath);
    return p.is_absolute() ? p : workDir / p;
  }
  return FindCatalogueRecord(choice.catalogueName, workDir, recordDirs);
}

namespace {

// The sweep's masses come from the stiffness, not from the Mass box: check
// the first period's oscillator.
void CheckSweepParams(const ParamSet& p, SpectrumSweep sweep, bool nonlinear) {
  const ParamSet first = PeriodParams(p, SweepPeriod(sweep, 1));
  if (first.MassKg / 1e6 == 0.0) {
    throw Error(Error::Kind::Arithmetic,
                "division by zero: a response-spectrum sweep derives each period's mass from "
                "Stiffness (MN/m), which is " +
                    FormatNumber(p.Stiffness));
  }
  CheckOscillatorParams(first, nonlinear);
}

std::vector<double> SweepPeriods(SpectrumSweep sweep) {
  std::vector<double> periods;
  for (int j = 1; j <= PeriodCountFor(sweep); ++j) periods.push_back(SweepPeriod(sweep, j));
  return periods;
}

}  // namespace

namespace {

// The substeps of every interval can be counted: a run does not stop on a
// record interval far longer than the time step after it has begun.
void CheckSubstepCounts(const GroundRecord& rec, double timeStep) {
  if (!(timeStep > 0.0)) return;  // named by the oscillator's own check
  for (size_t i = 2; i <= rec.Points(); ++i) {
    SubstepCount(rec.RecTime[i] - rec.RecTime[i - 1], timeStep);
  }
}

RunResult Run(const ParamSet& params, const RunOptions& options, RunObserver* observer);

}  // namespace

RunResult RunAnalysis(const ParamSet& params, const RunOptions& options, RunObserver* observer) {
  try {
    return Run(params, options, observer);
  } catch (const std::bad_alloc&) {
    throw Error(Error::Kind::Limit,
                "out of memory: the record or the run is too large for this computer");
  }
}

namespace {

RunResult Run(const ParamSet& params, const RunOptions& options, RunObserver* observer) {
  RunResult result;
  ParamSet p = params;
  DeriveParams(p, options.type);
  const bool nonlinear = options.type == AnalysisType::Nonlinear;
  result.type = options.type;
  result.sweep = options.sweep;
  result.PeriodCount = PeriodCountFor(options.sweep);

  const fs::path& dir = options.workDir;
  CheckWritableFolder(dir, ResultFileNames());
  // One run at a time in a working folder, for the whole run.
  const FolderLock lock(dir);
  // A run that was killed left its staging files; nothing else writes them.
  RemoveLeftoverStagingFiles(dir, ResultFileNames());

  // Read the record and check the folder, the result files and the constant
  // divisions of the equations before any result file is touched, so a run
  // that cannot start leaves the files of the previous run as they were.
  result.recordFile = ResolveRecordFile(options.record, options.workDir, options.recordDirs);
  RawRecord raw = ReadRecordFile(result.recordFile);
  if (options.record.scale != 1.0)
    for (double& a : raw.acc) a *= options.record.scale;
  const GroundRecord rec = NormaliseRecord(raw, p.PeakDisp, ShownPath(result.recordFile));
  result.recordPoints = rec.Points();
  if (options.sweep == SpectrumSweep::None) {
    CheckOscillatorParams(p, nonlinear);
  } else {
    CheckSweepParams(p, options.sweep, nonlinear);
  }
  CheckSubstepCounts(rec, p.TimeStep);
  CheckWritableResults(dir, ResultFileNames());

  if (options.sweep == SpectrumSweep::None) {
    double limitMm = HUGE_VAL;
    if (nonlinear && (options.muCap || ZeroForceReachable(p)))
      limitMm = MakeCollapseRule(p, options.muCap).limitMm;
    const TimeHistoryResult th = RunTimeHistory(p, nonlinear, rec, dir, observer, limitMm);
    result.collapsed = th.CollapseTimeS.has_value();
    result.CollapseTimeS = th.CollapseTimeS.value_or(0.0);
    result.RespDisp = th.RespDisp;
    result.Ductility = th.Ductility;
    result.NatPeriod = th.NatPeriod;
    result.Frequency = th.Frequency;
    result.CircFrequency = th.CircFrequency;
    result.EnergyBalanceError = th.EnergyBalanceError;
    result.params = p;
    return result;
  }

  SpectrumFiles spectra(dir);
  // The time histories of the last period replace the result files only
  // when the whole sweep has succeeded.
  TimeHistoryFiles lastPeriodFiles(dir);
  SweepJob job;
  job.base = p;
  job.nonlinear = nonlinear;
  job.record = &rec;
  job.periods = SweepPeriods(options.sweep);
  const unsigned wanted = options.threads ? options.threads : HardwareThreads();
  job.threads = std::clamp(wanted, 1u, static_cast<unsigned>(job.periods.size()));
  job.observer = observer;
  try {
    result.spectrum = RunSweep(job, spectra, lastPeriodFiles);
  } catch (...) {
    // The spectra keep every period that finished; the error reported is
    // the one that stopped the sweep.
    try {
      spectra.Publish();
    } catch (...) {
    }
    throw;
  }
  spectra.Publish();
  lastPeriodFiles.Publish();
  result.params = PeriodParams(p, job.periods.back());
  return result;
}

}  // namespace

}  // namespace osc
