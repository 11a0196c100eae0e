// One analysis run: a nonlinear or linear time history of the oscillator
// under a ground record, or a response-spectrum sweep over 20 or 100 periods.
// The run reads nothing from a window: it takes the parameter boxes' texts,
// the analysis options and the record choice, writes the result files into a
// working folder, and reports progress to an observer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/record.h"
#include "model/error.h"
#include "model/params.h"

namespace osc {

enum class AnalysisType { Nonlinear, Linear };
enum class SpectrumSweep { None, LoRes, HiRes };

// Result files, in the working folder.
inline constexpr const char* kDynDispFile = "dyndisp.dat";
inline constexpr const char* kDynAccFile = "dynacc.dat";
inline constexpr const char* kDynLoopsFile = "dynloops.dat";
inline constexpr const char* kDispSpecFile = "dispspec.dat";
inline constexpr const char* kAccSpecFile = "accspec.dat";
inline constexpr const char* kInputDataFile = "indat.dat";

struct RecordChoice {
  bool userSupplied = false;                   // the USER-SUPPLIED option
  std::string catalogueName = kDefaultRecord;  // the catalogue list's text
  std::string userPath;                        // the user-supplied box's text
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
};

// 1 nonlinear time history, 2 linear time history, 3/4 nonlinear spectra
// LO/HI RES, 5/6 linear spectra LO/HI RES.
int ModeCodeFor(AnalysisType type, SpectrumSweep sweep);
int PeriodCountFor(SpectrumSweep sweep);
// Period j (1-based) of a sweep, s: j/10 (LO RES) or j/20 (HI RES).
double SweepPeriod(SpectrumSweep sweep, int j);
// The mass (kg) that gives period T on the entered stiffness (MN/m):
// Stiffness x 1e6 x T x T / (4 x pi x pi).
double SweepMass(double stiffness, double T);

// Told how a run proceeds; may stop it.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // Fraction of the run done, 0 to 1: after every record interval of a time
  // history, after every finished period of a sweep.
  virtual void OnProgress(double fraction) { (void)fraction; }
  // Asked every few hundred substeps on the calling thread (and every 20 ms
  // while sweep workers run). Returning true stops the run with a
  // "cancelled" error; files written so far stay whole.
  virtual bool ShouldStop() { return false; }
};

struct SpectrumLine {
  double period = 0;  // s
  double dispMm = 0;  // peak absolute relative displacement, mm
  double accG = 0;    // peak absolute floor acceleration, g
};

struct RunResult {
  int ModeCode = 0;
  int PeriodCount = 0;
  ParamSet params;  // as the run left it (Kappa 0.001 after a linear run)
  std::filesystem::path recordFile;
  size_t recordPoints = 0;
  // Time-history modes.
  double RespDisp = 0;               // peak absolute displacement, mm
  std::optional<double> Ductility;   // mode 1 only
  double NatPeriod = 0;              // s
  double Frequency = 0;              // Hz
  double CircFrequency = 0;          // rad/s
  // Spectrum modes, in sweep order.
  std::vector<SpectrumLine> spectrum;
};

// The record file a choice names: the user-supplied text as typed (relative
// to workDir), or the catalogue name + ".DAT" found by FindCatalogueRecord.
std::filesystem::path ResolveRecordFile(const RecordChoice& choice,
                                        const std::filesystem::path& workDir,
                                        const std::vector<std::filesystem::path>& recordDirs);

// Runs one analysis. Throws osc::Error with a message that names the problem.
RunResult RunAnalysis(const BoxTexts& boxes, const RunOptions& options,
                      RunObserver* observer = nullptr);

}  // namespace osc
