// A spectra study: response spectra of one or more records (each with a
// scale factor) for a list of damping ratios and periods, of an exact linear
// elastic oscillator, of the program's LINEAR oscillator or of the degrading
// oscillator at fixed strength or at constant ductility.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/record.h"
#include "engine/run_observer.h"
#include "model/params.h"
#include "spectra/elastic_spectrum.h"
#include "spectra/inelastic_spectrum.h"
#include "spectra/oscillator_kind.h"

namespace osc {

struct StudyRecord {
  StudyRecord() = default;
  StudyRecord(std::string givenName, bool isCatalogue, double factor, std::string from = {})
      : given(std::move(givenName)),
        catalogue(isCatalogue),
        scale(factor),
        origin(std::move(from)) {}

  std::string given;       // the catalogue name or the path as given
  bool catalogue = false;  // a catalogue name, looked for as NAME.DAT
  double scale = 1;        // multiplies the accelerations
  // Where the record was listed ("suite.csv line 3"), put before the messages
  // about its file; empty for a record of the command line.
  std::string origin;
  // The second horizontal component's file (absolute path), read with the
  // same scale; empty when the record has one component.
  std::string component2;
};

struct Study {
  std::vector<StudyRecord> records;
  OscillatorKind kind = OscillatorKind::Elastic;
  std::vector<double> dampingsPct{5.0};  // % of critical
  std::vector<double> periods;           // s
  std::string gridText = "lo";           // the grid as given, for the file header
  std::vector<double> ductilityTargets;  // nonlinear only: constant-ductility spectra
  // Where every oscillator of the study takes its peaks; unset: the kind's
  // default (StudyPeakMode).
  std::optional<PeakMode> peaks;
  DuctilityRules ductilityRules;      // constant ductility: scan step, acceptance
  bool keepLoopShape = false;         // constant ductility: Kappa of the entered system
  ParamSet params = DefaultParams();  // linear and nonlinear: the oscillator's inputs
  // RotD spectra of two-component records (elastic only): the percentiles
  // (0 to 100) of the peaks over the angles 0, step, 2 step, ... below 180 deg.
  std::vector<double> rotdPercentiles;
  double rotdStepDeg = 1;
  unsigned threads = 0;  // 0: one per hardware thread
  // Where relative paths and catalogue names are looked for first.
  std::filesystem::path workDir = ".";
  std::vector<std::filesystem::path> recordDirs;  // catalogue folders after workDir
};

// The study's peak convention: as given, or by default at every step of the
// recursion for the exact elastic oscillator (its closest view of the
// continuous response) and at the record's samples for the program's
// oscillator (the instants its result lines are written at, so its rows equal
// the analysis sweep's).
PeakMode StudyPeakMode(const Study& study);

// What a record is, for the file header and the window's table.
struct RecordInfo {
  std::string given;
  std::filesystem::path path;
  std::string sha256;  // of the file's bytes
  double scale = 1;
  std::size_t points = 0;
  double dtS = 0;        // the first interval
  bool uniform = true;   // every interval equal to dtS
  double durationS = 0;  // last time - first time
  double pgaG = 0;       // peak |acceleration| after scaling, g
  // The second component's file, when the record has one: both components
  // are cut to the shorter's points.
  std::filesystem::path path2;
  std::string sha256Of2;
  std::size_t points2 = 0;
};

// The record's file (catalogue names resolved as the analysis resolves them).
std::filesystem::path StudyRecordPath(const StudyRecord& r, const Study& study);
// Reads the record's file and multiplies it by its scale (accelerations must
// stay finite); the SHA-256 of the file's bytes into *sha256 when given.
// Throws osc::Error naming the file.
RawRecord ReadScaledRecord(const StudyRecord& r, const std::filesystem::path& path,
                           std::string* sha256);
// Reads the record and describes it. Throws osc::Error naming the file.
RecordInfo InspectRecord(const StudyRecord& r, const Study& study);
// The same, handing over the record as read and scaled, and its second
// component when it has one (both cut to their common points), so that a run
// computing the record's tasks need not read the files again.
RecordInfo InspectRecord(const StudyRecord& r, const Study& study, RawRecord& raw, RawRecord& raw2);

// Elastic: every quantity. Linear/nonlinear: sd, sa, ductility (nonlinear).
struct SpectrumRow {
  std::size_t record = 0, damping = 0, period = 0;  // indices into the study
  double sdMm = 0, svMmS = 0, saG = 0, psvMmS = 0, psaG = 0;
  double ductility = 0;  // nonlinear only
  std::size_t rotd = 0;  // RotD only: index into the study's percentiles
};

// One constant-ductility result (record x damping x target x period).
struct DuctilityRow {
  std::size_t record = 0, damping = 0, target = 0, period = 0;
  double eta = 0;   // strength factor
  double fyMn = 0;  // eta x Peak Resistance
  double cy = 0;    // Fy / (m g)
  double r = 0;     // Fe / Fy
  double uyMm = 0;  // eta x Displacement @ Yield
  double umMm = 0;  // peak |u|
  double mu = 0;    // achieved ductility
  double saG = 0;   // peak total acceleration
  int trials = 0;   // runs of the oscillator spent on this row
  bool converged = false;
  std::string status;  // "converged" or why not
};

struct StudyResult {
  std::vector<RecordInfo> records;
  std::vector<SpectrumRow> spectrum;    // record, damping, period order
  std::vector<DuctilityRow> ductility;  // record, damping, target, period order
  std::size_t unconverged = 0;
  // The study's counts of dampings, ductility targets and periods, set with
  // the rows' places (LayOutStudyRows).
  std::size_t dampings = 0, targets = 0, periods = 0;
  std::size_t rotds = 0;  // RotD percentiles (0 without RotD)

