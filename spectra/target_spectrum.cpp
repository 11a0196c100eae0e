/*
 * Turns the text of a --target option into a TargetSpectrum and evaluates its spectral
 * acceleration at a period. ParseTargetSpec splits off the kind, and then either reads named
 * parameters through Items and Positive or loads a table through ParseTargetFileText. PsaG relies
 * on that parsing: its divisions and logarithms need the positive parameters and strictly
 * increasing periods enforced there. Faults in the option's text are thrown as Input errors,
 * faults in a table's lines as File errors with the line number.
 */
#include "spectra/target_spectrum.h"

#include <cmath>
#include <map>
#include <optional>

#include "data/safe_file.h"
#include "model/error.h"
#include "model/number_text.h"
#include "model/own_exp.h"

namespace osc {

namespace {

// Callers count on this not returning: Positive, for one, dereferences its iterator and its parsed
// number right after checks that end here.
[[noreturn]] void Bad(const std::string& why) {
  throw Error(Error::Kind::Input, "--target: " + why);
}

// "name=value" items after the kind's colon, each name once and known.
std::map<std::string, std::string> Items(std::string_view body, std::string_view kind,
                                         std::initializer_list<std::string_view> known) {
  std::map<std::string, std::string> items;
  while (!body.empty()) {
    const auto comma = body.find(',');
    const std::string_view item = TrimBlanks(body.substr(0, comma));
    // Each pass removes one item and its comma, so the loop ends. One trailing comma is accepted,
    // since nothing is left after it, but an empty item between two commas fails as not
    // NAME=VALUE.
    body.remove_prefix(comma == std::string_view::npos ? body.size() : comma + 1);
    const auto eq = item.find('=');
    if (eq == std::string_view::npos)
      Bad(std::string(kind) + ": \"" + std::string(item) + "\" is not NAME=VALUE");
    const std::string name(TrimBlanks(item.substr(0, eq)));
    bool isKnown = false;
    for (std::string_view k : known) isKnown = isKnown || k == name;
    if (!isKnown) Bad(std::string(kind) + ": unknown parameter \"" + name + "\"");
    if (items.count(name)) Bad(std::string(kind) + ": " + name + " is given twice");
    items[name] = std::string(TrimBlanks(item.substr(eq + 1)));
  }
  return items;
}

// The number of parameter `name`, which must be finite and > 0.
double Positive(const std::map<std::string, std::string>& items, std::string_view kind,
                const std::string& name, std::optional<double> fallback = std::nullopt) {
  // The fallback applies only to an absent name. A value that is given but malformed, zero or
  // negative still throws.
  const auto it = items.find(name);
  if (it == items.end()) {
    if (fallback) return *fallback;
    Bad(std::string(kind) + ": the parameter " + name + " is missing");
  }
  const auto v = ParseNumber(it->second);
  if (!v || !std::isfinite(*v))
    Bad(std::string(kind) + ": " + name + "=\"" + it->second + "\" is not a number");
  if (!(*v > 0)) Bad(std::string(kind) + ": " + name + "=" + it->second + " must be above 0");
  return *v;
}

}  // namespace

EcCorners EcCornersFor(int type, char ground) {
  // The recommended values of the two spectrum types (S, TB, TC, TD in s).
  static constexpr EcCorners kType1[5] = {{1.0, 0.15, 0.4, 2.0},
                                          {1.2, 0.15, 0.5, 2.0},
                                          {1.15, 0.20, 0.6, 2.0},
                                          {1.35, 0.20, 0.8, 2.0},
                                          {1.4, 0.15, 0.5, 2.0}};
  static constexpr EcCorners kType2[5] = {{1.0, 0.05, 0.25, 1.2},
                                          {1.35, 0.05, 0.25, 1.2},
                                          {1.5, 0.10, 0.25, 1.2},
                                          {1.8, 0.10, 0.30, 1.2},
                                          {1.6, 0.05, 0.25, 1.2}};
  if (type != 1 && type != 2) Bad("ec8: type must be 1 or 2");
  if (ground < 'A' || ground > 'E') Bad("ec8: the ground type must be one of A, B, C, D, E");
  // The checks above keep the row index within 0 to 4: ground C is row 2, so type 1 gives S =
  // 1.15, TB = 0.20, TC = 0.6 and TD = 2.0.
  return (type == 1 ? kType1 : kType2)[ground - 'A'];
}

void ParseTargetFileText(std::string_view contents, const std::string& name,
                         std::vector<double>& periodsS, std::vector<double>& psaG) {
  const auto fail = [&](int line, const std::string& why) {
    throw Error(Error::Kind::File, name + " line " + std::to_string(line) + ": " + why);
  };
  // These leading bytes would otherwise stick to the first line, and neither a # comment nor the
  // header would be recognised there.
  if (contents.starts_with("\xEF\xBB\xBF")) contents.remove_prefix(3);
  periodsS.clear();
  psaG.clear();
  bool header = false;
  int lineNo = 0;
  while (!contents.empty()) {
    ++lineNo;
    const auto end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = TrimBlanks(line);
    // Skipped lines have already been counted, so messages give the line number as seen in an
    // editor. Comments and blank lines may stand before the header as well as among the points.
    if (line.empty() || line.starts_with('#')) continue;
    const auto comma = line.find(',');
    const std::string_view a = TrimBlanks(line.substr(0, comma));
    const std::string_view b =
        comma == std::string_view::npos ? std::string_view{} : TrimBlanks(line.substr(comma + 1));
    if (!header) {
      if (a != "period_s" || b != "psa_g")
        fail(lineNo, "expected the header \"period_s,psa_g\", found \"" + std::string(line) + "\"");
      header = true;
      continue;
    }
    const auto t = ParseNumber(a), y = ParseNumber(b);
    if (comma == std::string_view::npos || !t || !y)
      fail(lineNo, "expected two numbers \"period_s,psa_g\", found \"" + std::string(line) + "\"");
    if (!(*t > 0) || !(*y > 0) || !std::isfinite(*t) || !std::isfinite(*y))
      fail(lineNo, "the period and the PSA must be finite and above 0 (log-log interpolation)");
    // Equal periods are refused too: PsaG divides by ln(t1 / t0), which would be 0.
    if (!periodsS.empty() && !(*t > periodsS.back()))
      fail(lineNo, "the periods must increase from line to line");
    periodsS.push_back(*t);
    psaG.push_back(*y);
  }
  if (!header) fail(lineNo == 0 ? 1 : lineNo, "the file is empty: expected \"period_s,psa_g\"");
  if (periodsS.size() < 2) fail(lineNo, "a target file needs at least two points");
}

TargetSpectrum ParseTargetSpec(std::string_view spec) {
  TargetSpectrum t;
  t.text = std::string(spec);
  // Only the first colon separates the kind, so a file path may contain further colons.
  const auto colon = spec.find(':');
  const std::string_view kind = colon == std::string_view::npos ? spec : spec.substr(0, colon);
  const std::string_view body =
      colon == std::string_view::npos ? std::string_view{} : spec.substr(colon + 1);
  if (kind == "asce7-16") {
    t.kind = TargetKind::Asce7_16;
    const auto items = Items(body, kind, {"sds", "sd1", "tl"});
    t.sds = Positive(items, kind, "sds");
    t.sd1 = Positive(items, kind, "sd1");
    t.tlS = Positive(items, kind, "tl");
  } else if (kind == "ec8") {
    t.kind = TargetKind::Ec8;
    const auto items = Items(body, kind, {"type", "ground", "ag", "damping", "importance"});
    const auto type = items.find("type");
    if (type == items.end()) Bad("ec8: the parameter type is missing");
    if (type->second != "1" && type->second != "2")
      Bad("ec8: type=\"" + type->second + "\" is not 1 or 2");
    t.ecType = type->second == "1" ? 1 : 2;
    const auto ground = items.find("ground");
    if (ground == items.end()) Bad("ec8: the parameter ground is missing");
    if (ground->second.size() != 1 || ground->second[0] < 'A' || ground->second[0] > 'E')
      Bad("ec8: ground=\"" + ground->second + "\" is not a ground type A, B, C, D or E");
    t.ground = ground->second[0];
    t.agG = Positive(items, kind, "ag");
    t.importance = Positive(items, kind, "importance", 1.0);
    // Positive is not used because a damping of 0 is allowed. Without the item, dampingPct keeps
    // the value it was initialised with. The negated comparisons also turn away a NaN.
    if (items.count("damping")) {
      const auto d = ParseNumber(items.at("damping"));
      if (!d || !(*d >= 0) || !(*d < 100))
        Bad("ec8: damping=\"" + items.at("damping") + "\" is not a damping from 0 to below 100 %");
      t.dampingPct = *d;
    }
    // Looked up once here and stored, so it has to follow the type and the ground; PsaG reads only
    // the stored corners.
    t.corners = EcCornersFor(t.ecType, t.ground);
  } else if (kind == "file") {
    t.kind = TargetKind::File;
    t.path = std::string(body);
    if (t.path.empty()) Bad("file: the path is empty");
    ParseTargetFileText(ReadWholeFile(t.path), t.path, t.periodsS, t.psaG);
  } else {
    Bad("\"" + std::string(spec) +
        "\" is not asce7-16:sds=,sd1=,tl=, ec8:type=,ground=,ag= or file:PATH");
  }
  return t;
}

double TargetSpectrum::PsaG(double T) const {
  switch (kind) {
    case TargetKind::Asce7_16: {
      // The branches meet at their corners. With sds = 1, sd1 = 0.5 and tl = 8, ts is 0.5 and t0
      // is 0.1: T = 0.05 gives 0.7, T = 1 gives 0.5, and T = 10 gives 0.5 * 8 / 100 = 0.04.
      const double t0 = 0.2 * sd1 / sds, ts = sd1 / sds;
      if (T < t0) return sds * (0.4 + 0.6 * T / t0);
      if (T <= ts) return sds;
      if (T <= tlS) return sd1 / T;
      return sd1 * tlS / (T * T);
    }
    case TargetKind::Ec8: {
      // Damping of 5 % gives eta = 1; the floor of 0.55 takes over from about 28 %. For type 1,
      // ground C, ag = 0.2, importance 1 and 5 % damping, a is 0.23, the plateau 0.575, and T =
      // 1.2 gives 0.575 * 0.6 / 1.2 = 0.2875.
      const double eta = std::max(std::sqrt(10.0 / (5.0 + dampingPct)), 0.55);
      const double a = importance * agG * corners.s;
      if (T <= corners.tbS) return a * (1.0 + T / corners.tbS * (2.5 * eta - 1.0));
      if (T <= corners.tcS) return a * 2.5 * eta;
      if (T <= corners.tdS) return a * 2.5 * eta * corners.tcS / T;
      return a * 2.5 * eta * corners.tcS * corners.tdS / (T * T);
    }
    case TargetKind::File: break;
  }
  const double tol = 1e-12;  // a grid period written with fewer digits still counts
  // Reached only for a file target, since the other kinds have returned. The negated comparisons
  // make a NaN period throw as well.
  if (!(T >= periodsS.front() * (1 - tol)) || !(T <= periodsS.back() * (1 + tol)))
    throw Error(Error::Kind::Input, "--target " + text + ": the period " + FormatNumber(T) +
                                        " s lies outside the file's periods " +
                                        FormatNumber(periodsS.front()) + " to " +
                                        FormatNumber(periodsS.back()) + " s");
  // Finds the first segment whose upper end is not below T, stopping at the last one. The parser's
  // minimum of two points makes index 1 valid.
  std::size_t i = 1;
  while (i + 1 < periodsS.size() && T > periodsS[i]) ++i;
  const double t0 = periodsS[i - 1], t1 = periodsS[i];
  // A period at a tabulated point returns the file's own value without rounding, and one just
  // outside, admitted by the tolerance, takes the end value instead of being extrapolated.
  if (T <= t0) return psaG[i - 1];
  if (T >= t1) return psaG[i];
  // ln y = ln y0 + (ln T - ln T0) / (ln T1 - ln T0) (ln y1 - ln y0).
  const double w = std::log(T / t0) / std::log(t1 / t0);
  // Between (0.5 s, 1.0 g) and (2 s, 0.25 g), T = 1 gives w = ln 2 / ln 4 = 0.5 and a result of
  // 1.0 * exp(0.5 ln 0.25) = 0.5 g.
  return psaG[i - 1] * OwnExp(w * std::log(psaG[i] / psaG[i - 1]));
}

}  // namespace osc
