// oscilab.spectra: the study of oscilab-spectra (elastic, linear, nonlinear,
// constant ductility) over records, as columns keyed by the CSV's header.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/oscillator.h"
#include "model/number_text.h"
#include "python/py_columns.h"
#include "python/py_run.h"
#include "python/py_types.h"
#include "spectra/inelastic_spectrum.h"
#include "spectra/period_grid.h"
#include "study/csv_writer.h"
#include "study/study.h"
#include "study/study_csv.h"

namespace osc::py {

namespace py = pybind11;
namespace fs = std::filesystem;

namespace {

// Turns one Python call into a Study, runs it and returns its CSV table as columns. Spectra fills
// in the options first, SetRecords adds the records, CheckStudy looks at the finished whole, and
// only then does RunStudy start under RunWatched. Records without a file are written to a scratch
// folder, because the study takes names and paths; their own names are put back before the table
// is made. SpectraCall owns that folder, so its files last until the call returns or throws.
[[noreturn]] void Bad(const std::string& message) { throw Error(Error::Kind::Input, message); }

// A folder for the points of records made from arrays, which the study reads
// as files: written with shortest round-trip numbers, so it reads back the
// same doubles; removed with everything in it when the call ends.
class ScratchFolder {
 public:
  ScratchFolder() = default;
  // A copy would delete the folder while the other object still used it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    // The error_code form reports failure without throwing, since an exception leaving a
    // destructor ends the process.
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  fs::path Write(const RawRecord& raw, size_t index) {
    // The folder is made at the first write, so a call with file records only creates none.
    if (dir_.empty()) {
      std::string pattern = (fs::temp_directory_path() / "oscilab-py-XXXXXX").string();
      // mkdtemp replaces the six X's in place, so it needs a writable buffer, and afterwards
      // pattern holds the real folder name.
      if (!mkdtemp(pattern.data()))
        throw Error(Error::Kind::File,
                    "cannot create a scratch folder in " + fs::temp_directory_path().string());
      dir_ = pattern;
    }
    const fs::path path = dir_ / ("record" + std::to_string(index + 1) + ".txt");
    std::string text;
    for (size_t i = 0; i < raw.time.size(); ++i)
      text += FormatShortest(raw.time[i]) + " " + FormatShortest(raw.acc[i]) + "\n";
    std::ofstream f(path, std::ios::binary);
    f << text;
    // Closing flushes the last bytes, so a full disk may show only now; testing the stream earlier
    // could miss it.
    f.close();
    if (!f) throw Error(Error::Kind::File, "cannot write " + path.string());
    return path;
  }

