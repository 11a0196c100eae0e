// oscilab.ida: incremental dynamic analysis of a suite to collapse, with the
// collapse capacities of oscilab-ida's --capacities file.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "collapse/ida_suite.h"
#include "data/record.h"
#include "engine/oscillator.h"
#include "engine/task_scheduler.h"
#include "model/error.h"
#include "model/number_text.h"
#include "python/py_columns.h"
#include "python/py_run.h"
#include "python/py_types.h"
#include "study/ida_capacities.h"

namespace osc::py {

namespace py = pybind11;

namespace {

[[noreturn]] void Bad(const std::string& message) { throw Error(Error::Kind::Input, message); }

// The negated comparison refuses NaN as well as 0 and negative values. x comes back unchanged, so
// that a check and an assignment fit in one statement.
double Positive(const char* name, double x) {
  if (!(x > 0) || !std::isfinite(x))
    Bad(std::string(name) + ": " + FormatNumber(x) + " must be greater than 0");
  return x;
}

// A record as the analysis scales it: a file record's points as in its file
// with its scale as the suite's factor (the program's im1 and scales), a
// record of arrays its points with factor 1.
IdaRecord AsIdaRecord(const PyRecord& r) {
  IdaRecord out;
  out.name = r.name;
  // The file is read a second time here, so it must still be readable when the analysis starts.
  // With a scale of 1 the points in hand serve as they are.
  if (r.file && r.scale != 1) {
    out.raw = ReadRecordFile(*r.file);
    out.suiteScale = r.scale;
  } else {
    out.raw = *r.raw;
  }
  return out;
}

// Checks the arguments into an IdaSetup, copies the records, runs the analysis and turns the
// capacities table into columns. The checks come first, so a bad argument fails before a record is
// copied or read again.
py::dict Ida(const py::object& records, const std::optional<ParamSet>& params,
             const std::string& im, int runs, std::optional<double> muCap,
             std::optional<double> imDamping, double imStart, double imStep, double tolerance,
             std::optional<double> imMax, unsigned threads, const py::object& progress) {
  IdaSetup setup;
  setup.derived = params ? *params : DefaultParams();
  if (muCap && !(*muCap > 1.0)) Bad("mu_cap: " + FormatNumber(*muCap) + " must be greater than 1");
  setup.im = ParseIntensityMeasure(im);
  // Must follow ParseIntensityMeasure, whose result would otherwise overwrite the damping set
  // here. The value is in percent: 5 means 5 %, and 0 is allowed.
  if (imDamping) {
    if (!(*imDamping >= 0.0 && *imDamping < 100.0))
      Bad("im_damping: " + FormatNumber(*imDamping) + " must be 0 to below 100 (%)");
    if (setup.im.kind == IntensityMeasure::Kind::Pga) Bad("im_damping: pga has no damping");
    setup.im.dampingPct = *imDamping;
  }
  if (runs < 3 || runs > 999999)
    Bad("runs: \"" + std::to_string(runs) + "\" is not a whole number of runs from 3 to 999999");
  setup.rules.runs = runs;
  setup.rules.imStart = Positive("im_start", imStart);
  setup.rules.imStep = Positive("im_step", imStep);
  // Both ends are excluded, and NaN fails too: 0.01 stands for 1 % of the intensity measure.
  if (!(tolerance > 0 && tolerance < 1))
    Bad("tolerance: " + FormatNumber(tolerance) +
        " must be between 0 and 1 (a fraction of the IM)");
  setup.rules.tolerance = tolerance;
  if (imMax) setup.rules.imMax = Positive("im_max", *imMax);
  // The order matters: the check and the collapse rule both take the parameters as DeriveParams
  // leaves them.
  DeriveParams(setup.derived, AnalysisType::Nonlinear);
  CheckOscillatorParams(setup.derived, true);
  setup.rule = MakeCollapseRule(setup.derived, muCap);
  // A thread count of 0 asks for as many as HardwareThreads reports.
  setup.threads = threads ? threads : HardwareThreads();

  std::vector<IdaRecord> recs;
  std::vector<std::string> names;
  // Fills recs and names together, so entry i of both is the same record; the table below is built
  // from names and results on that footing.
  const auto add = [&](const py::handle h) {
    if (!py::isinstance<PyRecord>(h))
      throw py::type_error("records: expected Record objects, got " +
                           py::repr(py::type::of(h)).cast<std::string>());
    const PyRecord& r = h.cast<const PyRecord&>();
    recs.push_back(AsIdaRecord(r));
    names.push_back(r.name);
  };
  // A single Record is recognised before the argument is treated as something to iterate over.
  if (py::isinstance<PyRecord>(records)) add(records);
  else
    for (const py::handle h : records) add(h);
  // Also keeps the divisor of the progress fraction below from being 0.
  if (recs.empty()) Bad("records: no record given");

  std::vector<IdaRecordResult> results;
  // The callable fills results by reference, and the table is built only after RunWatched has
  // returned; an exception from it skips the table. Progress counts finished records: 2 of 8
  // report 0.25.
  RunWatched(
      [&](RunObserver& observer) {
        results = RunIda(
            setup, recs, [&observer] { return observer.ShouldStop(); },
            [&observer, n = recs.size()](size_t done) {
              observer.OnProgress(static_cast<double>(done) / static_cast<double>(n));
            });
      },
      progress, true);
  py::dict out = CsvColumns(IdaCapacitiesTable(names, results));
  out["runs"] = out["runs"].attr("astype")("int64");
  return out;
}

}  // namespace

// pybind11 pairs the py::arg entries with the parameters of Ida by position, so both lists must
// change together. The arguments after runs can be given by keyword only.
void BindIda(py::module_& m) {
  m.def("ida", &Ida, py::arg("records"), py::arg("params") = py::none(), py::arg("im") = "sa",
        py::arg("runs") = 12, py::kw_only(), py::arg("mu_cap") = py::none(),
        py::arg("im_damping") = py::none(), py::arg("im_start") = 0.1, py::arg("im_step") = 0.1,
        py::arg("tolerance") = 0.01, py::arg("im_max") = py::none(), py::arg("threads") = 0,
        py::arg("progress") = py::none(),
        "Incremental dynamic analysis of the NONLINEAR oscillator of params to collapse, as "
        "oscilab-ida traces it (hunt & fill, at most runs runs per record): the columns of its "
        "--capacities file by name (record, im1, scale_noncollapse, scale_collapse, "
        "im_noncollapse, im_collapse, runs, status), one row per record. im: 'sa', 'sa:T' or "
        "'pga'. Releases the GIL; Ctrl-C stops it (KeyboardInterrupt).");
}

}  // namespace osc::py
