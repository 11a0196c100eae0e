/*
 * Turns the words of the command line into an IdaOptions in one pass from left to right, then
 * checks the combinations that can only be judged once all words are known. Suite files are read
 * as they are met, so records keep their command-line order whether they come from a name, a path
 * or a suite. Beside the parsed values, the pass collects in studyArgs the words that define the
 * study, with paths made absolute; the output files later print them as their command. Once
 * --merge has been seen, bare words are collected as part files instead of records.
 */
#include "app/ida_options.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/cli_common.h"
#include "data/record.h"
#include "model/error.h"
#include "model/number_text.h"
#include "study/suite_file.h"

namespace osc {

// The defaults quoted here are plain text. The values themselves are set elsewhere (the output
// name in IdaOptions, the trace limits in TraceRules), so a default changed there has to be
// changed here by hand.
const char* const kIdaUsage =
    "Usage: oscilab-ida [options] [RECORD...]\n"
    "\n"
    "Incremental dynamic analysis of the NONLINEAR (degrading) oscillator: each record is\n"
    "scaled up until the oscillator collapses, and the suite's collapse capacities give a\n"
    "lognormal collapse fragility.\n"
    "\n"
    "Records (any number, in order):\n"
    "  RECORD               a catalogue record name (looked for as NAME.DAT) or a record file\n"
    "  --suite FILE         the records of a suite file (path,scale[,...]): a record's scale\n"
    "                       multiplies its intensity im1\n"
    "\n"
    "Oscillator:\n"
    "  --input FILE         the parameters from an input data file (default values otherwise)\n"
    "  --alpha X            In-Cycle (alpha), before the --set options\n"
    "  --set NAME=VALUE     set one parameter (may be repeated; names as in oscilab-batch)\n"
    "  --oscillator KIND    nonlinear (the only kind that can collapse)\n"
    "  --mu-cap X           a ductility demand above X (> 1) also counts as collapse\n"
    "\n"
    "Intensity measure (IM, in g):\n"
    "  --im sa|sa:T|pga     sa (default): 5 % pseudo-spectral acceleration of the exact\n"
    "                       elastic oscillator at the oscillator's initial period; sa:T at\n"
    "                       period T (s); pga: peak ground acceleration\n"
    "  --im-damping P       damping of sa, % of critical (default 5)\n"
    "\n"
    "Tracing each record (hunt & fill):\n"
    "  --runs N             runs per record (default 12, at least 3)\n"
    "  --im-start X         IM of the first run (default 0.1 g)\n"
    "  --im-step X          first step of the hunt (default 0.1 g; each further step 0.05 g\n"
    "                       longer)\n"
    "  --tolerance R        bisect until the bracket is within R x the collapsing IM\n"
    "                       (default 0.01)\n"
    "  --im-max X           highest IM run (default: 100 x each record's im1)\n"
    "  --design-im X        the collapse margin median / X in the fragility file\n"
    "\n"
    "Output:\n"
    "  --out FILE           every run: record,scale,run,im,collapsed,mu,um_mm,residual_mm,\n"
    "                       status (default ida.csv)\n"
    "  --capacities FILE    each record's collapse capacity\n"
    "  --fragility FILE     the lognormal fit (one row), a blank line, then im,p_collapse\n"
    "  --curves FILE        16/50/84 % fractile IDA curves (IM at fixed ductilities)\n"
    "  --threads N          records traced at once (default: one per hardware thread)\n"
    "  --shard I/N          trace part I of N of the records (a job array's task) and write\n"
    "                       <out>.part-I-of-N\n"
    "  --shard-from-env     I and N from SLURM_ARRAY_TASK_ID, _MIN and _COUNT\n"
    "  --merge PART...      the parts' traces into the files (with --out, --capacities,\n"
    "                       --fragility, --curves); the same files as one run\n"
    "  -q, --quiet          no parameter listing and no progress report\n"
    "  -h, --help           this text\n"
    "  --version            the program's version\n"
    "\n"
    "Exit status: 0 on success, 1 when the analysis or a file fails, 2 for a wrong command\n"
    "line or a study that cannot collapse; no file is written then.\n";

namespace {

using cli::Bad;

// Refuses infinity and NaN as well as text that does not parse, so the range checks in
// ParseIdaOptions compare finite values only.
double Number(const std::string& opt, const std::string& text) {
  const auto v = ParseNumber(text);
  if (!v || !std::isfinite(*v)) Bad(opt + ": \"" + text + "\" is not a number");
  return *v;
}

// Resolves links and ".." in the folder but leaves the last component as given, so a record that
// is itself a link keeps its own name. From /work/run, ../data/a.dat becomes /work/data/a.dat when
// no folder on the way is a link. If the folder cannot be resolved, the plain absolute path is
// returned, with any ".." still in it.
std::string AbsolutePath(const std::filesystem::path& p) {
  const std::filesystem::path abs = std::filesystem::absolute(p);
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(abs.parent_path(), ec);
  return ec ? abs.string() : (folder / abs.filename()).string();
}

// Compares text, not pointers, because name is a std::string. The match is exact, including case.
bool IsCatalogueName(const std::string& name) {
  return std::find_if(kCatalogue.begin(), kCatalogue.end(),
                      [&](const char* n) { return name == n; }) != kCatalogue.end();
}

}  // namespace

// Each word is handled twice: first it is sorted into study or run options for studyArgs, then the
// chain of branches stores its value. Given again, a single-valued option replaces its earlier
// value, while --set, --suite and records add up.
IdaOptions ParseIdaOptions(const std::vector<std::string>& args) {
  IdaOptions o;
  // Comes before every check, so that help is given even on a line that names no record.
  if (cli::TakeHelpOrVersion(args, o)) return o;
  // Held back until the loop ends, because --im replaces the whole of o.im: with "--im-damping 2
  // --im sa:1", a damping stored at once would be lost.
  std::optional<double> imDamping;
  // Options that decide where and how the work is done, not its results. A new option of that sort
  // belongs in this list; otherwise it enters studyArgs, changes the command printed in the files
  // and is refused beside --merge.
  static const char* const kRunOptions[] = {
      "--out",   "--capacities", "--fragility",      "--curves", "--threads",
      "--shard", "--merge",      "--shard-from-env", "--quiet",  "-q"};
  bool studyOptionGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&]() -> const std::string& { return cli::ValueOf(args, i); };
    const bool runOption =
        std::find(std::begin(kRunOptions), std::end(kRunOptions), a) != std::end(kRunOptions);
    if (!runOption && !o.merge) {
      studyOptionGiven = true;
      // Pushed before the branches run, so that they can replace the last entry by an absolute
      // path: "--suite s.csv" adds both words here, and the --suite branch then overwrites the
      // second.
      o.studyArgs.push_back(a);
      // The option's value too.
      if (a.rfind("-", 0) == 0 && a != "--linear" && i + 1 < args.size())
        o.studyArgs.push_back(args[i + 1]);
    }
    // Only bare words after --merge are parts. One in front of it has already counted as a record,
    // and the check after the loop refuses the mix.
    if (o.merge && a.rfind("-", 0) != 0) {
      o.parts.push_back(a);
    } else if (a == "--suite") {
      const std::string& suite = value();
      o.suiteFiles.push_back(suite);
      o.studyArgs.back() = AbsolutePath(suite);
      for (const SuiteEntry& e : ReadSuiteFile(suite))
        o.records.push_back(
            {AbsolutePath(e.path), false, e.scale, suite + " line " + std::to_string(e.line)});
    } else if (a == "--input") {
      o.inputFile = value();
      o.studyArgs.back() = AbsolutePath(*o.inputFile);
    } else if (a == "--alpha") {
      o.alpha = Number("--alpha", value());
    } else if (a == "--set") {
      o.sets.push_back(value());
    } else if (a == "--oscillator") {
      const std::string& k = value();
      if (k == "linear" || k == "elastic")
        Bad("--oscillator " + k + ": a " + k +
            " oscillator has no post-peak strength loss and never collapses; incremental "
            "dynamic analysis runs the nonlinear oscillator");
      if (k != "nonlinear") Bad("--oscillator: \"" + k + "\" is not nonlinear");
    } else if (a == "--linear") {
      Bad("--linear: a linear oscillator has no post-peak strength loss and never collapses; "
          "incremental dynamic analysis runs the nonlinear oscillator");
    } else if (a == "--mu-cap") {
      const double x = Number(a, value());
      // A ductility of 1 is the yield displacement itself (the comment block converts the cap as
      // muCap x YieldDisp), so a cap must lie beyond it.
      if (!(x > 1.0)) Bad("--mu-cap: " + FormatNumber(x) + " must be greater than 1");
      o.muCap = x;
    } else if (a == "--im") {
      o.im = ParseIntensityMeasure(value());
    } else if (a == "--im-damping") {
      const double x = Number(a, value());
      if (!(x >= 0.0 && x < 100.0))
        Bad("--im-damping: " + FormatNumber(x) + " must be 0 to below 100 (%)");
      imDamping = x;
    } else if (a == "--runs") {
      const std::string& t = value();
      // The tests on length and digits come first, so std::stoi can neither throw nor overflow.
      // "12" passes; "+12", "1e3" and "2" are refused, and so is "0000012", for its seven
      // characters.
      if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(t) < 3)
        Bad("--runs: \"" + t + "\" is not a whole number of runs from 3 to 999999");
      o.rules.runs = std::stoi(t);
    } else if (a == "--im-start") {
      o.rules.imStart = Number(a, value());
      if (!(o.rules.imStart > 0))
        Bad("--im-start: " + FormatNumber(o.rules.imStart) + " must be greater than 0");
    } else if (a == "--im-step") {
      o.rules.imStep = Number(a, value());
      if (!(o.rules.imStep > 0))
        Bad("--im-step: " + FormatNumber(o.rules.imStep) + " must be greater than 0");
    } else if (a == "--tolerance") {
      o.rules.tolerance = Number(a, value());
      if (!(o.rules.tolerance > 0 && o.rules.tolerance < 1))
        Bad("--tolerance: " + FormatNumber(o.rules.tolerance) +
            " must be between 0 and 1 (a fraction of the IM)");
    } else if (a == "--im-max") {
      o.rules.imMax = Number(a, value());
      // Zero cannot be accepted as a limit, since imMax 0 stands for the default of 100 x each
      // record's im1.
      if (!(o.rules.imMax > 0))
        Bad("--im-max: " + FormatNumber(o.rules.imMax) + " must be greater than 0");
    } else if (a == "--design-im") {
      const double x = Number(a, value());
      // The margin divides the median by this value, so zero has to be kept out here.
      if (!(x > 0)) Bad("--design-im: " + FormatNumber(x) + " must be greater than 0");
      o.designIm = x;
    } else if (a == "--out") {
      o.outFile = value();
    } else if (a == "--capacities") {
      o.capacitiesFile = value();
    } else if (a == "--fragility") {
      o.fragilityFile = value();
    } else if (a == "--curves") {
      o.curvesFile = value();
    } else if (a == "--threads") {
      o.threads = cli::ThreadCount(value());
    } else if (a == "--shard") {
      o.shard = cli::ShardOf(value());
    } else if (a == "--shard-from-env") {
      o.shardFromEnv = true;
    } else if (a == "--merge") {
      o.merge = true;
    } else if (cli::IsQuiet(a)) {
      o.quiet = true;
    } else if (a.rfind("-", 0) == 0 && a.size() > 1) {
      cli::Unknown(a, kIdaUsage);
    } else if (IsCatalogueName(a)) {
      o.records.push_back({a, true, 1.0, {}});
    } else {
      if (a.empty()) Bad("a record's path is empty");
      o.records.push_back({AbsolutePath(a), false, 1.0, {}});
      o.studyArgs.back() = o.records.back().given;  // the same study from any folder
    }
  }
  // Only now is it settled which --im holds, so the damping goes to the last one given, or to the
  // default measure if there was none.
  if (imDamping) {
    if (o.im.kind == IntensityMeasure::Kind::Pga) Bad("--im-damping: pga has no damping");
    o.im.dampingPct = *imDamping;
  }
  if (o.merge) {
    if (studyOptionGiven)
      Bad("--merge takes the study from its parts: give only --out, --capacities, --fragility, "
          "--curves and --quiet with it");
    // Tested after the loop, so the order of --merge and the shard options on the line makes no
    // difference.
    if (o.shard || o.shardFromEnv) Bad("--merge: give no --shard with it");
    if (o.parts.empty()) Bad("--merge needs the part files");
    return o;
  }
  // Both end up in opts.shard, where the environment's values would overwrite those typed.
  if (o.shard && o.shardFromEnv) Bad("--shard and --shard-from-env: give one of them");
  // Looks at the records collected, not at the words given, so a suite that yields no entry is
  // refused as well.
  if (o.records.empty()) Bad("no record: give record names or files, or --suite FILE");
  return o;
}

}  // namespace osc
