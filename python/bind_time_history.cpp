// oscilab.time_history: one oscillator under a whole record, with the lines
// of the result files as numpy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>
#include <optional>

#include "engine/collapse.h"
#include "engine/oscillator.h"
#include "engine/time_history.h"
#include "model/number_text.h"
#include "python/py_run.h"
#include "python/py_types.h"

namespace osc::py {

namespace py = pybind11;

namespace {

// Work below this many substeps (a few milliseconds) runs on the calling
// thread, without a watcher thread per call.
constexpr double kWatchAboveSubsteps = 50000;

// Integrates one oscillator over one record and keeps every output line in memory for Python. Run
// derives and checks a copy of the parameters, settles the collapse limit, integrates under
// RunWatched, then packs the four energies into one block. Lines and energies sit behind shared
// pointers, so numpy views stay valid after the TimeHistory object is gone.
struct PyTimeHistory {
  std::shared_ptr<const TimeHistoryLines> lines;
  std::shared_ptr<const std::vector<double>> energy;  // E_I, E_K, E_D, E_S per line
  TimeHistoryResult result;
  bool linear = false;
};

PyTimeHistory Run(const ParamSet& params, const PyRecord& record, bool linear,
                  std::optional<double> muCap, const py::object& progress) {
  // The negated test refuses NaN and exactly 1 as well. It applies to linear runs too, although
  // the cap has no effect on them further down.
  if (muCap && !(*muCap > 1.0))
    throw Error(Error::Kind::Input, "mu_cap: " + FormatNumber(*muCap) + " must be greater than 1");
  // The caller's set stays untouched: DeriveParams works on this copy, and the steps after it read
  // the copy.
  ParamSet p = params;
  const AnalysisType type = linear ? AnalysisType::Linear : AnalysisType::Nonlinear;
  DeriveParams(p, type);
  // The normalised record is indexed from 1: its times run from RecTime[1] to RecTime[Points()].
  const GroundRecord rec = NormaliseRecord(*record.raw, p.PeakDisp, record.name);
  CheckOscillatorParams(p, !linear);
  // Every interval's substeps can be counted before the run starts.
  if (p.TimeStep > 0)
    for (size_t i = 2; i <= rec.Points(); ++i)
      SubstepCount(rec.RecTime[i] - rec.RecTime[i - 1], p.TimeStep);

  // A NONLINEAR run collapses at the zero-force point of the post-peak line
  // or at the ductility cap, whichever is nearer; neither: it never does.
  double limitMm = HUGE_VAL;
  // The limit stays infinite, which no displacement exceeds, for a linear run and for a nonlinear
  // one with neither a cap nor a reachable zero-force point. The rule is built only when at least
  // one of the two exists.
  if (!linear && (muCap || ZeroForceReachable(p))) limitMm = MakeCollapseRule(p, muCap).limitMm;

  auto lines = std::make_shared<TimeHistoryLines>();
  // Space is reserved without setting a size, so the lengths show the lines really written. A
  // record of 1001 points has 1000 intervals.
  for (auto* v : {&lines->time, &lines->dispMm, &lines->accG, &lines->forceKn, &lines->inputKj,
                  &lines->kineticKj, &lines->dampingKj, &lines->springKj})
    v->reserve(rec.Points() - 1);  // one line per interval
  PyTimeHistory out;
  // This estimate only decides about watching: 20 s at a step of 0.0001 s is 200000 substeps and
  // is watched, while at 0.001 s it is 20000 and runs on the calling thread.
  const double substeps = (rec.RecTime[rec.Points()] - rec.RecTime[1]) / p.TimeStep;
  // The lambda writes to out and lines by reference, so both must outlive the run and be read only
  // after this call.
  RunWatched(
      [&](RunObserver& observer) {
        out.result = RunTimeHistoryInMemory(p, !linear, rec, *lines, &observer, limitMm);
      },
      progress, substeps > kWatchAboveSubsteps);
  auto energy = std::make_shared<std::vector<double>>();
  energy->reserve(4 * lines->time.size());
  for (size_t i = 0; i < lines->time.size(); ++i)
    for (const auto* v : {&lines->inputKj, &lines->kineticKj, &lines->dampingKj, &lines->springKj})
      energy->push_back((*v)[i]);
  // Moved only now, because the loop above still reads through lines.
  out.lines = std::move(lines);
  out.energy = std::move(energy);
  out.linear = linear;
  return out;
}

}  // namespace

void BindTimeHistory(py::module_& m) {
  py::class_<PyTimeHistory> c(m, "TimeHistory",
                              "A time history: one line per record interval, in the units of "
                              "the result files.");
  // The member pointer is captured by value in the getter, which pybind11 keeps; the reference to
  // c is used only while binding.
  const auto column = [&c](const char* name, std::vector<double> TimeHistoryLines::*v,
                           const char* doc) {
    c.def_property_readonly(
        name, [v](const PyTimeHistory& h) { return View((*h.lines).*v, h.lines); }, doc);
  };
  column("time", &TimeHistoryLines::time, "End time of each record interval (s).");
  column("disp", &TimeHistoryLines::dispMm, "Relative displacement (mm).");
  column("acc", &TimeHistoryLines::accG, "Total acceleration of the mass (g).");
  column("force", &TimeHistoryLines::forceKn,
         "Hysteretic restoring force (kN); against disp it draws the loops.");
  c.def_property_readonly(
      "energy",
      [](const PyTimeHistory& h) {
        const py::ssize_t n = static_cast<py::ssize_t>(h.lines->time.size());
        py::array_t<double> flat = View(*h.energy, h.energy);
        // Reshaping makes a view, not a copy: two lines give 8 values seen as 2 by 4. It stays
        // read-only like the flat array and keeps it alive.
        return flat.attr("reshape")(py::make_tuple(n, 4));
      },
      "Energies (kJ), one row per line: relative input E_I, kinetic E_K, damping E_D and "
      "spring E_S.");
  c.def_property_readonly(
      "peak_disp", [](const PyTimeHistory& h) { return h.result.RespDisp; },
      "Peak |relative displacement| (mm).");
  // The value is passed on as the engine left it; an empty optional becomes None in Python.
  c.def_property_readonly(
      "ductility", [](const PyTimeHistory& h) { return h.result.Ductility; },
      "Peak displacement over Displacement @ Yield (None for a linear run).");
  c.def_property_readonly(
      "period", [](const PyTimeHistory& h) { return h.result.NatPeriod; },
      "Natural period of the entered stiffness and mass (s).");
  c.def_property_readonly(
      "frequency", [](const PyTimeHistory& h) { return h.result.Frequency; }, "(Hz)");
  c.def_property_readonly(
      "circular_frequency", [](const PyTimeHistory& h) { return h.result.CircFrequency; },
      "(rad/s)");
  c.def_property_readonly(
      "balance_error", [](const PyTimeHistory& h) { return h.result.EnergyBalanceError; },
      "Largest |E_I - (E_K + E_D + E_S)| over the largest E_I (a fraction).");
  // Derived from the collapse time, so the flag and collapse_time cannot disagree.
  c.def_property_readonly(
      "collapsed", [](const PyTimeHistory& h) { return h.result.CollapseTimeS.has_value(); },
      "Whether |disp| passed the collapse limit: the zero-force point of the post-peak line, "
      "or mu_cap x Displacement @ Yield when nearer (always False for a linear run).");
  c.def_property_readonly(
      "collapse_time", [](const PyTimeHistory& h) { return h.result.CollapseTimeS; },
      "End of the first interval beyond the collapse limit (s); None without collapse.");
  c.def_readonly("linear", &PyTimeHistory::linear);
  c.def("__len__", [](const PyTimeHistory& h) { return h.lines->time.size(); });
  c.def("__repr__", [](const PyTimeHistory& h) {
    // Python's float repr prints the shortest digits that read back as the same value.
    return "TimeHistory(" + std::to_string(h.lines->time.size()) +
           " lines, peak_disp=" + py::repr(py::float_(h.result.RespDisp)).cast<std::string>() +
           " mm)";
  });

  // mu_cap and progress come after kw_only, so they must be named, and a third positional argument
  // can only be linear.
  m.def("time_history", &Run, py::arg("params"), py::arg("record"), py::arg("linear") = false,
        py::kw_only(), py::arg("mu_cap") = py::none(), py::arg("progress") = py::none(),
        "Integrates the oscillator of params (linear=True: the LINEAR analysis type) over the "
        "record. mu_cap (> 1): a ductility demand above it also counts as collapse. Releases the "
        "GIL; Ctrl-C stops it (KeyboardInterrupt). progress(fraction) is "
        "called now and then from the calling thread.");
}

}  // namespace osc::py
