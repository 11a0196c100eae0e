// The five result files of a run: their names, their writers (through the
// line format), and their readers for the charts, the animation and the tests.
#pragma once

#include <array>
#include <filesystem>
#include <vector>

#include "data/line_format.h"

namespace osc {

// Result files, in the working folder.
inline constexpr const char* kDynDispFile = "dyndisp.dat";
inline constexpr const char* kDynAccFile = "dynacc.dat";
inline constexpr const char* kDynLoopsFile = "dynloops.dat";
inline constexpr const char* kDynEnergyFile = "dynenergy.dat";
inline constexpr const char* kDispSpecFile = "dispspec.dat";
inline constexpr const char* kAccSpecFile = "accspec.dat";

// The time-history files of a period: a line each per record interval.
// Staged files are written under a temporary name and put in place by
// Publish(), so a sweep that fails or is cancelled leaves the time histories
// of the previous run whole; unpublished staged files are removed. The energy
// file is written only `withEnergy` (time histories); without it, Publish()
// removes an energy file left by an earlier run, which would not match.
class TimeHistoryFiles {
 public:
  TimeHistoryFiles(const std::filesystem::path& dir, bool staged, bool withEnergy = false);
  TimeHistoryFiles(const TimeHistoryFiles&) = delete;
  TimeHistoryFiles& operator=(const TimeHistoryFiles&) = delete;
  ~TimeHistoryFiles();

  // time (s), relative displacement (mm), total acceleration (g), hysteretic
  // force (kN) at the end of an interval.
  void Write(double time, double dispMm, double accG, double forceKn) {
    disp_.Write(time, dispMm);
    acc_.Write(time, accG);
    loops_.Write(dispMm, forceKn);
  }
  // time (s), relative input, kinetic, damping and spring energy (kJ).
  void WriteEnergy(double time, double inputKj, double kineticKj, double dampingKj,
                   double springKj) {
    energy_.WriteRow({time, inputKj, kineticKj, dampingKj, springKj});
  }
  void Close();
  // Staged files only: closes them and renames them over the result files.
  void Publish();

 private:
  std::array<std::filesystem::path, 4> final_, written_;
  PairFileWriter disp_, acc_, loops_, energy_;
  bool staged_;
  bool withEnergy_;
  bool published_ = false;
};

// The two spectrum files of a sweep: one line each per period, in sweep order.
class SpectrumFiles {
 public:
  explicit SpectrumFiles(const std::filesystem::path& dir);
  void Write(double periodS, double dispMm, double accG) {
    disp_.Write(periodS, dispMm);
    acc_.Write(periodS, accG);
  }
  void Close();

 private:
  PairFileWriter disp_, acc_;
};

// The smallest and largest of the values read from a file.
struct Extremes {
  double min = 0;
  double max = 0;
};

// The curves of a time-history run. Point 0 is (0, 0) on every curve; the
// lines of the files follow from point 1 on. The extremes cover the values
// read from the files only, not that leading zero point.
struct TimeHistorySeries {
  std::vector<double> time;   // s, from dynacc.dat
  std::vector<double> disp;   // mm, from dyndisp.dat
  std::vector<double> acc;    // g, from dynacc.dat
  std::vector<double> force;  // kN, from dynloops.dat
  Extremes dispRange;
  Extremes accRange;
  Extremes forceRange;
};

// The curves of a spectrum run, one point per period of the sweep.
struct SpectrumSeries {
  std::vector<double> period;  // s, from accspec.dat
  std::vector<double> disp;    // mm, from dispspec.dat
  std::vector<double> acc;     // g, from accspec.dat
  Extremes dispRange;
  Extremes accRange;
};

// Read dyndisp.dat, dynacc.dat and dynloops.dat (or dispspec.dat and
// accspec.dat) in `dir`. Throw osc::Error naming the file, and the line where
// there is one, when a file is missing, empty, holds a line that is not two
// numbers, or has a different number of lines than the first file.
TimeHistorySeries LoadTimeHistory(const std::filesystem::path& dir);
SpectrumSeries LoadSpectra(const std::filesystem::path& dir);

// The displacements (mm) of every line of a dyndisp.dat file, in file order.
// Throws osc::Error naming the file and line for a missing file or a line
// that is not two numbers; an empty file gives no displacements.
std::vector<double> ReadDisplacementHistory(const std::filesystem::path& path);

}  // namespace osc
