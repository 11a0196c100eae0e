// The analysis modes and the periods of a response-spectrum sweep.
#pragma once

#include "model/params.h"

namespace osc {

enum class SpectrumSweep { None, LoRes, HiRes };

// 1 nonlinear time history, 2 linear time history, 3/4 nonlinear spectra
// LO/HI RES, 5/6 linear spectra LO/HI RES.
int ModeCodeFor(AnalysisType type, SpectrumSweep sweep);
int PeriodCountFor(SpectrumSweep sweep);
// Period j (1-based) of a sweep, s: j/10 (LO RES) or j/20 (HI RES).
double SweepPeriod(SpectrumSweep sweep, int j);
// The mass (kg) that gives period T on the entered stiffness (MN/m):
// Stiffness x 1e6 x T x T / (4 x pi x pi).
double SweepMass(double stiffness, double T);
// The parameter set of a sweep period: the mass set from the period on the
// entered stiffness, weight and damping coefficient computed for it.
ParamSet PeriodParams(const ParamSet& base, double T);

}  // namespace osc
