// A CSV text of the study (header row first) as columns of numpy arrays,
// keyed by the header in its order: the programs' files and the module's
// results are then one text, read once.
#pragma once

#include <pybind11/pybind11.h>

#include <string_view>

namespace osc::py {

// Columns "record", "quantity" and "status" are arrays of str objects; "trials" and
// "n" int64; "converged" bool; every other column float64 (an empty field is
// nan). The shortest round-trip numbers of the text parse back to the same
// doubles.
pybind11::dict CsvColumns(std::string_view csv);

}  // namespace osc::py
