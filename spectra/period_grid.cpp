/*
 * Turns option text into lists of numbers. ParsePeriodGrid accepts a preset word, a colon range or
 * a comma list; ParseNumberList takes only the comma form. Both trim the text, cut it with Split
 * and report bad input through Fail, which quotes the text as given. Ranges come out strictly
 * rising, while comma lists keep the order typed.
 */
#include "spectra/period_grid.h"

#include <charconv>
#include <cmath>
#include <string>
#include <unordered_set>

#include "model/error.h"
#include "model/number_text.h"
#include "model/own_exp.h"

namespace osc {

namespace {

// The parts are views into the caller's text, which must outlive them. There is always at least
// one part, and empty ones are kept: "1,,2" gives three, so callers can report the gap by
// position.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = s.find(sep);
    parts.push_back(TrimBlanks(s.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// Being noreturn, it lets callers use a value straight after the check that guards it.
[[noreturn]] void Fail(std::string_view what, std::string_view text, const std::string& why) {
  throw Error(Error::Kind::Input, std::string(what) + " \"" + std::string(text) + "\": " + why);
}

// A period: a finite number > 0.
double ReadPeriod(std::string_view item, std::string_view name, std::string_view text) {
  const auto value = ParseNumber(item);
  if (!value)
    Fail("--periods", text, std::string(name) + " \"" + std::string(item) + "\" is not a number");
  // Written as a negation so that NaN fails too.
  if (!(*value > 0)) Fail("--periods", text, std::string(name) + " must be greater than 0");
  return *value;
}

std::vector<double> RangeGrid(const std::vector<std::string_view>& parts, std::string_view text) {
  if (parts.size() != 3 && parts.size() != 4)
    Fail("--periods", text, "expected TMIN:TMAX:N or TMIN:TMAX:N:log");
  const bool geometric = parts.size() == 4;
  if (geometric && parts[3] != "log")
    Fail("--periods", text,
         "the fourth field must be \"log\", not \"" + std::string(parts[3]) + "\"");
  const double lo = ReadPeriod(parts[0], "TMIN", text);
  const double hi = ReadPeriod(parts[1], "TMAX", text);
  if (!(lo < hi)) Fail("--periods", text, "TMIN must be less than TMAX");

  long n = 0;
  const auto nText = parts[2];
  // from_chars stops at the first character it cannot use, so the end must also be compared: "20x"
  // would otherwise pass as 20. A number too large for long is reported through ec.
  const auto [end, ec] = std::from_chars(nText.data(), nText.data() + nText.size(), n);
  if (nText.empty() || ec != std::errc() || end != nText.data() + nText.size())
    Fail("--periods", text, "N \"" + std::string(nText) + "\" is not a whole number");
  // Checked before allocating; the lower bound also keeps the divisor n - 1 from being zero.
  if (n < 2 || n > static_cast<long>(kMaxGridPeriods))
    Fail("--periods", text, "N must be from 2 to " + std::to_string(kMaxGridPeriods));

  std::vector<double> periods(static_cast<std::size_t>(n));
  const double last = static_cast<double>(n - 1);
  if (geometric) {
    const double logRatio = std::log(hi / lo);
    // Equal ratios: 0.1:10:3:log gives 0.1, 1 and 10.
    for (long k = 0; k < n; ++k) periods[k] = lo * OwnExp(k * logRatio / last);
  } else {
    // Equal differences: 0.5:2:4 gives 0.5, 1, 1.5 and 2.
    for (long k = 0; k < n; ++k) periods[k] = lo + k * (hi - lo) / last;
  }
  periods.back() = hi;  // the end the user typed, not a rounded sum
  // Rounding can merge neighbours when a narrow range is cut finely. The check runs after the end
  // is pinned, so it covers the last gap as well.
  for (long k = 1; k < n; ++k)
    if (!(periods[k - 1] < periods[k]))
      Fail("--periods", text, "the periods are too close together to tell apart");
  return periods;
}

}  // namespace

std::vector<double> ParsePeriodGrid(std::string_view rawText) {
  const std::string_view text = TrimBlanks(rawText);
  if (text == "lo" || text == "hi") {
    const bool hiRes = text == "hi";
    std::vector<double> periods;
    // "lo" is 0.1 to 2 s by 0.1, "hi" 0.05 to 5 s by 0.05. Dividing whole numbers gives the same
    // doubles as typing the decimals, where a running sum would drift.
    for (int j = 1; j <= (hiRes ? 100 : 20); ++j) periods.push_back(hiRes ? j / 20.0 : j / 10.0);
    return periods;
  }
  if (text.empty()) Fail("--periods", rawText, "no periods given");
  // One colon anywhere selects the range form, so a mix such as "0.1:1,2" fails there.
  if (text.find(':') != std::string_view::npos) return RangeGrid(Split(text, ':'), rawText);

  const auto items = Split(text, ',');
  if (items.size() > kMaxGridPeriods)
    Fail("--periods", rawText, "more than " + std::to_string(kMaxGridPeriods) + " periods");
  std::vector<double> periods;
  std::unordered_set<double> seen;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string name = "period " + std::to_string(i + 1);
    if (items[i].empty()) Fail("--periods", rawText, name + " is empty");
    const double t = ReadPeriod(items[i], name, rawText);
    // Parsed values are compared, not spellings, so 0.5 and 0.50 count as the same period.
    if (!seen.insert(t).second)
      Fail("--periods", rawText, name + " (" + FormatNumber(t) + ") is listed twice");
    periods.push_back(t);
  }
  return periods;
}

// Unlike the period list, this adds no test on sign or repeats; `what` names the option in
// messages.
std::vector<double> ParseNumberList(std::string_view rawText, std::string_view what) {
  const std::string_view text = TrimBlanks(rawText);
  if (text.empty()) Fail(what, rawText, "no numbers given");
  const auto items = Split(text, ',');
  if (items.size() > kMaxGridPeriods)
    Fail(what, rawText, "more than " + std::to_string(kMaxGridPeriods) + " numbers");
  std::vector<double> values;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string name = "item " + std::to_string(i + 1);
    if (items[i].empty()) Fail(what, rawText, name + " is empty");
    const auto value = ParseNumber(items[i]);
    if (!value) Fail(what, rawText, name + " \"" + std::string(items[i]) + "\" is not a number");
    values.push_back(*value);
  }
  return values;
}

}  // namespace osc
