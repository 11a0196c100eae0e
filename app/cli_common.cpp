/*
 * Supplies the pieces that command-line parsers are built from: tests for the common flags,
 * fetching an option's value, number checks, and the wording of faults. The checks hand back a
 * usable value or end in Bad, which throws, so callers need no error path of their own. Unknown
 * gets its suggestions by running OptionsOfUsage over the usage text it is given, so the help text
 * doubles as the list of known names.
 */
#include "app/cli_common.h"

#include <optional>

#include "app/version.h"
#include "model/error.h"
#include "model/near_name.h"
#include "model/number_text.h"
#include "model/shown_text.h"

namespace osc::cli {

bool IsHelp(std::string_view arg) { return arg == "-h" || arg == "--help"; }
bool IsQuiet(std::string_view arg) { return arg == "-q" || arg == "--quiet"; }
bool IsVersion(std::string_view arg) { return arg == "--version"; }

std::string VersionLine(std::string_view program) {
  return std::string(program) + " (OSCILAB) " + OSCILAB_VERSION;
}

std::vector<std::string> OptionsOfUsage(std::string_view usage) {
  std::vector<std::string> names;
  std::size_t pos = 0;
  while (pos < usage.size()) {
    std::size_t end = usage.find('\n', pos);
    if (end == std::string_view::npos) end = usage.size();
    const std::string_view line = usage.substr(pos, end - pos);
    // Steps over the line feed. For a last line without one this passes the end of the text, which
    // ends the loop.
    pos = end + 1;
    // An option line: two blanks, then "-x, --long ARG   text" or "--long ARG".
    if (line.size() < 3 || line.substr(0, 2) != "  " || line[2] != '-') continue;
    std::size_t at = 2;
    while (at < line.size() && line[at] == '-') {
      std::size_t stop = line.find_first_of(" ,", at);
      if (stop == std::string_view::npos) stop = line.size();
      names.emplace_back(line.substr(at, stop - at));
      // Goes on only when ", " is followed by more text. In "  -q, --quiet   no" the first name
      // spans 2 to 4, at becomes 6, and the second ends at 13, where a blank stops the search.
      if (stop + 2 < line.size() && line.substr(stop, 2) == ", ") {
        at = stop + 2;
      } else {
        break;
      }
    }
  }
  return names;
}

void Bad(const std::string& message) { throw Error(Error::Kind::Input, message); }

void Unknown(const std::string& arg, std::string_view usage) {
  const std::string shown = "\"" + ShownText(arg, 60) + "\"";
  // An empty or dashless word cannot be a mistyped option, so it gets no suggestion.
  if (arg.empty() || arg[0] != '-') Bad("unexpected argument " + shown + " (see --help)");
  // "--name=value" is looked up by its name.
  const std::string name = arg.substr(0, arg.find('='));
  // "--dampng=5" is looked up as "--dampng"; without a '=' the whole argument is used. Bad does
  // not return, so the last line is reached only when no name is near.
  if (const auto near = NearestName(name, OptionsOfUsage(usage)))
    Bad("unknown option " + shown + " (did you mean " + *near + "?)");
  Bad("unknown option " + shown + " (see --help)");
}

const std::string& ValueOf(const std::vector<std::string>& args, std::size_t& i) {
  // Tested before i moves, so the message can name the option. The next argument is taken whatever
  // it looks like: "--input --quiet" makes "--quiet" the file name.
  if (i + 1 >= args.size()) Bad(args[i] + " needs a value");
  return args[++i];
}

double PositiveNumber(const std::string& opt, const std::string& text) {
  const auto v = ParseNumber(text);
  if (!v) Bad(opt + ": \"" + ShownText(text, 60) + "\" is not a number");
  // Written as a negated test so that NaN is refused too. Infinity passes; a caller that needs a
  // finite value checks that itself, as --max-scale does.
  if (!(*v > 0)) Bad(opt + ": " + text + " must be greater than zero");
  return *v;
}

unsigned ThreadCount(const std::string& text) {
  const auto n = ParseNumber(text);
  // The range tests come before the conversion because converting a value such as 1e12 to unsigned
  // is undefined. 2.5 converts to 2, differs, and is refused.
  if (!n || *n < 1 || *n > 1024 || *n != static_cast<unsigned>(*n))
    Bad("--threads: \"" + ShownText(text, 60) + "\" is not a whole number from 1 to 1024");
  return static_cast<unsigned>(*n);
}

std::pair<std::size_t, std::size_t> ShardOf(const std::string& text) {
  const auto slash = text.find('/');
  const auto whole = [](const std::string& t) -> std::optional<std::size_t> {
    // Digits only, since stoul would also accept signs and leading blanks. Nine digits at most
    // keep the value below 2^32, so stoul cannot overflow.
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return static_cast<std::size_t>(std::stoul(t));
  };
  const auto i = slash == std::string::npos ? std::nullopt : whole(text.substr(0, slash));
  const auto n = slash == std::string::npos ? std::nullopt : whole(text.substr(slash + 1));
  // A missing slash leaves both parts empty and ends here. "4/4" passes, "5/4" does not, and
  // "1/2/3" fails because its second part, "2/3", holds a slash.
  if (!i || !n || *n < 1 || *i < 1 || *i > *n)
    Bad("--shard: \"" + text + "\" is not I/N with 1 <= I <= N");
  return {*i, *n};
}

}  // namespace osc::cli
