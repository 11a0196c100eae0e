// How the library's errors reach Python: the message as the programs print
// it, in the exception a Python user expects for its kind.
#pragma once

#include "model/error.h"

namespace osc::py {

// Registers the translation of osc::Error: a file that cannot be opened, read
// or written -> OSError; a cancelled run -> KeyboardInterrupt; every other
// fault (an option, a parameter, a malformed record, arithmetic, a size
// limit) -> ValueError.
void RegisterErrorTranslation();

// Raises the Python exception for `e` (throws pybind11::error_already_set).
[[noreturn]] void ThrowAsPython(const Error& e);

// Kind::File errors of malformed contents are ValueError; this one marks a
// file error as one of the file itself (OSError).
bool IsFileAccessError(const Error& e);

}  // namespace osc::py
