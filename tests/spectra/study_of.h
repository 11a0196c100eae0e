// A study of one record file, "rec.txt" in `dir`, at scale 1, the default
// damping, a time step of 0.002 s and one thread.
#pragma once

#include <string>

#include "engine/analysis.h"
#include "engine/modes.h"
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

// The system of a constant-ductility row (strength, peak and yield
// displacements scaled by its eta; the mass of period T) run as a single
// NONLINEAR time history of "rec.txt" in `dir`.
inline RunResult TimeHistoryOfRow(const osctest::TempDir& dir, const Study& s, double eta,
                                  double T) {
  ParamSet p = s.params;
  p.PeakResistance *= eta;
  p.PeakDisp *= eta;
  p.YieldDisp *= eta;
  p.MassKg = SweepMass(p.Stiffness, T);
  RunOptions o;
  o.record.userSupplied = true;
  o.record.userPath = "rec.txt";
  o.workDir = dir.path();
  return RunAnalysis(p, o);
}

}  // namespace osc
