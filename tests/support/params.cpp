/*
 * Starts from the program's defaults and overwrites the listed inputs in order, so a later change
 * to the same input wins. Texts selects an input by name, Params by member pointer.
 */
#include "params.h"

namespace osctest {

osc::ParamTexts Texts(std::initializer_list<std::pair<const char*, const char*>> changes) {
  osc::ParamTexts b = osc::DefaultParamTexts();
  for (const auto& [name, text] : changes) b[name] = text;
  return b;
}

osc::ParamSet Params(std::initializer_list<ParamChange> changes) {
  osc::ParamSet p = osc::DefaultParams();
  for (const auto& [field, value] : changes) p.*field = value;
  return p;
}

// Built through Params, so inputs not listed here follow the program's defaults and change with
// them.
osc::ParamSet DegradingParams(double cyclic, double timeStep) {
  using P = osc::ParamSet;
  return Params({{&P::MassKg, 30000},
                 {&P::CyclicDeg, cyclic},
                 {&P::GlobalStiffDeg, 0.01},
                 {&P::Pinch1, 0.5},
                 {&P::Pinch2, 0.2},
                 {&P::Pinch3, 0.3},
                 {&P::Pinch4, 0.1},
                 {&P::Pinch5, 0.2},
                 {&P::ShapeProp1, 0.6},
                 {&P::ShapeProp2, 0.4},
                 {&P::YieldDisp, 0.05},
                 {&P::TimeStep, timeStep}});
}

}  // namespace osctest
