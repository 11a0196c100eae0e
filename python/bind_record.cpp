// oscilab.Record: a ground record from a file, the catalogue or numpy arrays,
// with its points as read-only numpy views that keep the points alive.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "data/install_paths.h"
#include "data/safe_file.h"
#include "model/number_text.h"
#include "python/py_errors.h"
#include "python/py_types.h"

#include <dlfcn.h>

namespace osc::py {

namespace py = pybind11;
namespace fs = std::filesystem;

// Holds a ground record's points in a shared RawRecord and shows them to numpy without copying.
// Records built from arrays, from a file or from the catalogue all pass CheckPoints before Python
// gets them, so the properties can use the first two points without a test. Scaling builds new
// points instead of writing into shared ones. A record also carries its file, catalogue flag and
// scale, from which the spectra decide whether to name the file or write the points out.
py::array_t<double> View(const std::vector<double>& values, std::shared_ptr<const void> owner) {
  // The capsule holds a reference to the owner: the points live as long as
  // the last array that shows them.
  auto* held = new std::shared_ptr<const void>(std::move(owner));
  // The deleter drops one reference, not the points themselves. Giving the array a base makes
  // pybind11 wrap the memory instead of copying it, so the owner must be whatever keeps these
  // values alive.
  py::capsule base(held, [](void* p) { delete static_cast<std::shared_ptr<const void>*>(p); });
  py::array_t<double> a({static_cast<py::ssize_t>(values.size())}, {sizeof(double)}, values.data(),
                        base);
  // The points are shared by every view and by the record: nobody writes them.
  py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return a;
}

std::vector<fs::path> ModuleRecordDirs() {
  // The module is installed in <prefix>/lib/python3/dist-packages; the
  // records in <prefix>/share/oscilab/records, which CatalogueRecordDirs
  // finds from a program folder <prefix>/bin.
  Dl_info info{};
  fs::path moduleDir;
  // The function's own address tells dladdr which shared library it sits in. For a module in
  // /usr/lib/python3/dist-packages the three parent steps lead to /usr, giving /usr/bin; if the
  // lookup fails, an empty path is passed instead.
  if (dladdr(reinterpret_cast<const void*>(&ModuleRecordDirs), &info) != 0 && info.dli_fname)
    moduleDir = fs::path(info.dli_fname).parent_path();
  return CatalogueRecordDirs(moduleDir.empty() ? fs::path()
                                               : moduleDir / ".." / ".." / ".." / "bin");
}

namespace {

[[noreturn]] void BadValue(const std::string& message) { throw Error(Error::Kind::Input, message); }

// The checks a record file's points pass, with messages that name the point.
void CheckPoints(const RawRecord& r, const std::string& name) {
  // Two points are the least that give an interval, and dt reads points 0 and 1 on the strength of
  // this test.
  if (r.time.size() < 2)
    BadValue(name + " holds " + std::to_string(r.time.size()) +
             (r.time.size() == 1 ? " point" : " points") + "; a record needs at least two");
  if (r.time.size() > kMaxRecordPoints)
    BadValue(name + " holds more than " + std::to_string(kMaxRecordPoints) + " points");
  // The loop runs over the times and indexes acc alike, so both vectors must already have the same
  // length. Messages count points from 1.
  for (size_t k = 0; k < r.time.size(); ++k) {
    const std::string where = name + " (point " + std::to_string(k + 1) + "): ";
    if (!std::isfinite(r.time[k])) BadValue(where + "the time is " + FormatNumber(r.time[k]));
    if (!std::isfinite(r.acc[k])) BadValue(where + "the acceleration is " + FormatNumber(r.acc[k]));
    // Equal times are refused as well as falling ones: 0, 0.01, 0.01 fails at point 3. Both times
    // are known to be finite by now.
    if (k > 0 && !(r.time[k] > r.time[k - 1]))
      BadValue(where + "time " + FormatNumber(r.time[k]) +
               " s does not come after the previous point's " + FormatNumber(r.time[k - 1]) + " s");
  }
}

std::vector<double> Values(const py::handle& h, const char* what) {
  // Lists, integer arrays and strided slices become one contiguous block of doubles, which the
  // pointer range below needs. On failure ensure returns an empty handle and clears the Python
  // error, hence the test.
  const auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(h);
  if (!a) throw py::type_error(std::string(what) + " must be a sequence of numbers");
  // A lone number has zero dimensions and stops here; an empty list passes and is left to
  // CheckPoints.
  if (a.ndim() != 1)
    BadValue(std::string(what) + " must be one-dimensional (it has " + std::to_string(a.ndim()) +
             " dimensions)");
  // The values are copied, so later writes to the caller's array do not reach the record.
  return std::vector<double>(a.data(), a.data() + a.size());
}

// Reads a record file: failing to read it is an OSError, a malformed file a
// ValueError; both name the file.
PyRecord FromFile(const fs::path& path, std::string name, bool catalogue) {
  std::string contents;
  // Reading and parsing have separate try blocks because the same Error type must become OSError
  // in one and ValueError in the other.
  try {
    contents = ReadWholeFile(path, kMaxRecordFileBytes);
  } catch (const Error& e) {
    PyErr_SetString(PyExc_OSError, e.what());
    throw py::error_already_set();
  }
  PyRecord r;
  try {
    // The format is chosen by the contents, not by the file's extension.
    auto raw = std::make_shared<RawRecord>(LooksLikeAt2(contents)
                                               ? ParseAt2Text(contents, ShownPath(path))
                                               : ParseRecordText(contents, ShownPath(path)));
    // Kept inside the try so that a bad point also ends as a ValueError.
    CheckPoints(*raw, ShownPath(path));
    r.raw = std::move(raw);
  } catch (const Error& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
    throw py::error_already_set();
  }
  r.name = std::move(name);
  // Made absolute so that the record still names its file after the current folder changes; the
  // name keeps the path as given.
  r.file = fs::absolute(path);
  r.catalogue = catalogue;
  return r;
}

PyRecord Scaled(const PyRecord& in, double f) {
  // Written as a negated comparison so that NaN is refused along with zero and negative scales.
  if (!(f > 0) || !std::isfinite(f))
    BadValue("scale " + FormatNumber(f) + " for " + in.name +
             ": a scale must be a positive number");
  // The points may be shared with other records and numpy views, so the products go into a copy.
  auto raw = std::make_shared<RawRecord>(*in.raw);
  for (size_t i = 0; i < raw->acc.size(); ++i) {
    raw->acc[i] *= f;
    // Finite inputs can still overflow: 1e308 times 10 is infinite.
    if (!std::isfinite(raw->acc[i]))
      BadValue(in.name + ": point " + std::to_string(i + 1) +
               ": the acceleration times the scale " + FormatNumber(f) +
               " is beyond the range of a double");
  }
  PyRecord out = in;
  out.raw = std::move(raw);
  // A file record scaled once is still its file with a scale (the spectra
  // read it as --scale does, with the same products); scaled again, the
  // product of two scales would round differently, so it is its points.
  if (in.scale == 1) {
    out.scale = f;
  } else {
    out.file.reset();
    out.catalogue = false;
    out.scale = 1;
  }
  return out;
}

}  // namespace

void BindRecord(py::module_& m) {
  py::class_<PyRecord> c(m, "Record",
                         "A ground record: times (s) and ground accelerations (m/s^2).");
  c.def(py::init([](const py::object& time, const py::object& acc, const std::string& name) {
          auto raw = std::make_shared<RawRecord>();
          raw->time = Values(time, "time");
          raw->acc = Values(acc, "acc");
          // This must come before CheckPoints, which would read past the end of a shorter acc.
          if (raw->time.size() != raw->acc.size())
            BadValue(name + ": " + std::to_string(raw->time.size()) + " times but " +
                     std::to_string(raw->acc.size()) + " accelerations");
          CheckPoints(*raw, name);
          // No file is set, which marks the record as one known by its points alone.
          PyRecord r;
          r.raw = std::move(raw);
          r.name = name;
          return r;
        }),
        py::arg("time"), py::arg("acc"), py::arg("name") = "array",
        "A record from arrays of times (s, strictly increasing, at least two) and accelerations "
        "(m/s^2), checked as a record file is (ValueError naming the point).");
  c.def_static(
      "from_file", [](const fs::path& path) { return FromFile(path, path.string(), false); },
      py::arg("path"),
      "Reads a record file: pairs 'time, acceleration' (s, m/s^2) or a PEER NGA AT2 file "
      "(accelerations in g). OSError when it cannot be read, ValueError when it is malformed.");
  c.def_static(
      "catalogue",
      [](const std::string& name) {
        // The current folder is looked up at each call, so a change of folder in Python takes
        // effect.
        const fs::path path = FindCatalogueRecord(name, fs::current_path(), ModuleRecordDirs());
        return FromFile(path, name, true);
      },
      py::arg("name"),
      "A record of the catalogue by name ('PACOIMA1-108'): NAME.DAT in the current folder, "
      "else among the installed records.");
  c.def_static("catalogue_names",
               [] { return std::vector<std::string>(kCatalogue.begin(), kCatalogue.end()); });
  c.def_property_readonly(
      "time", [](const PyRecord& r) { return View(r.raw->time, r.raw); },
      "Times (s), a read-only array sharing the record's memory.");
  c.def_property_readonly(
      "acc", [](const PyRecord& r) { return View(r.raw->acc, r.raw); },
      "Ground accelerations (m/s^2), a read-only array sharing the record's memory.");
  // Only the first interval is measured: times 0, 0.01, 0.03 give dt 0.01 although the next step
  // is 0.02.
  c.def_property_readonly(
      "dt", [](const PyRecord& r) { return r.raw->time[1] - r.raw->time[0]; },
      "The first interval (s).");
  c.def_property_readonly(
      "duration", [](const PyRecord& r) { return r.raw->time.back() - r.raw->time.front(); },
      "Last time - first time (s).");
  c.def_property_readonly(
      "pga",
      [](const PyRecord& r) {
        // The absolute value lets a negative peak count: -4.905 m/s^2 as the largest gives 0.5 g.
        // A record of zeros gives 0.
        double peak = 0;
        for (double a : r.raw->acc) peak = std::max(peak, std::fabs(a));
        return peak / kGravity;
      },
      "Peak |acceleration| (g, with g = 9.81 m/s^2).");
  c.def_readonly("name", &PyRecord::name);
  // An empty optional reaches Python as None through the converters in stl.h and stl/filesystem.h.
  c.def_readonly("path", &PyRecord::file, "The record's file, or None for a record of arrays.");
  c.def_readonly("scale", &PyRecord::scale, "The scale applied to the file's accelerations.");
  c.def("__len__", [](const PyRecord& r) { return r.raw->time.size(); });
  c.def("scaled", &Scaled, py::arg("factor"),
        "A new record with the accelerations multiplied by factor (> 0).");
  c.def("__repr__", [](const PyRecord& r) {
    // Python's own repr supplies the quotes and escapes for the name.
    return "Record(" + py::repr(py::str(r.name)).cast<std::string>() + ", " +
           std::to_string(r.raw->time.size()) +
           " points, dt=" + FormatNumber(r.raw->time[1] - r.raw->time[0]) + " s" +
           (r.scale != 1 ? ", scale=" + FormatNumber(r.scale) : std::string()) + ")";
  });
}

}  // namespace osc::py
