// The energy file of a time history, dynenergy.dat, read back for its chart
// and the tests: a line per record interval of time (s), relative input,
// kinetic, damping and spring energy (kJ).
#pragma once

#include <filesystem>
#include <vector>

#include "data/result_files.h"

namespace osc {

// The four energy curves of a run. Point 0 is the start at rest (time 0, all
// energies 0); the lines of the file follow from point 1 on. The range covers
// every energy read from the file and 0.
struct EnergySeries {
  std::vector<double> time;     // s
  std::vector<double> input;    // kJ
  std::vector<double> kinetic;  // kJ
  std::vector<double> damping;  // kJ
  std::vector<double> spring;   // kJ
  Extremes range;
};

// Reads dynenergy.dat in `dir`. Throws osc::Error naming the file, and the
// line where there is one, when it is missing or empty, a line is not five
// numbers separated by commas, or it has another number of lines than
// dyndisp.dat (the energy file of another run).
EnergySeries LoadEnergyHistory(const std::filesystem::path& dir);

}  // namespace osc
