/*
 * Turns the argument list into a RecordOptions and, in the other direction, a RecordOptions into a
 * command line for the output files' comments. ParseRecordOptions reads the subcommand, then walks
 * the options from left to right, checking each value as it comes; rules that involve several
 * options wait until the loop is over, so that their order does not matter. Faults are reported
 * through Bad, and the code after each call counts on it not returning.
 */
#include "app/record_options.h"

#include <cmath>

#include "app/cli_common.h"
#include "app/spectra_options.h"  // StudyPath
#include "model/error.h"
#include "model/number_text.h"
#include "study/csv_writer.h"
#include "study/study_csv.h"  // ShellWord
#include "study/suite_file.h"

namespace osc {

namespace {

using cli::Bad;

// Printed for --help and also handed to cli::Unknown for an option that is not recognised.
const char* const kUsage =
    "Usage: oscilab-record measures  [records] [--threshold G] [processing] [--out FILE]\n"
    "       oscilab-record process   --record-file PATH | --record NAME [processing]\n"
    "                                --out FILE [--format pairs|at2]\n"
    "       oscilab-record fourier   [records] [--smooth konno-ohmachi:B]\n"
    "                                [--pad-to-power-of-two] [processing] [--out FILE]\n"
    "       oscilab-record histories [records] [processing] [--out FILE]\n"
    "\n"
    "Looks at ground records before an analysis: intensity measures (measures.csv),\n"
    "a processed record (pairs or AT2), the Fourier amplitude spectrum (fas.csv),\n"
    "the acceleration, velocity and displacement histories (histories.csv).\n"
    "\n"
    "Records (any number, in order; one for process):\n"
    "  PATH                 a record file, the same as --record-file PATH\n"
    "  --record NAME        a catalogue record, looked for as NAME.DAT in the current\n"
    "                       directory first, then with the program's records\n"
    "  --record-file PATH   a record file: \"time,acceleration\" pairs (s, m/s^2) or a\n"
    "                       PEER NGA AT2 file\n"
    "  --scale F            scale factor of the record option just before (default 1)\n"
    "  --suite FILE.csv     records from a CSV file with the columns path,scale\n"
    "\n"
    "Processing, applied in this order (resample to a finer step, cut, baseline,\n"
    "filter, resample to a coarser step):\n"
    "  --resample DT        a new step in s by linear interpolation; a step coarser\n"
    "                       than the record's needs a low-pass below 1 / (2 DT)\n"
    "  --cut T1:T2          keep the record from T1 to T2 s (then starting at 0)\n"
    "  --cut-arias P1:P2    keep it between P1 and P2 % of its Arias intensity\n"
    "  --baseline N         remove the least-squares polynomial of order N (0-3)\n"
    "                       fitted to the acceleration; velocity:N (1-3) fits it to\n"
    "                       the velocity and removes its derivative\n"
    "  --highpass F         Butterworth high-pass, corner F Hz\n"
    "  --lowpass F          Butterworth low-pass, corner F Hz\n"
    "  --bandpass F1,F2     high-pass F1 and low-pass F2 in one cascade\n"
    "  --order N            poles of each pass, 1 to 8 (default 4)\n"
    "  --causal             run the filter forward only (default: forward, then\n"
    "                       backward, zero phase)\n"
    "  --trim-pads          drop the zero pads of 0.75 N / F s the filter adds at\n"
    "                       both ends (default: keep them)\n"
    "\n"
    "Measures and spectra:\n"
    "  --threshold G        bracketed and uniform durations: |a| >= G g (default 0.05)\n"
    "  --smooth konno-ohmachi:B  also the Konno-Ohmachi smoothed spectrum, bandwidth B\n"
    "                       (konno-ohmachi alone: B = 40)\n"
    "  --pad-to-power-of-two  zeros after the record up to a power of two of points\n"
    "\n"
    "Output:\n"
    "  --out FILE           the file written (measures.csv, fas.csv, histories.csv;\n"
    "                       process: needed)\n"
    "  --format pairs|at2   process: \"time,acceleration\" pairs in m/s^2 after \"# \"\n"
    "                       lines (the default) or a PEER NGA AT2 file in g\n"
    "  -q, --quiet          nothing on standard output\n"
    "  -h, --help           this text\n"
    "  --version            the program's version\n"
    "\n"
    "Exit status: 0 on success, 1 for a data fault (a record or suite file, an\n"
    "all-zero record), 2 for a wrong command line or processing the record does not\n"
    "allow (a corner at or above its Nyquist frequency, a cut outside it).\n";

// Infinities and NaN are refused here, so callers need only check the range.
double Number(const std::string& opt, const std::string& text) {
  const auto v = ParseNumber(text);
  if (!v || !std::isfinite(*v)) Bad(opt + ": \"" + text + "\" is not a number");
  return *v;
}

// Splits at the first separator: "5:20" gives 5 and 20. The braces evaluate from left to right, so
// when both halves are wrong the first is the one reported.
std::pair<double, double> Pair(const std::string& opt, const std::string& text, char sep) {
  const auto at = text.find(sep);
  if (at == std::string::npos)
    Bad(opt + ": \"" + text + "\" is not two numbers separated by '" + sep + "'");
  return {Number(opt, text.substr(0, at)), Number(opt, text.substr(at + 1))};
}

// Only the lower bound can be checked here; the upper one, the Nyquist frequency, depends on the
// record's step, which is not known while parsing.
double Corner(const std::string& opt, const std::string& text) {
  const double f = Number(opt, text);
  if (!(f > 0)) Bad(opt + ": the corner " + text + " Hz must be above 0");
  return f;
}

// The kind doubles as the mark that a filter was given, so a repeated --highpass is refused just
// like --highpass with --lowpass. Both corners together have to come through --bandpass.
void SetFilter(FilterSpec& f, FilterKind kind, const std::string& opt) {
  if (f.kind != FilterKind::None)
    Bad(opt + ": give one of --highpass, --lowpass and --bandpass (a band-pass is both)");
  f.kind = kind;
}

}  // namespace

std::string RecordUsage() { return kUsage; }

const char* RecordCommandName(RecordCommand c) {
  switch (c) {
    case RecordCommand::Measures: return "measures";
    case RecordCommand::Process: return "process";
    case RecordCommand::Fourier: return "fourier";
    case RecordCommand::Histories: return "histories";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

// The first argument must be the subcommand, since options such as --threshold are checked against
// it while the rest is read. Suite files are opened during parsing, so their faults surface here
// too.
RecordOptions ParseRecordOptions(const std::vector<std::string>& args) {
  RecordOptions o;
  // Comes before every check, so the options returned for help or version may have no records and
  // no output file; the caller must test those two flags first.
  if (cli::TakeHelpOrVersion(args, o)) return o;
  if (args.empty()) Bad("give a subcommand: measures, process, fourier or histories");
  const std::string& cmd = args[0];
  if (cmd == "measures") {
    o.command = RecordCommand::Measures;
  } else if (cmd == "process") {
    o.command = RecordCommand::Process;
  } else if (cmd == "fourier") {
    o.command = RecordCommand::Fourier;
  } else if (cmd == "histories") {
    o.command = RecordCommand::Histories;
  } else {
    Bad("\"" + cmd + "\" is not a subcommand (measures, process, fourier or histories)");
  }
  Processing& p = o.processing;
  FilterSpec& f = p.filter;
  // True only while the argument just handled added a single record, the one --scale would apply
  // to.
  bool scaleAllowed = false;
  // The last filter detail given (--order, --causal or --trim-pads), kept for the check after the
  // loop.
  std::string onlyWithFilter;
  const auto only = [&](const std::string& opt, RecordCommand c) {
    if (o.command != c)
      Bad(opt + ": an option of oscilab-record " + RecordCommandName(c) + ", not of " + cmd);
  };
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the option's value so that the loop does not read it as an argument of its
    // own. The reference `a` still names the option afterwards, while args[i] is now the value.
    const auto value = [&]() -> const std::string& { return cli::ValueOf(args, i); };
    // The flag is saved and cleared for each argument, so --scale counts only directly after its
    // record: "--record A --scale 2" is accepted, "--record A --quiet --scale 2" and a second
    // --scale in a row are not.
    const bool wasRecord = scaleAllowed;
    scaleAllowed = false;
    if (a == "--record") {
      o.records.push_back({value(), true, 1.0, {}});
      // An empty argument is not taken as a path; the test also guards the look at a[0].
      scaleAllowed = true;
    } else if (a == "--record-file" || (!a.empty() && a[0] != '-')) {
      const std::string& path = a == "--record-file" ? value() : a;
      if (path.empty()) Bad("--record-file: the path is empty");
      o.records.push_back({StudyPath(path), false, 1.0, {}});
      scaleAllowed = true;
    } else if (a == "--scale") {
      const std::string& text = value();
      // The value is read before this check so that the message can quote it. The check also
      // ensures that records is not empty when back() is used below.
      if (!wasRecord) Bad("--scale " + text + ": give it right after --record or --record-file");
      o.records.back().scale = cli::PositiveNumber("--scale", text);
    } else if (a == "--suite") {
      // The entries join the list at this point, in order with the other records. Each brings its
      // own scale, so --scale is not allowed after --suite. The file and line go into the origin,
      // which LoadRecords puts in front of processing errors.
      const std::string& suite = value();
      o.suiteFiles.push_back(suite);
      for (const SuiteEntry& e : ReadSuiteFile(suite))
        o.records.push_back(
            {StudyPath(e.path), false, e.scale, suite + " line " + std::to_string(e.line)});
    } else if (a == "--threshold") {
      only(a, RecordCommand::Measures);
      o.thresholdG = cli::PositiveNumber("--threshold", value());
      o.thresholdGiven = true;
    } else if (a == "--resample") {
      const std::string& text = value();
      const double dt = Number(a, text);
      if (!(dt > 0)) Bad("--resample: the step " + text + " s must be above 0");
      p.resampleDt = dt;
    } else if (a == "--cut") {
      // Only the other kind of cut is refused; a repeated --cut replaces the earlier one.
      if (p.cutArias) Bad("--cut and --cut-arias: give one of them");
      p.cutTimes = Pair(a, value(), ':');
      if (!(p.cutTimes->first < p.cutTimes->second))
        Bad("--cut " + FormatNumber(p.cutTimes->first) + ":" + FormatNumber(p.cutTimes->second) +
            ": the start must come before the end");
    } else if (a == "--cut-arias") {
      if (p.cutTimes) Bad("--cut and --cut-arias: give one of them");
      p.cutArias = Pair(a, value(), ':');
      // Both ends of the range are allowed, so 0:100 passes, but equal limits such as 5:5 do not.
      if (!(p.cutArias->first >= 0 && p.cutArias->first < p.cutArias->second &&
            p.cutArias->second <= 100))
        Bad("--cut-arias " + FormatNumber(p.cutArias->first) + ":" +
            FormatNumber(p.cutArias->second) +
            ": give 0 <= P1 < P2 <= 100 (% of the Arias intensity)");
    } else if (a == "--baseline") {
      // A copy, because the prefix is cut off below; the error message quotes args[i], which still
      // has it.
      std::string text = value();
      p.baselineFit = BaselineFit::Acceleration;
      if (text.rfind("velocity:", 0) == 0) {
        p.baselineFit = BaselineFit::Velocity;
        text = text.substr(9);
      }
      const int lowest = p.baselineFit == BaselineFit::Velocity ? 1 : 0;
      // Exactly one digit is allowed, so "10" and "-1" fail on length. "2" becomes '2' - '0' = 2,
      // and "velocity:0" is refused because the velocity fit starts at order 1.
      if (text.size() != 1 || text[0] < '0' + lowest || text[0] > '3')
        Bad("--baseline: \"" + args[i] + "\" is not an order " + std::to_string(lowest) + " to 3" +
            (lowest == 0 ? " (or velocity:N, N 1 to 3)" : " for the velocity fit"));
      p.baselineOrder = text[0] - '0';
    } else if (a == "--highpass") {
      SetFilter(f, FilterKind::HighPass, a);
      f.highPassHz = Corner(a, value());
    } else if (a == "--lowpass") {
      SetFilter(f, FilterKind::LowPass, a);
      f.lowPassHz = Corner(a, value());
    } else if (a == "--bandpass") {
      SetFilter(f, FilterKind::BandPass, a);
      const std::string& text = value();
      const auto [lo, hi] = Pair(a, text, ',');
      if (!(lo > 0) || !(hi > 0)) Bad("--bandpass " + text + ": the corners must be above 0");
      if (!(lo < hi))
        Bad("--bandpass " + text + ": the corners are reversed (give the lower first)");
      // The high-pass takes the lower corner: "0.1,25" keeps what lies between 0.1 and 25 Hz.
      f.highPassHz = lo;
      f.lowPassHz = hi;
    } else if (a == "--order") {
      const std::string& text = value();
      const auto n = ParseNumber(text);
      // Needs no separate test for finite values: NaN differs from its own floor, and infinity is
      // above 8. With the range checked first, the cast to int cannot overflow.
      if (!n || *n != std::floor(*n) || *n < 1 || *n > 8)
        Bad("--order: \"" + text + "\" is not an order from 1 to 8");
      f.order = static_cast<int>(*n);
      // Whether a filter exists cannot be judged yet: in "--order 2 --lowpass 25" it comes later.
      onlyWithFilter = a;
    } else if (a == "--causal") {
      f.causal = true;
      onlyWithFilter = a;
    } else if (a == "--trim-pads") {
      f.trimPads = true;
      onlyWithFilter = a;
    } else if (a == "--smooth") {
      only(a, RecordCommand::Fourier);
      const std::string& text = value();
      const std::string kind = "konno-ohmachi";
      if (text == kind) {
        o.smoothB = 40;
      } else if (text.rfind(kind + ":", 0) == 0) {
        // Skips the name and its colon, so "konno-ohmachi:20" gives 20.
        const double b = Number(a, text.substr(kind.size() + 1));
        if (!(b > 0)) Bad("--smooth " + text + ": the bandwidth B must be above 0");
        o.smoothB = b;
      } else {
        Bad("--smooth: \"" + text + "\" is not konno-ohmachi:B");
      }
    } else if (a == "--pad-to-power-of-two") {
      only(a, RecordCommand::Fourier);
      o.padToPowerOfTwo = true;
    } else if (a == "--out") {
      o.outFile = value();
      if (o.outFile.empty()) Bad("--out: the file name is empty");
    } else if (a == "--format") {
      only(a, RecordCommand::Process);
      const std::string& text = value();
      if (text != "pairs" && text != "at2") Bad("--format: \"" + text + "\" is not pairs or at2");
      o.at2 = text == "at2";
    } else if (cli::IsQuiet(a)) {
      o.quiet = true;
    } else {
      cli::Unknown(a, kUsage);
    }
  }
  if (!onlyWithFilter.empty() && f.kind == FilterKind::None)
    Bad(onlyWithFilter + ": only with a filter (--highpass, --lowpass or --bandpass)");
  if (o.records.empty()) Bad("no record given (a path, --record, --record-file or --suite)");
  // Checked on the finished list, so a suite file with a single entry is accepted as well.
  if (o.command == RecordCommand::Process) {
    if (o.records.size() != 1)
      Bad("process writes one record: give one --record-file or --record, not " +
          std::to_string(o.records.size()));
    if (o.outFile.empty()) Bad("process needs --out FILE for the processed record");
    if (p.Empty()) Bad("process: no processing step given");
  }
  // Process has already been refused without --out, so the last choice can only mean histories.
  if (o.outFile.empty()) {
    o.outFile = o.command == RecordCommand::Measures  ? "measures.csv"
                : o.command == RecordCommand::Fourier ? "fas.csv"
                                                      : "histories.csv";
  }
  return o;
}

// Rebuilds the command from the options instead of repeating the arguments. Bare paths become
// --record-file, and suite entries are written out as single records with their scales, so the
// line does not depend on the suite file's later content. The names given to --out and --suite and
// the --quiet flag do not appear.
std::string RecordCommandLine(const RecordOptions& o) {
  std::string c = "oscilab-record";
  const auto add = [&c](const std::string& w) { c += " " + ShellWord(w); };
  add(RecordCommandName(o.command));
  for (const StudyRecord& r : o.records) {
    add(r.catalogue ? "--record" : "--record-file");
    add(r.given);
    // Has to follow its record directly, the one place where the parser accepts it. A scale of 1
    // is the default and is left out.
    if (r.scale != 1) {
      add("--scale");
      add(FormatShortest(r.scale));
    }
  }
  const Processing& p = o.processing;
  const auto num = [](double x) { return FormatShortest(x); };
  if (p.resampleDt) {
    add("--resample");
    add(num(*p.resampleDt));
  }
  if (p.cutTimes) {
    add("--cut");
    add(num(p.cutTimes->first) + ":" + num(p.cutTimes->second));
  }
  if (p.cutArias) {
    add("--cut-arias");
    add(num(p.cutArias->first) + ":" + num(p.cutArias->second));
  }
  // Tests whether an order was given, not its value: order 0 is a real choice and is written.
  if (p.baselineOrder) {
    add("--baseline");
    add((p.baselineFit == BaselineFit::Velocity ? "velocity:" : "") +
        std::to_string(*p.baselineOrder));
  }
  const FilterSpec& f = p.filter;
  if (f.kind != FilterKind::None) {
    switch (f.kind) {
      case FilterKind::HighPass:
        add("--highpass");
        add(num(f.highPassHz));
        break;
      case FilterKind::LowPass:
        add("--lowpass");
        add(num(f.lowPassHz));
        break;
      case FilterKind::BandPass:
        add("--bandpass");
        add(num(f.highPassHz) + "," + num(f.lowPassHz));
        break;
      case FilterKind::None: break;
    }
    // Written even when the user gave no --order, so the line stays exact without knowledge of the
    // default.
    add("--order");
    add(std::to_string(f.order));
    if (f.causal) add("--causal");
    if (f.trimPads) add("--trim-pads");
  }
  // The threshold is likewise written whether or not it was given.
  if (o.command == RecordCommand::Measures) {
    add("--threshold");
    add(num(o.thresholdG));
  }
  if (o.smoothB) {
    add("--smooth");
    // A plain "konno-ohmachi" comes out with its bandwidth, as konno-ohmachi:40.
    add("konno-ohmachi:" + num(*o.smoothB));
  }
  if (o.padToPowerOfTwo) add("--pad-to-power-of-two");
  if (o.command == RecordCommand::Process) {
    add("--format");
    add(o.at2 ? "at2" : "pairs");
  }
  return c;
}

}  // namespace osc
