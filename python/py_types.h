// The C++ objects behind the module's classes, shared by the files that bind
// one area of the API each.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/record.h"
#include "model/params.h"

namespace osc::py {

// A ground record: its points (shared, never changed once made, so numpy
// views of them stay valid while any view or record holds them), its name,
// and where it came from.
struct PyRecord {
  std::shared_ptr<const RawRecord> raw;
  std::string name;  // the catalogue name, the path as given, or a caller's name
  // A file record (from_file, catalogue): the file, found again by the
  // spectra with its scale so that the results name the file as the
  // program does. Empty for a record made from arrays.
  std::optional<std::filesystem::path> file;
  bool catalogue = false;
  double scale = 1;  // the accelerations are the file's times this
};

// A read-only numpy view of `values`, which `owner` keeps alive.
pybind11::array_t<double> View(const std::vector<double>& values,
                               std::shared_ptr<const void> owner);

// Where catalogue records are looked for after the current folder: beside
// the installed module (<prefix>/share/oscilab/records), then the source tree.
std::vector<std::filesystem::path> ModuleRecordDirs();

// The bindings of each area, called by the module's definition.
void BindParams(pybind11::module_& m);
void BindRecord(pybind11::module_& m);
void BindTimeHistory(pybind11::module_& m);
void BindSpectra(pybind11::module_& m);
void BindMotion(pybind11::module_& m);
void BindIda(pybind11::module_& m);

}  // namespace osc::py
