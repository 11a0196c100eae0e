/*
 * Sorts the desktop program's arguments into three kinds: its own help and version options,
 * options meant for Qt, and a single record file. Help and version are looked for first and end
 * the parse. Otherwise one pass over the arguments skips what Qt takes, along with any separate
 * value, keeps the first other word as the record and rejects the rest through the shared
 * command-line helpers. Qt's options are only stepped over here, so the caller must still hand the
 * full argument list to Qt.
 */
#include "app/window_options.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/cli_common.h"

namespace osc {

const char* const kWindowUsage =
    "Usage: oscilab [options] [RECORD]\n"
    "\n"
    "The desktop program: the response of a degrading, pinching hysteretic\n"
    "oscillator to a ground motion record, its time histories, energies,\n"
    "animation and response spectra, and the spectra workbench for suites.\n"
    "\n"
    "RECORD, a record file (.AT2, .DAT or a two-column text file), is opened as\n"
    "the user-supplied record, as File > Choose Record File does.\n"
    "\n"
    "Options:\n"
    "  -h, --help        this text\n"
    "  --version         the program's version\n"
    "\n"
    "Qt's options (-style NAME, -platform NAME, -reverse, ...) are passed to Qt.\n"
    "The window needs a display (DISPLAY or WAYLAND_DISPLAY); without one it\n"
    "exits with status 1 and says so. For analyses without a window use\n"
    "oscilab-batch and oscilab-spectra.\n"
    "\n"
    "Exit status: 0 on success, 1 when there is no display or RECORD cannot be\n"
    "read, 2 for a wrong command line.\n";

namespace {

// Qt's options that take a value, and those that stand alone.
constexpr std::array<std::string_view, 11> kQtValueOptions = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin",     "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-style",         "-stylesheet", "-session",
    "-display"};
constexpr std::array<std::string_view, 3> kQtFlags = {"-reverse", "-widgetcount", "-nograb"};

bool Among(std::string_view a, const auto& names) {
  return std::find(names.begin(), names.end(), a) != names.end();
}

}  // namespace

WindowOptions ParseWindowOptions(const std::vector<std::string>& args) {
  WindowOptions o;
  if (cli::TakeHelpOrVersion(args, o)) return o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "-style=fusion" is Qt's too.
    const std::string_view name = std::string_view(a).substr(0, a.find('='));
    if (Among(name, kQtValueOptions)) {
      // "-style fusion" has no '=', so name is the whole argument and the next one is taken as its
      // value. For "-style=fusion" name has 6 of 13 characters and nothing more is taken.
      if (name.size() == a.size()) cli::ValueOf(args, i);  // the value is Qt's too
      continue;
    }
    // The whole argument is compared here, so "-reverse=1" falls through to the unknown options.
    if (Among(a, kQtFlags)) continue;
    if (!a.empty() && a[0] == '-') {
      cli::Unknown(a, kWindowUsage);
    } else if (o.record.empty()) {
      // An empty o.record means that no record was given, so an empty name cannot be stored as
      // one.
      if (a.empty()) cli::Bad("the record file name is empty");
      o.record = a;
    } else {
      cli::Bad("one record at a time (\"" + o.record + "\" and \"" + a + "\")");
    }
  }
  return o;
}

}  // namespace osc
