// The five result files of a run: their names, their writers (through the
// line format), and their readers for the charts, the animation and the tests.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "data/line_format.h"
#include "data/safe_file.h"

namespace osc {

// Result files, in the working folder.
inline constexpr const char* kDynDispFile = "dyndisp.dat";
inline constexpr const char* kDynAccFile = "dynacc.dat";
inline constexpr const char* kDynLoopsFile = "dynloops.dat";
inline constexpr const char* kDynEnergyFile = "dynenergy.dat";
inline constexpr const char* kDispSpecFile = "dispspec.dat";
inline constexpr const char* kAccSpecFile = "accspec.dat";

// Result files written together, a row at a time: every row puts one line
// of numbers into each file. Lines are buffered (64 KiB a file) and go
// out only as whole rows, into staging files next to the result files, so
// that the files always hold the same number of whole lines. Publish() puts
// the staging files in place (synced, renamed, folder synced); a failed
// write cuts every file back to the last whole row. Staging files not
// published are removed when the object goes.
class ResultFileSet {
 public:
  ResultFileSet(const std::filesystem::path& dir, const std::vector<const char*>& names);
  ResultFileSet(const ResultFileSet&) = delete;
  ResultFileSet& operator=(const ResultFileSet&) = delete;

  // One line per file, in the order of the names, each a list of numbers.
  void WriteRow(std::initializer_list<std::initializer_list<double>> lines);
  // Writes out the buffered rows.
  void Flush();
  // Flushes and puts the files in place. After a failed write, the rows
  // written whole before it are published.
  void Publish();
  // Rows written so far (buffered ones included).
  std::size_t Rows() const { return rows_; }

 private:
  std::vector<StagingFile> files_;
  std::vector<std::string> buffers_;
  std::vector<std::size_t> wholeSize_;  // file sizes after the last whole row
  std::size_t rows_ = 0;
  bool broken_ = false;  // a write failed; the files are cut back
};

// The time-history files of a period: a line each per record interval, in
// dyndisp.dat, dynacc.dat, dynloops.dat and, `withEnergy` (time histories),
// dynenergy.dat. They replace the result files only when Publish() is called:
// by a time history when it ends (stopped or failed, with the intervals
// done), by a sweep only when every period is done. Publish() without energy
// removes an energy file left by an earlier run, which would not match.
class TimeHistoryFiles {
 public:
  explicit TimeHistoryFiles(const std::filesystem::path& dir, bool withEnergy = false);

  // time (s), relative displacement (mm), total acceleration (g), hysteretic
  // force (kN) at the end of an interval.
  void Write(double time, double dispMm, double accG, double forceKn) {
    set_.WriteRow({{time, dispMm}, {time, accG}, {dispMm, forceKn}});
  }
  // The same line with the energies: time (s), relative input, kinetic,
  // damping and spring energy (kJ), in dynenergy.dat.
  void Write(double time, double dispMm, double accG, double forceKn, double inputKj,
             double kineticKj, double dampingKj, double springKj) {
    set_.WriteRow({{time, dispMm},
                   {time, accG},
                   {dispMm, forceKn},
                   {time, inputKj, kineticKj, dampingKj, springKj}});
  }
  // The integration is over: writes out what is buffered.
  void Close() { set_.Flush(); }
  void Publish();

 private:
  ResultFileSet set_;
  std::filesystem::path dir_;
  bool withEnergy_;
};

// The two spectrum files of a sweep: one line each per period, in sweep order.
class SpectrumFiles {
 public:
  explicit SpectrumFiles(const std::filesystem::path& dir);
  void Write(double periodS, double dispMm, double accG) {
    set_.WriteRow({{periodS, dispMm}, {periodS, accG}});
  }
  // Puts the periods written so far in place.
  void Publish() { set_.Publish(); }

 private:
  ResultFileSet set_;
};

// Every result file a run may write, by name.
std::vector<std::string> ResultFileNames();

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
