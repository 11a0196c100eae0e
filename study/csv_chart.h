// The curves of a results file of the programs, for a picture: one curve per
// record and group (damping, ductility target), the suite's lognormal median
// with its p16-p84 band per group, captions with units. Reads any CSV the
// programs write (results or suite statistics) after its "# " block.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace osc {

// A CSV file: the header row and the data rows, fields unquoted.
struct CsvTable {
  std::string path;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lines;  // the file's line number of each row

  int Column(const std::string& name) const;  // -1 when absent
};

// Skips the leading "# " lines; every row must have the header's length.
// Throws osc::Error (Kind::File) naming the file and line.
CsvTable ReadCsvTable(const std::filesystem::path& path);

struct ChartCurve {
  std::string name;
  std::vector<double> x, y;
};

struct ChartBand {
  std::string name;
  std::vector<double> x, lo, hi;
};

struct ChartData {
  std::string xCaption, yCaption;
  std::vector<ChartCurve> curves;  // one per record and group
  std::vector<ChartCurve> means;   // lognormal median per group
  std::vector<ChartBand> bands;    // p16 to p84 per group, in the order of `means`
};

// The quantities a table can show: its value columns (results) or the names
// in its "quantity" column (statistics), in file order.
std::vector<std::string> ChartQuantities(const CsvTable& table);

// "sd" or "sd_mm" -> "sd_mm": the column whose name is `wanted` or starts
// with `wanted` followed by "_" (the unit). Empty `wanted`: the first
// quantity. Throws osc::Error (Kind::Input) listing the quantities.
std::string ResolveQuantity(const CsvTable& table, const std::string& wanted);

// The axis caption of a column: "sd_mm" -> "SD (mm)", "psv_mm_s" ->
// "PSV (mm/s)", a dimensionless one with "(-)".
std::string ColumnCaption(const std::string& column);

// The curves of `quantity` (resolved). `stats`, when given, supplies the
// median and band; otherwise they are computed over the records of a results
// table with more than one record, at the periods every record has. Rows with
// converged = 0 and values that are empty or not finite are left out; with
// `positiveOnly` (a logarithmic axis) so are values <= 0.
ChartData BuildChart(const CsvTable& table, const std::string& quantity, const CsvTable* stats,
                     bool positiveOnly);

}  // namespace osc
