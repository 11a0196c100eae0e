/*
 * Turns CSV text into a Python dict with one numpy array per column. The text is cut into rows of
 * string fields first, and the whole table is held that way before an array is made. The first row
 * then names the columns, and the name alone picks the type its cells are converted to.
 */
#include "python/py_columns.h"

#include <pybind11/numpy.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/error.h"

namespace osc::py {

namespace py = pybind11;

namespace {

// One line's fields (RFC 4180: a quoted field may hold commas and doubled
// quotes; the study's texts hold no line breaks).
std::vector<std::string> Fields(std::string_view line) {
  // Starting with one empty field, each comma outside quotes opens another, so a,,b gives three
  // fields and a trailing comma leaves an empty last one.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        out.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

double Number(const std::string& s) {
  if (s.empty()) return NAN;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole field must be consumed: 1.5x parses as 1.5 but stops before the x, so it is refused
  // rather than cut short.
  if (ec != std::errc() || end != s.data() + s.size())
    throw Error(Error::Kind::File, "study table: \"" + s + "\" is not a number");
  return v;
}

enum class Type { Text, Int, Bool, Float };

Type TypeOf(const std::string& column) {
  if (column == "record" || column == "quantity" || column == "status") return Type::Text;
  if (column == "trials" || column == "n") return Type::Int;
  if (column == "converged") return Type::Bool;
  return Type::Float;
}

}  // namespace

py::dict CsvColumns(std::string_view csv) {
  std::vector<std::vector<std::string>> rows;
  size_t start = 0;
  while (start < csv.size()) {
    size_t end = csv.find('\n', start);
    if (end == std::string_view::npos) end = csv.size();
    std::string_view line = csv.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) rows.push_back(Fields(line));
    // For a last line without a newline, end is the text's size, and this steps past it to end the
    // loop.
    start = end + 1;
  }
  py::dict out;
  if (rows.empty()) return out;
  const py::module_ numpy = py::module_::import("numpy");
  const std::vector<std::string>& header = rows.front();
  const size_t n = rows.size() - 1;
  for (size_t c = 0; c < header.size(); ++c) {
    // Row 0 is the header, hence r + 1; at() throws on a row shorter than the header, while
    // surplus fields are ignored.
    const auto cell = [&](size_t r) -> const std::string& { return rows[r + 1].at(c); };
    switch (TypeOf(header[c])) {
      case Type::Text: {
        py::list l;
        for (size_t r = 0; r < n; ++r) l.append(py::str(cell(r)));
        out[header[c].c_str()] = numpy.attr("array")(l, py::arg("dtype") = "object");
        break;
      }
      case Type::Int: {
        py::array_t<std::int64_t> a(static_cast<py::ssize_t>(n));
        auto w = a.mutable_unchecked<1>();
        for (size_t r = 0; r < n; ++r) w(r) = static_cast<std::int64_t>(Number(cell(r)));
        out[header[c].c_str()] = a;
        break;
      }
      case Type::Bool: {
        py::array_t<bool> a(static_cast<py::ssize_t>(n));
        auto w = a.mutable_unchecked<1>();
        // Only the exact text 1 is true; an empty field or the word true gives false.
        for (size_t r = 0; r < n; ++r) w(r) = cell(r) == "1";
        out[header[c].c_str()] = a;
        break;
      }
      case Type::Float: {
        py::array_t<double> a(static_cast<py::ssize_t>(n));
        auto w = a.mutable_unchecked<1>();
        for (size_t r = 0; r < n; ++r) w(r) = Number(cell(r));
        out[header[c].c_str()] = a;
        break;
      }
    }
  }
  return out;
}

}  // namespace osc::py
