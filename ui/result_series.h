// The result files of the last run read back for the charts: the three time
// histories, or the two spectra, with the extremes of each series.
#pragma once

#include <filesystem>
#include <vector>

namespace osc::ui {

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

}  // namespace osc::ui
