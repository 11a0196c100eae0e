#include "engine/analysis.h"

#include <algorithm>
#include <thread>

#include "engine/oscillator.h"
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
                "Stiffness (MN/m), which is " + FormatNumber(p.Stiffness));
  }
  CheckOscillatorParams(first, nonlinear);
}

std::vector<double> SweepPeriods(SpectrumSweep sweep) {
  std::vector<double> periods;
  for (int j = 1; j <= PeriodCountFor(sweep); ++j) periods.push_back(SweepPeriod(sweep, j));
  return periods;
}

}  // namespace

RunResult RunAnalysis(const ParamSet& params, const RunOptions& options, RunObserver* observer) {
  RunResult result;
  ParamSet p = params;
  DeriveParams(p);
  const bool nonlinear = options.type == AnalysisType::Nonlinear;
  result.ModeCode = ModeCodeFor(options.type, options.sweep);
  result.PeriodCount = PeriodCountFor(options.sweep);
  if (!nonlinear) p.Kappa = 0.001;
  p.YieldRatio = ComputeYieldRatio(p);

  // Read the record and check the constant divisions of the equations before
  // any result file is touched, so a run that cannot start leaves the files of
  // the previous run as they were.
  result.recordFile = ResolveRecordFile(options.record, options.workDir, options.recordDirs);
  const GroundRecord rec = NormaliseRecord(ReadRecordFile(result.recordFile), p.PeakDisp);
  result.recordPoints = rec.Points();
  if (options.sweep == SpectrumSweep::None) {
    CheckOscillatorParams(p, nonlinear);
  } else {
    CheckSweepParams(p, options.sweep, nonlinear);
  }

  const fs::path& dir = options.workDir;
  if (options.sweep == SpectrumSweep::None) {
    const TimeHistoryResult th = RunTimeHistory(p, nonlinear, rec, dir, observer);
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
  TimeHistoryFiles lastPeriodFiles(dir, true);
  SweepJob job;
  job.base = p;
  job.nonlinear = nonlinear;
  job.record = &rec;
  job.periods = SweepPeriods(options.sweep);
  const unsigned wanted = options.threads ? options.threads : std::thread::hardware_concurrency();
  job.threads = std::clamp(wanted, 1u, static_cast<unsigned>(job.periods.size()));
  job.observer = observer;
  result.spectrum = RunSweep(job, spectra, lastPeriodFiles);
  spectra.Close();
  lastPeriodFiles.Publish();
  result.params = PeriodParams(p, job.periods.back());
  return result;
}

}  // namespace osc
