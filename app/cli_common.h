// The option language every command-line program shares: help, quiet and
// version, the wording of usage faults, and a "did you mean" for a near miss.
// A program's options are the names its usage text lists, so an option joins
// the language (and the hints) by its line in --help.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace osc::cli {

bool IsHelp(std::string_view arg);     // -h, --help
bool IsQuiet(std::string_view arg);    // -q, --quiet
bool IsVersion(std::string_view arg);  // --version

// Help and version win over everything else on the line, right or wrong:
// sets o.help when an argument asks for help, else o.version when one asks
// for the version; true when either is set.
template <class Options>
bool TakeHelpOrVersion(const std::vector<std::string>& args, Options& o) {
  for (const std::string& a : args)
    if (IsHelp(a)) return o.help = true;
  for (const std::string& a : args)
    if (IsVersion(a)) return o.version = true;
  return false;
}

// "oscilab-batch (OSCILAB) 1.0", the version from the build.
std::string VersionLine(std::string_view program);

// The option names a usage text lists: the words starting with '-' at the
// start of its indented lines ("  -q, --quiet   ..." gives -q and --quiet).
std::vector<std::string> OptionsOfUsage(std::string_view usage);

// Throws osc::Error (Kind::Input) with `message`.
[[noreturn]] void Bad(const std::string& message);

// "unknown option \"--dampng\" (did you mean --damping?)", or "(see --help)"
// when no listed option is near; a word without a leading '-' is "an
// unexpected argument".
[[noreturn]] void Unknown(const std::string& arg, std::string_view usage);

// The value after option `args[i]`, moving i on; "--out needs a value".
const std::string& ValueOf(const std::vector<std::string>& args, std::size_t& i);

// A number > 0 for option `opt`: "--scale: \"x\" is not a number".
double PositiveNumber(const std::string& opt, const std::string& text);

// A whole number of threads from 1 to 1024 for --threads.
unsigned ThreadCount(const std::string& text);

// The shard I/N of --shard, 1 <= I <= N: "--shard: \"0/4\" is not I/N ...".
std::pair<std::size_t, std::size_t> ShardOf(const std::string& text);

}  // namespace osc::cli
