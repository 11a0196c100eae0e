// oscilab.Params: the eighteen inputs of the oscillator by their short names
// (the names of --set, with "_" for "-").
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <string>

#include "data/input_file.h"
#include "engine/oscillator.h"
#include "model/number_text.h"
#include "python/py_types.h"

namespace osc::py {

namespace py = pybind11;

namespace {

// Binds ParamSet as a Python class driven by the kParams table: attributes, printed form,
// comparison and dictionary all loop over it, so they cover the same inputs in the same order.
// Keywords and attribute writes go through Assign, while set and from_input_file hand their texts
// straight to the text readers. Storing a value does not derive or check the set as a whole; check
// does that on a copy.
std::string AttributeName(const char* shortName) {
  std::string s = shortName;
  for (char& c : s)
    if (c == '-') c = '_';
  return s;
}

// Undoes AttributeName as long as no name in the table has an underscore of its own.
std::string ShortName(std::string attribute) {
  for (char& c : attribute)
    if (c == '_') c = '-';
  return attribute;
}

// A number is taken as it is; a text is read as --set reads it, with its
// messages ("mass (Mass (kg)): "x" is not a number").
void Assign(ParamSet& p, const std::string& shortName, const py::handle& value) {
  // Text must be caught before the cast below: "2e5" for mass becomes the assignment mass=2e5 and
  // is parsed, whereas a Python number skips text altogether and loses no digits.
  if (py::isinstance<py::str>(value)) {
    SetParamByName(p, shortName + "=" + value.cast<std::string>());
    return;
  }
  // An unknown name gets --set's message (with the nearest known name).
  if (!FindParamByName(shortName))
    SetParamByName(p, shortName + "=" + py::str(value).cast<std::string>());
  // This dereferences the lookup, so it relies on SetParamByName having thrown for a name that is
  // not in the table.
  p.*(FindParamByName(shortName)->field) = value.cast<double>();
}

std::string Repr(const ParamSet& p) {
  std::string s = "Params(";
  for (size_t i = 0; i < kParams.size(); ++i) {
    if (i) s += ", ";
    s += AttributeName(kParams[i].name) + "=" + FormatNumber(p.*(kParams[i].field));
  }
  return s + ")";
}

}  // namespace

void BindParams(py::module_& m) {
  py::class_<ParamSet> c(m, "Params",
                         "The oscillator's eighteen inputs, in SI units with forces in MN. "
                         "Params() holds the defaults; Params(mass=2e5, damping=2) changes "
                         "some. Attributes carry the short names of --set with '_' for '-'.");
  c.def(py::init([](const py::kwargs& kw) {
          ParamSet p = DefaultParams();
          for (const auto& [k, v] : kw) Assign(p, ShortName(k.cast<std::string>()), v);
          return p;
        }),
        "Parameters with the defaults, changed by keyword (numbers, or texts read as --set "
        "reads them).");
  for (const ParamInfo& info : kParams) {
    // Field and name are copied into the lambdas because these outlive the loop: pybind11 keeps
    // them with the class.
    double ParamSet::*field = info.field;
    const std::string shortName = info.name;
    // The setter takes a plain Python object, since a double parameter would refuse text before
    // Assign could read it.
    c.def_property(
        AttributeName(info.name).c_str(), [field](const ParamSet& p) { return p.*field; },
        [shortName](ParamSet& p, const py::object& v) { Assign(p, shortName, v); }, info.caption);
  }
  c.def_static(
      "from_input_file",
      [](const std::filesystem::path& path) {
        // The defaults must be laid down first, so that the file's texts replace them by name and
        // the rest stay.
        ParamTexts texts = DefaultParamTexts();
        for (const auto& [name, text] : LoadInputFile(path)) texts[name] = text;
        return ReadParamSet(texts);
      },
      py::arg("path"),
      "The parameters of an input data file (alpha, which the file does not hold, at its "
      "default), as --input-file reads them.");
  c.def(
      "set", [](ParamSet& p, const std::string& assignment) { SetParamByName(p, assignment); },
      py::arg("assignment"), "Sets one input from 'NAME=VALUE', as --set does.");
  c.def(
      "check",
      [](const ParamSet& params, bool linear) {
        // DeriveParams works on a copy, so checking leaves the caller's object as it was.
        ParamSet p = params;
        DeriveParams(p, linear ? AnalysisType::Linear : AnalysisType::Nonlinear);
        CheckOscillatorParams(p, !linear);
      },
      py::arg("linear") = false,
      "Raises ValueError, with the program's message, when the parameters cannot drive a time "
      "history.");
  c.def_static(
      "names",
      [] {
        std::vector<std::string> names;
        for (const ParamInfo& info : kParams) names.push_back(AttributeName(info.name));
        return names;
      },
      "The attribute names, in the order of the parameter listing.");
  c.def("to_dict", [](const ParamSet& p) {
    py::dict d;
    for (const ParamInfo& info : kParams) d[AttributeName(info.name).c_str()] = p.*(info.field);
    return d;
  });
  c.def("__repr__", &Repr);
  c.def("__eq__", [](const ParamSet& a, const ParamSet& b) {
    // The comparison is exact, and a NaN equals nothing, so a set holding one differs even from
    // itself.
    for (const ParamInfo& info : kParams)
      if (!(a.*(info.field) == b.*(info.field))) return false;
    return true;
  });
  c.def("__copy__", [](const ParamSet& p) { return p; });
  c.def("__deepcopy__", [](const ParamSet& p, const py::dict&) { return p; });
}

}  // namespace osc::py