  // The row of record r, damping d (and target t), period p.
  // With RotD, q is the percentile's index (0 otherwise).
  SpectrumRow& SpectrumAt(std::size_t r, std::size_t d, std::size_t p, std::size_t q = 0) {
    return spectrum[SpectrumIndex(r, d, p, q)];
  }
  const SpectrumRow& SpectrumAt(std::size_t r, std::size_t d, std::size_t p,
                                std::size_t q = 0) const {
    return spectrum[SpectrumIndex(r, d, p, q)];
  }
  DuctilityRow& DuctilityAt(std::size_t r, std::size_t d, std::size_t t, std::size_t p) {
    return ductility[DuctilityIndex(r, d, t, p)];
  }
  const DuctilityRow& DuctilityAt(std::size_t r, std::size_t d, std::size_t t,
                                  std::size_t p) const {
    return ductility[DuctilityIndex(r, d, t, p)];
  }
  // Rows in record, damping, RotD percentile, period order.
  std::size_t SpectrumIndex(std::size_t r, std::size_t d, std::size_t p, std::size_t q = 0) const {
    return ((r * dampings + d) * (rotds ? rotds : 1) + q) * periods + p;
  }
  std::size_t DuctilityIndex(std::size_t r, std::size_t d, std::size_t t, std::size_t p) const {
    return ((r * dampings + d) * targets + t) * periods + p;
  }
};

// Told of each finished period (all of its rows are in place); on the
// calling thread, in no particular order.
using PeriodDone = std::function<void(const StudyResult& partial, std::size_t record,
                                      std::size_t damping, std::size_t period)>;

// Checks the study's options (periods > 0, dampings 0..100 %, targets > 1,
// ductility targets only with the nonlinear oscillator, a parameter set that
// can drive the oscillator). Throws osc::Error naming the option.
void CheckStudy(const Study& study);

// Runs the study: every record is read and described first (so a bad record
// stops the study before any work), then its tasks (damping x period) run on
// the study's threads, one record after another. The result is the same for
// every thread count. Throws osc::Error; "cancelled" when the observer says so.
StudyResult RunStudy(const Study& study, RunObserver* observer = nullptr,
                     const PeriodDone& onPeriod = {});

}  // namespace osc
