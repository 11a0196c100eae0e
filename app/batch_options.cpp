/*
 * Turns the arguments of oscilab-batch into one BatchOptions and holds the help text that goes
 * with them. The parser looks for help and version first, then walks the arguments once from left
 * to right; an option with a value fetches it through cli::ValueOf, which moves the loop index on.
 * Faults leave as exceptions through cli::Bad or cli::Unknown, so the caller never sees
 * half-filled options. The input file is not opened here: its name and the --set texts are kept
 * for main to apply in its own order.
 */
#include "app/batch_options.h"

#include <algorithm>
#include <cmath>

#include "app/cli_common.h"
#include "model/number_text.h"

namespace osc {

// This text is also data: cli::Unknown passes it to OptionsOfUsage, which takes option names from
// lines that start with two blanks and a dash. A new option needs such a line to be offered as a
// hint. Names that appear only in the deeper indented text, such as --linear or --spectra, are
// parsed but not suggested.
const char* const kBatchUsage =
    "Usage: oscilab-batch [options]\n"
    "\n"
    "Runs one OSCILAB analysis of the degrading single-degree-of-freedom oscillator,\n"
    "exactly as \"Perform Dynamic Analysis\" in the desktop program does, and writes\n"
    "the result files into the current directory:\n"
    "  dyndisp.dat, dynacc.dat, dynloops.dat   time history (of the last period of a sweep)\n"
    "  dynenergy.dat                           energies of a time history (not written by a "
    "sweep)\n"
    "  dispspec.dat, accspec.dat               response spectra (sweeps only)\n"
    "\n"
    "Record (one):\n"
    "  --record NAME        a catalogue record (default NRIDGE1-60); looked for as NAME.DAT\n"
    "                       in the current directory first, then with the program's records\n"
    "  --record-file PATH   a record file of your own: \"time,acceleration\" pairs in s and\n"
    "                       m/s^2, or a PEER NGA AT2 file\n"
    "  --scale F            the record's accelerations multiplied by F (default 1)\n"
    "  --mu-cap X           a NONLINEAR time history also counts as collapsed once its\n"
    "                       ductility demand exceeds X (> 1)\n"
    "\n"
    "Oscillator:\n"
    "  --oscillator KIND    nonlinear (the degrading oscillator, the default) or linear (the\n"
    "                       same equations with the loop-shape scale fixed); --nonlinear and\n"
    "                       --linear are short for it\n"
    "  --periods lo|hi      response spectra over 20 periods (0.1-2.0 s by 0.1) or 100\n"
    "                       (0.05-5.0 s by 0.05) instead of one time history; --spectra is\n"
    "                       the same option\n"
    "  --input FILE         the parameters from an input data file (indat.dat format);\n"
    "                       default: the main window's default values\n"
    "  --alpha X            In-Cycle (alpha), not kept in the input file (default 5e-3); the\n"
    "                       same as --set alpha=X\n"
    "  --set NAME=VALUE     set one parameter, after --input and --alpha (may be repeated);\n"
    "                       NAME: stiffness (MN/m), mass (kg), damping (%), peak-resistance\n"
    "                       (MN), disp-peak (m), disp-yield (m), resistance-sf, shape1,\n"
    "                       shape2, alpha, cyclic, global-stiffness, pinch1 ... pinch5,\n"
    "                       time-step (s). The damping of the run is the damping parameter.\n"
    "\n"
    "Run:\n"
    "  --threads N          threads of a spectrum sweep (default: one per hardware thread)\n"
    "  -q, --quiet          no parameter listing and no progress report\n"
    "  -h, --help           this text\n"
    "  --version            the program's version\n"
    "\n"
    "A warning on standard error tells when Stiffness x Displacement @ Yield exceeds\n"
    "Peak Resistance: the envelope's inputs then contradict each other (the run goes on).\n"
    "Exit status: 0 on success, 1 when the analysis fails (the message says why),\n"
    "2 for a wrong command line, 130 or 143 when stopped by SIGINT (Ctrl-C) or SIGTERM:\n"
    "the run then ends with \"cancelled\" and its files hold whole lines.\n"
    "One run at a time may use a folder; a second one there is refused.\n";

namespace {

using cli::Bad;

}  // namespace

// For most options a repeat simply overwrites the earlier value, so "--periods lo --periods hi"
// runs hi. The exceptions are --set, which accumulates, and the two record options, which may be
// given once between them.
BatchOptions ParseBatchOptions(const std::vector<std::string>& args) {
  BatchOptions o;
  // The rest of the line is then left unparsed, and the other fields keep their defaults. The
  // search looks at every argument, so --help counts even where a value is expected, as in
  // "--input --help".
  if (cli::TakeHelpOrVersion(args, o)) return o;
  bool haveRecord = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Captures i by reference: a call moves i onto the value, so a branch must call it once. The
    // name a still refers to the option afterwards.
    const auto value = [&]() -> const std::string& { return cli::ValueOf(args, i); };
    if (a == "--input") {
      o.inputFile = value();
    } else if (a == "--alpha") {
      const std::string text = value();
      // Only the number format is checked here; no range is applied to alpha.
      const auto alpha = ParseNumber(text);
      if (!alpha) Bad("--alpha: \"" + text + "\" is not a number");
      o.alpha = *alpha;
    } else if (a == "--set") {
      // The scratch set exists to test the setting and is then thrown away. The text itself is
      // stored, because main applies it after the input file and --alpha wherever it stood on the
      // line.
      ParamSet scratch;
      SetParamByName(scratch, value());  // a wrong name or value is a usage fault
      // The call above has moved i on, so args[i] is now NAME=VALUE and no longer "--set".
      o.sets.push_back(args[i]);
    } else if (a == "--oscillator") {
      const std::string& k = value();
      if (k == "linear") o.type = AnalysisType::Linear;
      else if (k == "nonlinear") o.type = AnalysisType::Nonlinear;
      else if (k == "elastic")
        Bad("--oscillator: oscilab-batch runs linear or nonlinear; elastic spectra come from "
            "oscilab-spectra");
      else Bad("--oscillator: \"" + k + "\" is not linear or nonlinear");
    } else if (a == "--linear") {
      o.type = AnalysisType::Linear;
    } else if (a == "--nonlinear") {
      o.type = AnalysisType::Nonlinear;
    } else if (a == "--periods" || a == "--spectra") {
      const std::string v = value();
      if (v == "lo") o.sweep = SpectrumSweep::LoRes;
      else if (v == "hi") o.sweep = SpectrumSweep::HiRes;
      else Bad(a + ": \"" + v + "\" is not lo or hi");
    } else if (a == "--record") {
      // The flag is shared by both record options, so a second one is refused even if it repeats
      // the first. It is separate from o.record because the default record does not count as
      // given.
      if (haveRecord) Bad("give either --record or --record-file, once");
      haveRecord = true;
      o.record.catalogueName = value();
      o.record.userSupplied = false;
    } else if (a == "--record-file") {
      if (haveRecord) Bad("give either --record or --record-file, once");
      haveRecord = true;
      o.record.userPath = value();
      // Marks the path as the user's choice, which also exempts it from the catalogue check after
      // the loop.
      o.record.userSupplied = true;
    } else if (a == "--scale") {
      o.record.scale = cli::PositiveNumber("--scale", value());
    } else if (a == "--mu-cap") {
      const double x = cli::PositiveNumber("--mu-cap", value());
      // PositiveNumber has already refused zero, negative values and NaN; this narrows the range
      // further. Exactly 1 is refused, 1.5 is kept.
      if (!(x > 1.0)) Bad("--mu-cap: " + FormatNumber(x) + " must be greater than 1");
      o.muCap = x;
    } else if (a == "--threads") {
      // ThreadCount returns at least 1, so the default 0 keeps its meaning of one thread per
      // hardware thread.
      o.threads = cli::ThreadCount(value());
    } else if (cli::IsQuiet(a)) {
      o.quiet = true;
    } else {
      cli::Unknown(a, kBatchUsage);
    }
  }
  // Done after the loop, so the default name is checked as well as a given one. The comparison is
  // between a std::string and C strings, hence by text, and it is exact, letter case included.
  if (!o.record.userSupplied) {
    const auto& names = kCatalogue;
    if (std::find_if(names.begin(), names.end(),
                     [&](const char* n) { return o.record.catalogueName == n; }) == names.end()) {
      Bad("--record: \"" + o.record.catalogueName +
          "\" is not a catalogue record (use --record-file for a file of your own)");
    }
  }
  return o;
}

}  // namespace osc
