// One analysis run: a nonlinear or linear time history of the oscillator
// under a ground record, or a response-spectrum sweep over 20 or 100 periods.
// The run takes a parameter set, the analysis options and the record choice,
// writes the result files into a working folder, and reports progress to an
// observer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/record.h"
#include "data/result_files.h"
#include "engine/modes.h"
#include "engine/run_observer.h"
#include "engine/sweep.h"
#include "model/error.h"
#include "model/params.h"

namespace osc {

struct RecordChoice {
  bool userSupplied = false;                   // the USER-SUPPLIED option
  std::string catalogueName = kDefaultRecord;  // the catalogue list's text
  std::string userPath;                        // the user-supplied box's text
  // The record's accelerations are multiplied by it (1: as recorded).
  double scale = 1.0;
};

struct RunOptions {
  AnalysisType type = AnalysisType::Nonlinear;
  SpectrumSweep sweep = SpectrumSweep::None;
  RecordChoice record;
  // Where the result files go and relative record names are found.
  std::filesystem::path workDir = ".";
  // Folders searched for catalogue records after the working folder.
  std::vector<std::filesystem::path> recordDirs;
  // Threads of a spectrum sweep: 0 = one per hardware thread.
  unsigned threads = 1;
  // NONLINEAR time history: a ductility demand above it also counts as
  // collapse (engine/collapse.h).
  std::optional<double> muCap;
};

struct RunResult {
  // What was run: the analysis type and the spectrum sweep (None for a time
  // history).
  AnalysisType type = AnalysisType::Nonlinear;
  SpectrumSweep sweep = SpectrumSweep::None;
  bool IsTimeHistory() const { return sweep == SpectrumSweep::None; }
  int PeriodCount = 0;
  ParamSet params;  // as the run left it (Kappa 0.001 after a linear run)
  std::filesystem::path recordFile;
  size_t recordPoints = 0;
  // Time-history modes.
  double RespDisp = 0;              // peak absolute displacement, mm
  std::optional<double> Ductility;  // NONLINEAR time history only
  double NatPeriod = 0;             // s
  double Frequency = 0;             // Hz
  double CircFrequency = 0;         // rad/s
  // Largest |E_I - (E_K + E_D + E_S)| over the largest E_I (a fraction).
  double EnergyBalanceError = 0;
  // NONLINEAR time history: whether it collapsed (engine/collapse.h), and
  // when; a parameter set that can never collapse reports none.
  bool collapsed = false;
  double CollapseTimeS = 0;
  // Spectrum modes, in sweep order.
  std::vector<SpectrumLine> spectrum;
};

// The record file a choice names: the user-supplied text as typed (relative
// to workDir), or the catalogue name + ".DAT" found by FindCatalogueRecord.
std::filesystem::path ResolveRecordFile(const RecordChoice& choice,
                                        const std::filesystem::path& workDir,
                                        const std::vector<std::filesystem::path>& recordDirs);

// Runs one analysis of the inputs of `params` (its derived quantities are
// computed here). Throws osc::Error with a message that names the problem.
RunResult RunAnalysis(const ParamSet& params, const RunOptions& options,
                      RunObserver* observer = nullptr);

}  // namespace osc
