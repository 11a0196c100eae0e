// The module's definition: each area of the API binds itself in its own
// file (bind_*.cpp); a new area is one more file and one more call here.
#include <pybind11/pybind11.h>

#include "python/py_errors.h"
#include "python/py_types.h"

PYBIND11_MODULE(oscilab, m) {
  m.doc() =
      "OSCILAB from Python: time histories, energies and response spectra of the degrading, "
      "pinching oscillator, with numpy arrays and the numbers of the command-line programs.";
  m.attr("__version__") = OSCILAB_VERSION;  // the project's version, from CMake
  osc::py::RegisterErrorTranslation();
  osc::py::BindParams(m);
  osc::py::BindRecord(m);
  osc::py::BindTimeHistory(m);
  osc::py::BindSpectra(m);
  osc::py::BindMotion(m);
  osc::py::BindIda(m);
}
