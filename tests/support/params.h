// Parameter sets for the tests: the defaults with some inputs replaced, and
// the degrading fixture.
#pragma once

#include <initializer_list>
#include <utility>

#include "model/params.h"

namespace osctest {

// The default parameter set with some inputs replaced, by name:
// Params({{&osc::ParamSet::TimeStep, 0.005}, {&osc::ParamSet::CyclicDeg, 0.05}}).
using ParamChange = std::pair<double osc::ParamSet::*, double>;
osc::ParamSet Params(std::initializer_list<ParamChange> changes = {});

// A strongly degrading, pinching oscillator (light mass, early yield, cyclic
// and global-stiffness degradation, every pinching term on) with the given
// cyclic degradation and time step: the fixture that drives the model through
// every branch of its degradation rules.
osc::ParamSet DegradingParams(double cyclic, double timeStep);

// The default input texts with some replaced, by short name:
// Texts({{"time-step", "0.005"}}).
osc::ParamTexts Texts(std::initializer_list<std::pair<const char*, const char*>> changes = {});

}  // namespace osctest
