#include "model/number_text.h"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace osc {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<double> ParseNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  // from_chars would also take "inf" and "nan"; only digits may start a number.
  const char lead = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
  if (!(lead == '.' || (lead >= '0' && lead <= '9'))) return std::nullopt;

  double value = 0.0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size()) {
    // from_chars reports result_out_of_range for underflow too; a value that
    // underflows reads as zero, one that overflows is not a number here.
    // strtod would read the text in the user's locale, where "1.5e-400" may
    // stop at the period; strtod_l in the C locale tells the two cases apart.
    if (ec == std::errc::result_out_of_range && end == text.data() + text.size()) {
      static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
      if (!cLocale) return std::nullopt;
      std::string copy(text);
      const double v = strtod_l(copy.c_str(), nullptr, cLocale);
      if (std::isfinite(v)) return v;
    }
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatNumber(double value) {
  char buf[64];
  const double mag = std::fabs(value);
  const bool plain = value == 0.0 || (mag >= 1e-5 && mag < 1e15);
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, value,
                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string out(buf, ec == std::errc() ? end : buf);
  if (out == "-0") out = "0";
  if (!plain) {
    // to_chars writes "1e-12" and "2.5e+20"; the files use a capital E and no
    // leading zeros in the exponent.
    const auto e = out.find('e');
    if (e != std::string::npos) {
      std::string mant = out.substr(0, e);
      std::string sign = out.substr(e + 1, 1);
      std::string digits = out.substr(e + 2);
      while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1);
      out = mant + "E" + sign + digits;
    }
  }
  return out;
}

}  // namespace osc
