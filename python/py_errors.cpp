#include "python/py_errors.h"

#include <pybind11/pybind11.h>

#include <string_view>

namespace osc::py {

bool IsFileAccessError(const Error& e) {
  if (e.kind() != Error::Kind::File) return false;
  // The file layer words every failure to reach a file this way ("cannot
  // open", "cannot read", "cannot write", "cannot rename"); a malformed file
  // names its line or point instead.
  const std::string_view m = e.what();
  return m.find("cannot ") != std::string_view::npos ||
         m.find("the working folder") != std::string_view::npos;
}

namespace {

PyObject* PythonType(const Error& e) {
  if (e.kind() == Error::Kind::Cancelled) return PyExc_KeyboardInterrupt;
  return IsFileAccessError(e) ? PyExc_OSError : PyExc_ValueError;
}

}  // namespace

void ThrowAsPython(const Error& e) {
  PyErr_SetString(PythonType(e), e.what());
  throw pybind11::error_already_set();
}

void RegisterErrorTranslation() {
  pybind11::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const Error& e) {
      PyErr_SetString(PythonType(e), e.what());
    }
  });
}

}  // namespace osc::py
