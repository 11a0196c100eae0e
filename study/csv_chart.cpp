/*
 * Turns a results or statistics CSV into chart curves, medians and bands. ReadCsvTable checks the
 * shape of the file and keeps the fields as text; ResolveQuantity then settles which column or
 * quantity name to draw, and BuildChart expects that resolved name. BuildChart sorts the rows into
 * curves by record and group, and takes medians and bands either from a statistics table through
 * AddStats or from the curves themselves through ComputeStats. Numbers are parsed only while the
 * chart is built, where unusable values become NaN and are left out.
 */
#include "study/csv_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>

#include "model/error.h"
#include "study/suite_stats.h"

namespace osc {

namespace {

[[noreturn]] void FileFault(const std::string& path, int line, const std::string& why) {
  std::string where = path;
  if (line > 0) where += ", line " + std::to_string(line);
  throw Error(Error::Kind::File, where + ": " + why);
}

// One CSV line into fields: a quoted field may hold commas and doubled quotes.
bool SplitCsvLine(const std::string& line, std::vector<std::string>& out) {
  out.clear();
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        // Two quotes inside a quoted field stand for one, so "a""b" gives a"b; the second is
        // stepped over so that it does not close the field.
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  out.push_back(field);
  // An open quote at the end is an error for the caller, because lines are split one at a time and
  // a field cannot continue on the next.
  return !quoted;
}

// NaN for an empty field or one that is not a whole number.
double Number(const std::string& s) {
  double v = NAN;
  const char* end = s.data() + s.size();
  const auto [p, ec] = std::from_chars(s.data(), end, v);
  // The whole text must be used up, so "1.5x" gives NaN rather than 1.5. The texts "inf" and "nan"
  // do parse, which is why callers test for finite values.
  return ec == std::errc() && p == end ? v : double(NAN);
}

// Columns that say which record a row belongs to, which group within it, and
// bookkeeping that is no quantity.
bool IsRecordColumn(const std::string& c) { return c == "record" || c == "scale"; }
bool IsGroupColumn(const std::string& c) {
  return c == "damping_pct" || c == "mu_target" || c == "rotd";
}
bool IsBookkeeping(const std::string& c) {
  return c == "trials" || c == "converged" || c == "status";
}
bool IsStats(const CsvTable& t) { return t.Column("quantity") >= 0 && t.Column("median") >= 0; }

int XColumn(const CsvTable& t) {
  for (const char* name : {"period_s", "time_s"})
    if (const int i = t.Column(name); i >= 0) return i;
  FileFault(t.path, 0, "no period_s or time_s column to draw against");
}

// The label of a row's group, built in header order: damping_pct 5 and mu_target 2 give "5 %, μ
// 2". It also serves as the key that tells groups apart, and it is empty when the table has no
// group columns.
std::string GroupName(const CsvTable& t, const std::vector<std::string>& row) {
  std::string name;
  for (std::size_t i = 0; i < t.header.size(); ++i) {
    const std::string& c = t.header[i];
    if (!IsGroupColumn(c)) continue;
    if (!name.empty()) name += ", ";
    name += c == "damping_pct" ? row[i] + " %" : c == "rotd" ? "RotD" + row[i] : "\u03bc " + row[i];
  }
  return name;
}

std::string RecordName(const CsvTable& t, const std::vector<std::string>& row) {
  std::string name;
  if (const int i = t.Column("record"); i >= 0)
    name = std::filesystem::path(row[i]).filename().string();
  // The scale is compared as a number, so "1" and "1.0" both add nothing, while "2" adds " x2".
  if (const int i = t.Column("scale"); i >= 0 && Number(row[i]) != 1) name += " x" + row[i];
  return name;
}

bool Kept(double v, bool positiveOnly) { return std::isfinite(v) && (!positiveOnly || v > 0); }

// Index of `name` in `names`, appended when new.
std::size_t Slot(std::vector<std::string>& names, const std::string& name) {
  // Positions follow first appearance, so curves and legends keep the order of the file. The
  // result equals the old size exactly when the name was new, which callers use to add a matching
  // entry elsewhere.
  const auto it = std::find(names.begin(), names.end(), name);
  if (it != names.end()) return static_cast<std::size_t>(it - names.begin());
  names.push_back(name);
  return names.size() - 1;
}

// Expects chart.means and chart.bands to be empty on entry: the group index counts from zero here
// and is used directly as the index into both.
void AddStats(ChartData& chart, const CsvTable& s, const std::string& quantity, bool positiveOnly) {
  const int xi = XColumn(s), qi = s.Column("quantity"), mi = s.Column("median"),
            lo = s.Column("p16"), hi = s.Column("p84");
  if (lo < 0 || hi < 0) FileFault(s.path, 0, "statistics without p16 and p84 columns");
  std::vector<std::string> groups;
  for (std::size_t r = 0; r < s.rows.size(); ++r) {
    const auto& row = s.rows[r];
    if (row[qi] != quantity) continue;
    const std::string g = GroupName(s, row);
    const std::size_t k = Slot(groups, g);
    if (k == chart.means.size()) {
      const std::string suffix = g.empty() ? "" : ", " + g;
      chart.means.push_back({"suite mean (lognormal)" + suffix, {}, {}});
      chart.bands.push_back({"\u00b11\u03c3 band" + suffix, {}, {}, {}});
    }
    const double x = Number(row[xi]), m = Number(row[mi]), l = Number(row[lo]), h = Number(row[hi]);
    // Without a usable median the row is dropped whole, band included.
    if (!std::isfinite(x) || !Kept(m, positiveOnly)) continue;
    chart.means[k].x.push_back(x);
    chart.means[k].y.push_back(m);
    // The band needs both edges. With positiveOnly, a p16 of 0 drops the band at this x but keeps
    // the median, so a band can have fewer points than its mean.
    if (Kept(l, positiveOnly) && Kept(h, positiveOnly)) {
      chart.bands[k].x.push_back(x);
      chart.bands[k].lo.push_back(l);
      chart.bands[k].hi.push_back(h);
    }
  }
}

// The median and band over the records, at the x values every record of the
// group has (same rule as the statistics file: all records, positive values).
void ComputeStats(ChartData& chart, const std::vector<std::string>& groupOfCurve,
                  const std::vector<std::string>& groups) {
  // groupOfCurve runs parallel to chart.curves. The pointers collected below stay valid because
  // only means and bands grow in this loop, not curves.
  for (const std::string& g : groups) {
    std::vector<const ChartCurve*> members;
    for (std::size_t c = 0; c < chart.curves.size(); ++c)
      if (groupOfCurve[c] == g) members.push_back(&chart.curves[c]);
    // One record has no spread to show, so its group gets neither median nor band.
    if (members.size() < 2) continue;
    const std::string suffix = g.empty() ? "" : ", " + g;
    ChartCurve mean{"suite mean (lognormal)" + suffix, {}, {}};
    ChartBand band{"\u00b11\u03c3 band" + suffix, {}, {}, {}};
    // The first member's x values are enough, since a value it lacks cannot be common to all. They
    // are compared exactly, which works because equal text parses to equal doubles.
    for (double x : members.front()->x) {
      std::vector<double> vs;
      for (const ChartCurve* m : members) {
        const auto it = std::find(m->x.begin(), m->x.end(), x);
        if (it != m->x.end()) vs.push_back(m->y[it - m->x.begin()]);
      }
      // If one of three records has no point at 2 s, that period is skipped; a median over the
      // other two would describe a different suite than its neighbours.
      if (vs.size() != members.size()) continue;
      const SuiteStats st = ComputeSuiteStats(vs);
      if (!std::isfinite(st.median)) continue;
      mean.x.push_back(x);
      mean.y.push_back(st.median);
      band.x.push_back(x);
      band.lo.push_back(st.p16);
      band.hi.push_back(st.p84);
    }
    // Both are added even when no x was common, so means and bands stay paired by index.
    chart.means.push_back(std::move(mean));
    chart.bands.push_back(std::move(band));
  }
}

}  // namespace

// With a repeated header name the first column wins.
int CsvTable::Column(const std::string& name) const {
  const auto it = std::find(header.begin(), header.end(), name);
  return it == header.end() ? -1 : static_cast<int>(it - header.begin());
}

CsvTable ReadCsvTable(const std::filesystem::path& path) {
  CsvTable t;
  t.path = path.string();
  std::ifstream in(path, std::ios::binary);
  if (!in) FileFault(t.path, 0, "cannot be opened");
  std::string line;
  std::vector<std::string> fields;
  int n = 0;
  while (std::getline(in, line)) {
    // Counts skipped lines too, so messages and CsvTable::lines give positions in the file itself.
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines starting with '#' are skipped only before the header; after it such a line is read as
    // data.
    if (t.header.empty() && (line.empty() || line[0] == '#')) continue;
    if (line.empty()) continue;
    if (!SplitCsvLine(line, fields)) FileFault(t.path, n, "a quote is not closed");
    if (t.header.empty()) {
      t.header = fields;
      continue;
    }
    // This check lets the other functions index a row by any header column without testing its
    // length.
    if (fields.size() != t.header.size())
      FileFault(t.path, n,
                std::to_string(fields.size()) + " fields where the header has " +
                    std::to_string(t.header.size()));
    t.rows.push_back(fields);
    t.lines.push_back(n);
  }
  // A read error ends the loop just as the end of the file does; only this test tells them apart,
  // and without it a partly read table would pass as complete.
  if (in.bad()) FileFault(t.path, n, "cannot be read");
  if (t.header.empty()) FileFault(t.path, 0, "no header row");
  return t;
}

std::vector<std::string> ChartQuantities(const CsvTable& t) {
  std::vector<std::string> q;
  if (IsStats(t)) {
    const int qi = t.Column("quantity");
    for (const auto& row : t.rows) Slot(q, row[qi]);
    return q;
  }
  // XColumn would throw when neither column exists; here xi simply becomes -1 and matches no
  // column. In a table with both, time_s is listed as a quantity.
  const int xi = t.Column("period_s") >= 0 ? t.Column("period_s") : t.Column("time_s");
  for (std::size_t i = 0; i < t.header.size(); ++i) {
    const std::string& c = t.header[i];
    if (static_cast<int>(i) == xi || IsRecordColumn(c) || IsGroupColumn(c) || IsBookkeeping(c))
      continue;
    q.push_back(c);
  }
  return q;
}

std::string ResolveQuantity(const CsvTable& t, const std::string& wanted) {
  const std::vector<std::string> q = ChartQuantities(t);
  if (q.empty()) FileFault(t.path, 0, "no quantity to draw");
  if (wanted.empty()) return q.front();
  // An exact name is looked for in the whole list before any prefix, so "mu" picks a column "mu"
  // even if one such as "mu_x" comes earlier.
  for (const std::string& c : q)
    if (c == wanted) return c;
  // The underscore keeps "s" from matching "sd_mm". Among several matches the first in file order
  // is taken.
  for (const std::string& c : q)
    if (c.rfind(wanted + "_", 0) == 0) return c;
  std::string list;
  for (const std::string& c : q) list += (list.empty() ? "" : ", ") + c;
  throw Error(Error::Kind::Input, "--quantity " + wanted + ": " + t.path + " holds " + list);
}

std::string ColumnCaption(const std::string& column) {
  static const std::map<std::string, std::string> known = {{"period_s", "Period (s)"},
                                                           {"time_s", "Time (s)"},
                                                           {"sd_mm", "SD (mm)"},
                                                           {"sv_mm_s", "SV (mm/s)"},
                                                           {"sa_g", "SA (g)"},
                                                           {"psv_mm_s", "PSV (mm/s)"},
                                                           {"psa_g", "PSA (g)"},
                                                           {"ductility", "Ductility demand (-)"},
                                                           {"eta", "\u03b7 strength factor (-)"},
                                                           {"fy_mn", "Fy (MN)"},
                                                           {"cy", "Cy = Fy / (m g) (-)"},
                                                           {"r", "R = Fe / Fy (-)"},
                                                           {"uy_mm", "Yield displacement (mm)"},
                                                           {"um_mm", "Peak displacement (mm)"},
                                                           {"mu", "Ductility \u03bc (-)"}};
  if (const auto it = known.find(column); it != known.end()) return it->second;
  // A name followed by a unit: the longest unit the name ends with.
  static const std::pair<const char*, const char*> units[] = {{"_mm_s2", "mm/s\u00b2"},
                                                              {"_m_s2", "m/s\u00b2"},
                                                              {"_mm_s", "mm/s"},
                                                              {"_m_s", "m/s"},
                                                              {"_mm", "mm"},
                                                              {"_m", "m"},
                                                              {"_s", "s"},
                                                              {"_g", "g"},
                                                              {"_mn", "MN"},
                                                              {"_kn", "kN"},
                                                              {"_kj", "kJ"},
                                                              {"_j", "J"},
                                                              {"_pct", "%"}};
  std::string name = column, unit = "-";
  for (const auto& [suffix, text] : units) {
    const std::string s = suffix;
    // The strict size test leaves at least one character for the name.
    if (column.size() > s.size() && column.compare(column.size() - s.size(), s.size(), s) == 0) {
      name = column.substr(0, column.size() - s.size());
      unit = text;
      break;
    }
  }
  std::replace(name.begin(), name.end(), '_', ' ');
  // Short names are taken as symbols and put in capitals, "pga_g" giving "PGA (g)"; longer ones
  // get one capital, "peak_drift_mm" giving "Peak drift (mm)".
  if (!name.empty() && name.size() <= 3)
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
  else if (!name.empty())
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name + " (" + unit + ")";
}

ChartData BuildChart(const CsvTable& t, const std::string& quantity, const CsvTable* stats,
                     bool positiveOnly) {
  ChartData chart;
  chart.xCaption = ColumnCaption(t.header[XColumn(t)]);
  chart.yCaption = ColumnCaption(quantity);
  // A statistics table has no records to draw, so the chart holds medians and bands only and the
  // stats argument is not used.
  if (IsStats(t)) {
    AddStats(chart, t, quantity, positiveOnly);
    return chart;
  }
  const int xi = XColumn(t), vi = t.Column(quantity), ci = t.Column("converged");
  if (vi < 0) FileFault(t.path, 0, "no column " + quantity);
  std::vector<std::string> keys, groupOfCurve, groups;
  for (const auto& row : t.rows) {
    const std::string g = GroupName(t, row);
    const std::string rec = RecordName(t, row);
    // A line break cannot occur inside a field, as the file is read line by line, so the joined
    // key cannot confuse one record and group with another.
    const std::size_t k = Slot(keys, rec + '\n' + g);
    // The curve is made before the row's values are tested, so a record without any usable row
    // keeps an empty curve. It still counts as a member of its group, which then has no common x
    // in ComputeStats.
    if (k == chart.curves.size()) {
      chart.curves.push_back({rec.empty() ? g : (g.empty() ? rec : rec + ", " + g), {}, {}});
      groupOfCurve.push_back(g);
      Slot(groups, g);
    }
    // An empty field parses to NaN, which is not 0, so such a row is kept.
    if (ci >= 0 && Number(row[ci]) == 0) continue;  // no strength was found
    const double x = Number(row[xi]), v = Number(row[vi]);
    if (!std::isfinite(x) || !Kept(v, positiveOnly)) continue;
    chart.curves[k].x.push_back(x);
    chart.curves[k].y.push_back(v);
  }
  // Given statistics replace the computed ones entirely; the two are not mixed per group.
  if (stats) {
    if (!IsStats(*stats)) FileFault(stats->path, 0, "no suite statistics (quantity, median)");
    AddStats(chart, *stats, quantity, positiveOnly);
  } else {
    ComputeStats(chart, groupOfCurve, groups);
  }
  return chart;
}

}  // namespace osc
