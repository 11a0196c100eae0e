// A study of one record file, "rec.txt" in `dir`, at scale 1, the default
// damping, a time step of 0.002 s and one thread.
#pragma once

#include <string>

#include "spectra/period_grid.h"
#include "study/study.h"
#include "temp_dir.h"

namespace osc {

inline Study StudyOf(const osctest::TempDir& dir, OscillatorKind kind, const std::string& grid) {
  Study s;
  s.workDir = dir.path();
  s.kind = kind;
  s.gridText = grid;
  s.periods = ParsePeriodGrid(grid);
  s.records = {{"rec.txt", false, 1.0}};
  s.params.TimeStep = 0.002;
  s.threads = 1;
  return s;
}

}  // namespace osc