 private:
  fs::path dir_;
};

std::vector<double> NumberList(const py::handle& h) {
  // A single number counts as a list of one, so damping=5 and damping=[5] mean the same.
  if (py::isinstance<py::float_>(h) || py::isinstance<py::int_>(h)) return {h.cast<double>()};
  return h.cast<std::vector<double>>();
}

std::string ListText(const std::vector<double>& v) {
  std::string s;
  // Joins with commas, so [0.1, 0.5] becomes 0.1,0.5; an empty list gives an empty text.
  for (double x : v) s += (s.empty() ? "" : ",") + FormatShortest(x);
  return s;
}

// The match is exact, so "Linear" is refused. Bad does not return, which is why no value follows
// it.
OscillatorKind KindFrom(const std::string& k) {
  if (k == "elastic") return OscillatorKind::Elastic;
  if (k == "linear") return OscillatorKind::Linear;
  if (k == "nonlinear") return OscillatorKind::Nonlinear;
  Bad("oscillator: \"" + k + "\" is not elastic, linear or nonlinear");
}

// The study's paths can point into the scratch folder, so the two share one lifetime. The names
// run parallel to the study's records, one entry each, empty where the record's own name or path
// is shown.
struct SpectraCall {
  Study study;
  ScratchFolder scratch;
  std::vector<std::optional<std::string>> shownNames;  // records of arrays: their names
};

void SetRecords(SpectraCall& call, const py::handle& records) {
  // Asking for os.PathLike admits pathlib paths as well as plain strings.
  const py::object pathLike = py::module_::import("os").attr("PathLike");
  const auto isPath = [&](const py::handle& h) {
    return py::isinstance<py::str>(h) || py::isinstance(h, pathLike);
  };
  // A path is read as Record.from_file reads it (its errors, its name).
  const auto toRecord = [&](const py::handle& h) {
    if (isPath(h))
      return py::module_::import("oscilab").attr("Record").attr("from_file")(h).cast<PyRecord>();
    return h.cast<PyRecord>();
  };
  std::vector<PyRecord> list;
  // A string must be recognised here, because it is iterable and the loop below would take each
  // character for a path.
  if (py::isinstance<PyRecord>(records) || isPath(records)) {
    list.push_back(toRecord(records));
  } else {
    // Other iterables, generators included, are walked once; their items may mix records and
    // paths.
    for (const py::handle& h : records) list.push_back(toRecord(h));
  }
  Study& s = call.study;
  for (size_t i = 0; i < list.size(); ++i) {
    const PyRecord& r = list[i];
    // A record with a file goes to the study as a name or path with its scale; the points held in
    // memory are not passed on.
    if (r.file && r.catalogue) {
      s.records.emplace_back(r.name, true, r.scale);
      call.shownNames.emplace_back();
    } else if (r.file) {
      // The path as given when it still names the same file, as the program
      // shows it; else the file's absolute path.
      const bool same = fs::absolute(r.name) == *r.file;
      // A record loaded as a.txt in /x and used from /y would now mean /y/a.txt, so /x/a.txt is
      // passed instead.
      s.records.emplace_back(same ? r.name : r.file->string(), false, r.scale);
      call.shownNames.emplace_back();
    } else {
      // The scale is 1 because these points already contain any scaling. The index keeps the file
      // names apart.
      s.records.emplace_back(call.scratch.Write(*r.raw, i).string(), false, 1.0);
      call.shownNames.emplace_back(r.name);
    }
  }
}

// The study's rows (Stats false) or its statistics over the records.
template <bool Stats>
py::dict Spectra(const py::object& records, const std::string& oscillator,
                 const py::object& damping, const py::object& periods, const py::object& ductility,
                 const std::optional<ParamSet>& params, const std::optional<std::string>& peaks,
                 unsigned threads, const std::optional<double>& scanStep, bool acceptNonmonotonic,
                 bool keepLoopShape, const py::object& progress) {
  SpectraCall call;
  Study& s = call.study;
  s.workDir = fs::current_path();
  s.recordDirs = ModuleRecordDirs();
  s.kind = KindFrom(oscillator);
  if (params) s.params = *params;
  // Both forms end as grid text, so a list of periods goes through the same parser as a named
  // grid.
  if (py::isinstance<py::str>(periods)) {
    s.gridText = periods.cast<std::string>();
  } else {
    s.gridText = ListText(NumberList(periods));
  }
  s.periods = ParsePeriodGrid(s.gridText);
  if (!ductility.is_none()) s.ductilityTargets = NumberList(ductility);
  // None: the oscillator's own default, as the program takes it.
  if (!peaks) {
  } else if (*peaks == "steps") {
    s.peaks = PeakMode::Steps;
  } else if (*peaks == "samples") {
    s.peaks = PeakMode::Samples;
  } else {
    Bad("peaks: \"" + *peaks + "\" is not steps or samples");
  }
  if (scanStep || acceptNonmonotonic || keepLoopShape) {
    // An empty ductility list counts as no targets, so these options are refused with it too.
    if (s.ductilityTargets.empty())
      Bad("scan_step, accept_nonmonotonic and keep_loop_shape: only with ductility targets");
    if (scanStep) {
      // The percentage is kept as given beside the factor made from it.
      s.ductilityRules.scanStep = ScanStepFactor(*scanStep);
      s.ductilityRules.scanStepPct = *scanStep;
    }
    s.ductilityRules.acceptNonmonotonic = acceptNonmonotonic;
    s.keepLoopShape = keepLoopShape;
  }
  // The dampings: the list given; else 5 % for the elastic oscillator and the
  // parameter set's damping ratio for the others.
  if (!damping.is_none()) {
    s.dampingsPct = NumberList(damping);
  } else if (s.kind != OscillatorKind::Elastic) {
    // The ratio is checked before it becomes the study's only damping value.
    CheckDampingRatio(s.params);
    s.dampingsPct = {s.params.DampingRatio};
  }
  s.threads = threads;
  // The records come after the option checks above, so an option refused there leaves no scratch
  // files to write.
  SetRecords(call, records);
  CheckStudy(s);

  StudyResult result;
  // The lambda fills result by reference, so it may be read only after RunWatched returns. The
  // last argument asks for watching whatever the size of the study.
  RunWatched([&](RunObserver& observer) { result = RunStudy(s, &observer); }, progress, true);
  // The names can change only after the run, as until then the study needs the scratch paths to
  // find the points.
  for (size_t i = 0; i < result.records.size(); ++i)
    if (call.shownNames[i]) result.records[i].given = *call.shownNames[i];
  // Both variants run the whole study and differ only in the table made from it, so calling both
  // computes everything twice.
  return CsvColumns(Stats ? StudyStatsCsv(s, result) : StudyRowsCsv(s, result));
}

// Both functions take the same arguments.
template <class F>
void DefineStudyFunction(py::module_& m, const char* name, F f, const char* doc) {
  // The names must follow the parameter order of Spectra, since pybind11 pairs them by position.
  // From scan_step on, Python callers must use keywords.
  m.def(name, f, py::arg("records"), py::arg("oscillator") = "elastic",
        py::arg("damping") = py::none(), py::arg("periods") = "lo",
        py::arg("ductility") = py::none(), py::arg("params") = py::none(),
        py::arg("peaks") = py::none(), py::arg("threads") = 0u, py::kw_only(),
        py::arg("scan_step") = py::none(), py::arg("accept_nonmonotonic") = false,
        py::arg("keep_loop_shape") = false, py::arg("progress") = py::none(), doc);
}

}  // namespace

void BindSpectra(py::module_& m) {
  DefineStudyFunction(
      m, "spectra", &Spectra<false>,
      "Response spectra of records, as oscilab-spectra computes them: a dict of numpy arrays "
      "keyed by the columns of its CSV file, in the file's row order (record, damping, "
      "[target,] period). Releases the GIL; Ctrl-C stops it (KeyboardInterrupt).");
  DefineStudyFunction(
      m, "spectra_stats", &Spectra<true>,
      "The statistics over the records of spectra(...) with the same arguments, keyed by the "
      "columns of oscilab-spectra's --stats file, in its row order.");
  m.def(
      "spectra_frame",
      [](py::args args, py::kwargs kwargs) {
        py::module_ pandas;
        try {
          // Imported inside the call, so the module loads without pandas, and before the study, so
          // a missing package is reported before any computing.
          pandas = py::module_::import("pandas");
        } catch (py::error_already_set& e) {
          // Only a failed import gets the friendlier message; other errors raised while pandas
          // loads pass through unchanged.
          if (!e.matches(PyExc_ImportError)) throw;
          PyErr_SetString(PyExc_ImportError,
                          "spectra_frame needs pandas (python3-pandas); spectra() gives the same "
                          "columns as a dict of numpy arrays");
          throw py::error_already_set();
        }
        // Going through the Python function leaves argument parsing and defaults in one place.
        const py::object columns = py::module_::import("oscilab").attr("spectra")(*args, **kwargs);
        return pandas.attr("DataFrame")(columns);
      },
      "spectra(...) as a pandas DataFrame (pandas must be installed).");
}

}  // namespace osc::py
