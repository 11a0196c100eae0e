/*
 * Turns the arguments of the two spectra programs into a checked study, and holds their help
 * texts. Work goes in stages: ParseSpectraOptions walks the arguments once, fills SpectraOptions
 * and then refuses combinations that do not fit; PrepareStudy settles folders, parameters and
 * dampings and has the finished study checked; CheckSpectraFiles sets the files that are read
 * against those to be written. A run that computes a study needs them in that order, since each
 * stage relies on what the one before left in the same SpectraOptions. Usage faults end in
 * exceptions, while doubtful but legal input is collected as warnings for the caller to print.
 */
#include "app/spectra_options.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "app/cli_common.h"
#include "data/input_file.h"
#include "data/install_paths.h"
#include "data/run_files.h"
#include "engine/oscillator.h"
#include "model/error.h"
#include "model/number_text.h"
#include "spectra/period_grid.h"
#include "study/suite_file.h"

namespace osc {

namespace {

// The records, the oscillator and the spectra: the same for both programs.
const char* const kStudyOptions =
    "Records (any number, in order):\n"
    "  --record NAME        a catalogue record, looked for as NAME.DAT in the current\n"
    "                       directory first, then with the program's records\n"
    "  --record-file PATH   a record file: \"time,acceleration\" pairs (s, m/s^2) or a\n"
    "                       PEER NGA AT2 file\n"
    "  --scale F            scale factor of the record option just before (default 1)\n"
    "  --suite FILE.csv     records from a CSV file with the columns path,scale (a header\n"
    "                       line, then one record per line; paths relative to the file;\n"
    "                       an optional column path2, other columns ignored)\n"
    "\n"
    "Oscillator and spectra:\n"
    "  --oscillator KIND    elastic (exact linear elastic, the default), linear (the\n"
    "                       program's LINEAR oscillator), nonlinear (the degrading one)\n"
    "                       or sliding (a rigid block: see Sliding block below)\n"
    "  --damping LIST       damping ratios in % of critical, e.g. 2,5,10; default: the\n"
    "                       parameter set's damping (5 unless --input or --set damping=\n"
    "                       says otherwise); --damping and --set damping= together are\n"
    "                       refused\n"
    "  --periods GRID       lo (0.1 to 2 s by 0.1), hi (0.05 to 5 s by 0.05),\n"
    "                       TMIN:TMAX:N evenly spaced, TMIN:TMAX:N:log geometric, or a\n"
    "                       list T1,T2,... (s; default lo)\n"
    "  --ductility LIST     nonlinear only: constant-ductility spectra for these targets\n"
    "                       (each > 1), e.g. 2,4,6\n"
    "  --scan-step PCT      constant ductility: strength steps of the scan in % (0.5 to 50,\n"
    "                       default 5)\n"
    "  --accept-nonmonotonic  constant ductility: count rows whose scan saw the demand\n"
    "                       fall and rise again (status converged-nonmonotonic) as\n"
    "                       converged\n"
    "  --keep-loop-shape    constant ductility: keep the entered system's Kappa for every\n"
    "                       strength (default: Kappa follows each scaled Peak Resistance)\n"
    "  --peaks steps|samples  where peaks are taken: steps = at every step of the\n"
    "                       integration (the elastic recursion's steps of at most T/20,\n"
    "                       every Runge-Kutta substep of linear/nonlinear; R of constant\n"
    "                       ductility against the elastic peaks taken alike); samples =\n"
    "                       at the record's points only. Default: steps for elastic,\n"
    "                       samples for linear/nonlinear (their rows then equal\n"
    "                       oscilab-batch --spectra)\n"
    "  --input FILE         linear/nonlinear: parameters from an input data file (indat.dat)\n"
    "  --alpha X            linear/nonlinear: In-Cycle (alpha), the same as --set alpha=X\n"
    "  --set NAME=VALUE     linear/nonlinear: set one parameter (after --input); NAME:\n"
    "                       stiffness (MN/m), mass (kg), damping (%), peak-resistance (MN),\n"
    "                       disp-peak (m), disp-yield (m), resistance-sf, shape1, shape2,\n"
    "                       alpha, cyclic, global-stiffness, pinch1 ... pinch5, time-step (s)\n"
    "                       A warning tells when Stiffness x Displacement @ Yield exceeds\n"
    "                       Peak Resistance.\n"
    "\n";

// Two-component records and their RotD spectra.
const char* const kRotdOptions =
    "Two-component records (RotD spectra):\n"
    "  --component2 PATH    after a record option (or its --scale): the record's second\n"
    "                       horizontal component, a file of the same spacing, read with\n"
    "                       the same scale; when the lengths differ the shorter is used.\n"
    "                       In a suite file: a column path2\n"
    "  --rotd LIST          elastic only: RotD spectra, the percentiles (0 to 100) of the\n"
    "                       peak displacements of the two components combined at every\n"
    "                       angle, e.g. 50,100 (RotD50 is the median, RotD100 the largest)\n"
    "  --rotd-step DEG      the step between the angles, which run from 0 to below\n"
    "                       180 deg (default 1; above 0 and at most 90)\n"
    "\n";

// Ends without a blank line because the section goes on: kShardOptions or kCommonTail is appended
// directly after it.
const char* const kRunOptions =
    "Output and run:\n"
    "  --out FILE.csv       the results (default spectra.csv)\n"
    "  --stats FILE.csv     mean, standard deviation and lognormal statistics over the\n"
    "                       records (written when more than one record is given)\n"
    "  --threads N          threads (default: one per hardware thread)\n"
    "  --rank-timeout S     oscilab-spectra-mpi: end the job when a rank holding tasks\n"
    "                       has not answered for S seconds more than its tasks are\n"
    "                       expected to take (default 300)\n";

// Joined into SpectraUsage only; the MPI program refuses --shard, --shard-from-env, --merge and
// --plot after parsing.
const char* const kShardOptions =
    "  --shard I/N          compute only part I (1 to N) of N parts of the work and write\n"
    "                       it to OUT.part-I-of-N (a complete part already there is kept)\n"
    "  --shard-from-env     --shard with I and N from a Slurm job array:\n"
    "                       SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN + 1 of\n"
    "                       SLURM_ARRAY_TASK_COUNT\n"
    "  --merge PART...      check that the part files are the complete parts of one\n"
    "                       study and write its files (--out, --stats) from them\n"
    "  --plot FILE          also draw the results (and --stats) as a picture, .png,\n"
    "                       .svg or .pdf, with oscilab-plot (no display needed)\n";

// Closes the section that kRunOptions opens, so it has to follow that text in both programs. The
// statuses listed here must be kept in step with what the programs return.
const char* const kCommonTail =
    "  -q, --quiet          no parameter listing and no progress on standard error\n"
    "  -h, --help           this text\n"
    "  --version            the program's version\n"
    "\n"
    "Exit status: 0 on success, 1 for a data fault (a record, suite or input file),\n"
    "2 for a wrong command line, 3 when some constant-ductility rows did not converge\n"
    "or are converged-nonmonotonic without --accept-nonmonotonic\n"
    "(the file is still written).\n";

const char* const kMpiStart =
    "\n"
    "Start it under the MPI launcher; rank 0 reads the records, hands out the work and\n"
    "writes the files, the other ranks compute:\n"
    "  mpirun -n 4 build/oscilab-spectra-mpi --suite suite.csv --periods hi --out s.csv\n"
    "  srun --ntasks=4 --cpus-per-task=8 build/oscilab-spectra-mpi --threads 8 ...\n"
    "Started alone it runs as a single rank.\n";

}  // namespace

std::string SpectraUsage() {
  // The first piece is made a std::string so that + joins the rest; two plain character pointers
  // cannot be added.
  return std::string(
             "Usage: oscilab-spectra [options]\n"
             "\n"
             "Computes response spectra of one or more ground records and writes them as "
             "CSV.\n"
             "\n") +
         kStudyOptions + kRotdOptions + kDesignUsage + kRunOptions + kShardOptions + kCommonTail;
}

std::string SpectraMpiUsage() {
  return std::string(
             "Usage: mpirun -n RANKS oscilab-spectra-mpi [options]\n"
             "   or: srun --ntasks=RANKS oscilab-spectra-mpi [options]\n"
             "\n"
             "Computes the response spectra of oscilab-spectra with the work spread over the\n"
             "ranks of an MPI job (each rank on its own threads) and writes the same CSV.\n"
             "\n") +
         kStudyOptions + kRotdOptions + kDesignUsage + kRunOptions + kCommonTail + kMpiStart;
}

// Gives a path one spelling, so that the same file named in two ways compares equal in
// RepeatedRecords. Only the folder is resolved; the file's own name stays, even when it is a link.
// From /data/runs, ../rec/a.csv becomes /data/runs/../rec/a.csv and then /data/rec/a.csv, if no
// folder is a link.
std::string StudyPath(const std::filesystem::path& p) {
  const std::filesystem::path abs = std::filesystem::absolute(p);
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(abs.parent_path(), ec);
  // A folder that cannot be resolved is no fault at this point: the absolute path is used
  // unresolved.
  return ec ? abs.string() : (folder / abs.filename()).string();
}

namespace {

using cli::Bad;
using cli::PositiveNumber;

// Records listed twice (the same file or catalogue name with the same scale):
// each counts in the statistics, which a user may mean; said in a warning.
std::vector<std::string> RepeatedRecords(const std::vector<StudyRecord>& records) {
  std::vector<std::string> warnings;
  const auto where = [](const StudyRecord& r, std::size_t i) {
    // A suite record carries its file and line as origin; a record option leaves it empty and is
    // named by its place instead. i counts from 0 over the whole list, suite records included.
    return r.origin.empty() ? "record " + std::to_string(i + 1) + " of the command line" : r.origin;
  };
  for (std::size_t i = 0; i < records.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) {
      const StudyRecord &a = records[j], &b = records[i];
      // The catalogue flag keeps a catalogue name apart from a file path with the same text.
      // Scales are compared as numbers, so 1 and 1.0 are equal.
      if (a.given == b.given && a.catalogue == b.catalogue && a.scale == b.scale) {
        warnings.push_back(where(a, j) + " and " + where(b, i) + " list the same record " +
                           a.given + " (scale " + FormatNumber(a.scale) +
                           "): it counts twice in the statistics");
        // Stops at the first earlier match, so each record gives at most one warning. Three equal
        // records give two: the first with the second, and the first with the third.
        break;
      }
    }
  return warnings;
}

}  // namespace

SpectraOptions ParseSpectraOptions(const std::vector<std::string>& args) {
  SpectraOptions o;
  Study& s = o.study;
  // The default grid is in place before any argument is read, and a later --periods replaces it
  // whole.
  s.periods = ParsePeriodGrid("lo");
  // Help and version win over everything else: no other option is examined, so a faulty command
  // line still gets its help. The study returned then is not filled in, and callers must look at
  // help and version before using it.
  if (cli::TakeHelpOrVersion(args, o)) return o;
  bool scaleAllowed = false;  // a record option stands just before
  bool pairAllowed = false;   // a record option (or its --scale) stands just before
  bool component2Given = false;
  // Kept apart from component2Given because the two are treated differently without --rotd: the
  // option is refused, the suite column only gives a warning.
  bool suitePairs = false;    // a suite file gave a path2 column
  std::string ductilityOnly;  // the last option that needs --ductility
  // Options that do not describe the study and so do not count as studyOptionGiven. Inside this
  // function the array hides the help text of the same name. A new output or run option that
  // --merge should accept has to be added here as well as to the chain below.
  static const char* const kRunOptions[] = {
      "--out",   "--stats",        "--quiet", "-q", "--threads", "--shard", "--shard-from-env",
      "--merge", "--rank-timeout", "--plot"};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves i past it, so a value beginning with a dash is
    // not read as an option. The reference a still names the option afterwards.
    const auto value = [&]() -> const std::string& { return cli::ValueOf(args, i); };
    // The permissions are saved and withdrawn on every turn, so they last for one following option
    // unless a branch renews them. After --record A, both --scale 2 --component2 B and
    // --component2 B --scale 2 pass, but a second --scale is refused because neither branch renews
    // its own permission.
    const bool wasRecord = scaleAllowed, wasPair = pairAllowed;
    scaleAllowed = pairAllowed = false;
    // Design options get the first look. Once --merge has been seen, words without a dash are kept
    // from them, because those are part files.
    if (!o.merge || a.rfind("-", 0) == 0)
      if (ParseDesignOption(args, i, o.design)) continue;
    if (std::find(std::begin(kRunOptions), std::end(kRunOptions), a) == std::end(kRunOptions) &&
        a.rfind("-", 0) == 0)
      o.studyOptionGiven = true;
    // Stays in force for the rest of the line, so in --merge p1 --out s.csv p2 both p1 and p2 are
    // parts, while s.csv is taken as the value of --out.
    if (o.merge && a.rfind("-", 0) != 0) {
      o.parts.push_back(a);
    } else if (a == "--record") {
      // The fields are the name as given, the catalogue flag, the scale and the origin. The name
      // is not passed through StudyPath, since it is looked up in folders later.
      s.records.push_back({value(), true, 1.0, {}});
      scaleAllowed = pairAllowed = true;
    } else if (a == "--record-file") {
      const std::string& path = value();
      if (path.empty()) Bad("--record-file: the path is empty");
      s.records.push_back({StudyPath(path), false, 1.0, {}});
      scaleAllowed = pairAllowed = true;
    } else if (a == "--scale") {
      const std::string& text = value();
      if (!wasRecord) Bad("--scale " + text + ": give it right after --record or --record-file");
      s.records.back().scale = PositiveNumber("--scale", text);
      // Hands on the permission it found, so --component2 may still follow the scale; scaleAllowed
      // stays false.
      pairAllowed = wasPair;
    } else if (a == "--component2") {
      const std::string& path = value();
      if (!wasPair)
        Bad("--component2 " + path +
            ": give it right after --record or --record-file (or "
            "its --scale)");
      if (path.empty()) Bad("--component2: the path is empty");
      s.records.back().component2 = StudyPath(path);
      component2Given = true;
      // Allows --scale afterwards only if none was given before this option.
      scaleAllowed = wasRecord;
    } else if (a == "--rotd") {
      s.rotdPercentiles = ParseNumberList(value(), "--rotd");
      // Written as a negated range so that a value that is not a number fails too; 0 and 100
      // themselves pass.
      for (double pct : s.rotdPercentiles)
        if (!(pct >= 0 && pct <= 100))
          Bad("--rotd: " + FormatNumber(pct) + " is not a percentile (0 to 100)");
    } else if (a == "--rotd-step") {
      const std::string& text = value();
      const auto v = ParseNumber(text);
      if (!v || !(*v > 0 && *v <= 90))
        Bad("--rotd-step: \"" + text + "\" is not an angle step above 0 and at most 90 degrees");
      s.rotdStepDeg = *v;
    } else if (a == "--suite") {
      const std::string& suite = value();
      o.suiteFiles.push_back(suite);
      // The suite is read during parsing, so its faults show here. Neither permission is set, so a
      // --scale or --component2 right after --suite is refused instead of changing the last line's
      // record.
      for (const SuiteEntry& e : ReadSuiteFile(suite)) {
        s.records.push_back(
            {StudyPath(e.path), false, e.scale, suite + " line " + std::to_string(e.line)});
        if (!e.path2.empty()) {
          s.records.back().component2 = StudyPath(e.path2);
          suitePairs = true;
        }
      }
    } else if (a == "--oscillator") {
      const std::string& k = value();
      if (k == "elastic") {
        s.kind = OscillatorKind::Elastic;
      } else if (k == "linear") {
        s.kind = OscillatorKind::Linear;
      } else if (k == "nonlinear") {
        s.kind = OscillatorKind::Nonlinear;
      } else {
        // The message names sliding although no branch here matches it: that choice is kept in
        // o.design, which ParseDesignOption fills before this chain is reached.
        Bad("--oscillator: \"" + k + "\" is not elastic, linear, nonlinear or sliding");
      }
    } else if (a == "--damping") {
      s.dampingsPct = ParseNumberList(value(), "--damping");
      o.dampingGiven = true;
    } else if (a == "--periods") {
      s.gridText = value();
      s.periods = ParsePeriodGrid(s.gridText);
    } else if (a == "--ductility") {
      s.ductilityTargets = ParseNumberList(value(), "--ductility");
    } else if (a == "--peaks") {
      const std::string& p = value();
      if (p == "steps") {
        s.peaks = PeakMode::Steps;
      } else if (p == "samples") {
        s.peaks = PeakMode::Samples;
      } else {
        Bad("--peaks: \"" + p + "\" is not steps or samples");
      }
    } else if (a == "--scan-step") {
      const std::string& text = value();
      const auto v = ParseNumber(text);
      if (!v) Bad("--scan-step: \"" + text + "\" is not a number");
      // Both forms are kept: the factor worked out from the percentage, and the percentage as
      // entered.
      s.ductilityRules.scanStep = ScanStepFactor(*v);
      s.ductilityRules.scanStepPct = *v;
      ductilityOnly = a;
    } else if (a == "--accept-nonmonotonic") {
      s.ductilityRules.acceptNonmonotonic = true;
      ductilityOnly = a;
    } else if (a == "--keep-loop-shape") {
      s.keepLoopShape = true;
      ductilityOnly = a;
    } else if (a == "--input") {
      // Only the path is stored; PrepareStudy opens the file. The --set texts are held back in the
      // same way, so they apply on top of the file wherever they stand on the line.
      o.inputFile = value();
    } else if (a == "--alpha") {
      const std::string& text = value();
      const auto alpha = ParseNumber(text);
      if (!alpha) Bad("--alpha: \"" + text + "\" is not a number");
      o.alpha = *alpha;
    } else if (a == "--set") {
      o.sets.push_back(value());
    } else if (a == "--threads") {
      s.threads = cli::ThreadCount(value());
    } else if (a == "--rank-timeout") {
      const std::string& text = value();
      const auto t = ParseNumber(text);
      // The missing value is tested first, as *t may be read only when a number was found. The
      // negated comparison also refuses a value that is not a number.
      if (!t || !(*t > 0) || *t > 1e7)
        Bad("--rank-timeout: \"" + text + "\" is not a number of seconds from above 0 to 1e7");
      o.rankTimeoutS = *t;
    } else if (a == "--out") {
      o.outFile = value();
    } else if (a == "--stats") {
      o.statsFile = value();
    } else if (a == "--plot") {
      const std::string& file = value();
      const std::string ext = std::filesystem::path(file).extension().string();
      // The comparison is by exact text, so run.png passes and run.PNG does not.
      if (ext != ".png" && ext != ".svg" && ext != ".pdf")
        Bad("--plot " + file + ": the picture is written as .png, .svg or .pdf");
      o.plotFile = file;
    } else if (cli::IsQuiet(a)) {
      o.quiet = true;
    } else if (a == "--shard") {
      o.shard = cli::ShardOf(value());
    } else if (a == "--shard-from-env") {
      // Only the wish is noted; the environment is read by the program later, so parsing depends
      // on the arguments and the suite files alone.
      o.shardFromEnv = true;
    } else if (a == "--merge") {
      o.merge = true;
    } else {
      // Words without a dash also end here when no --merge stands before them.
      cli::Unknown(a, SpectraUsage());
    }
  }
  // Combinations are judged after the loop, when all options are known, so their order on the line
  // does not matter. --merge with --periods hi, for instance, is refused through studyOptionGiven.
  if (o.merge && (o.studyOptionGiven || o.shard || o.shardFromEnv))
    Bad("--merge takes the study from its parts: give only --out, --stats, --quiet with it");
  if (o.merge && o.parts.empty()) Bad("--merge needs the part files");
  if (o.shard && o.shardFromEnv) Bad("--shard and --shard-from-env: give one of them");
  if (o.plotFile && (o.shard || o.shardFromEnv))
    Bad("--plot: a part file is not drawn; give --plot with the --merge of the parts");
  // Names the last such option on the line, so with both --scan-step and --keep-loop-shape the
  // message speaks of the later one.
  if (!ductilityOnly.empty() && s.ductilityTargets.empty())
    Bad(ductilityOnly + ": only with --ductility (constant-ductility spectra)");
  if (s.rotdPercentiles.empty() && component2Given)
    Bad("--component2: a second component is read for RotD spectra only; give --rotd LIST");
  // Only a step other than the default of 1 is noticed; naming 1 without --rotd changes nothing
  // and passes.
  if (s.rotdStepDeg != 1 && s.rotdPercentiles.empty()) Bad("--rotd-step: only with --rotd");
  CheckDesignOptions(o);
  // This assignment replaces the whole list, so it must come before the warning about the path2
  // column is added.
  o.warnings = RepeatedRecords(s.records);
  if (s.rotdPercentiles.empty() && suitePairs) {
    // Not read at all: the path column's records, whole, as without the column.
    for (StudyRecord& r : s.records) r.component2.clear();
    o.warnings.push_back(
        "the suite's path2 column (second components) is read for RotD spectra only: without "
        "--rotd the spectra are those of the path column's records");
  }
  return o;
}

// Completes the study in layers: defaults, input file, --alpha, --set, then dampings. In an MPI
// job each rank runs this on the same arguments, so the result must not depend on the rank.
void PrepareStudy(SpectraOptions& opts) {
  Study& study = opts.study;
  // Catalogue records found in the current folder are named by their
  // absolute path in the files too.
  study.workDir = std::filesystem::current_path();
  study.recordDirs = CatalogueRecordDirs(ExecutableDir());
  if (opts.inputFile) {
    ParamTexts texts = DefaultParamTexts();
    // The file's values are laid over the default texts, so a parameter the file leaves out keeps
    // its default.
    for (const auto& [name, text] : LoadInputFile(*opts.inputFile)) texts[name] = text;
    study.params = ReadParamSet(texts);
  }
  // Applied before the --set list, so with --alpha 0.1 and --set alpha=0.2 the result is 0.2 in
  // either order on the line.
  if (opts.alpha) study.params.InCycleAlpha = *opts.alpha;
  bool dampingSet = false;
  for (const std::string& s : opts.sets) {
    SetParamByName(study.params, s);
    // The equals sign is part of the match, so only the parameter named exactly damping counts.
    if (s.rfind("damping=", 0) == 0) dampingSet = true;
  }
  // One damping rule: the rows' dampings are --damping's list when it is
  // given, and the parameter set's damping otherwise; naming both would leave
  // one of them without effect.
  if (opts.dampingGiven && dampingSet)
    Bad("--damping and --set damping= both give the damping ratio: give the dampings with "
        "--damping LIST alone (or one damping with --set damping= alone)");
  if (!opts.dampingGiven && study.kind != OscillatorKind::Elastic) {
    CheckDampingRatio(study.params);  // named as the parameter it came from
    // With --oscillator nonlinear --set damping=3 and no --damping, the list becomes the single
    // value 3, and rows and parameters agree.
    study.dampingsPct = {study.params.DampingRatio};
  }
  // Comes last because it has to judge the parameters and dampings in their final form.
  CheckStudy(study);
}

// Gathers the input files, each with the words a message can use for it, and passes them to
// CheckRunFiles with the outputs the caller expects to write. A new option that names an input
// file needs an entry here, or it is left out of the comparison.
void CheckSpectraFiles(const SpectraOptions& opts, const std::vector<RunFile>& outputs) {
  std::vector<RunFile> in;
  for (const StudyRecord& r : opts.study.records) {
    // Stands before the catalogue test because a catalogue record can also have a second
    // component, and that one is given by path.
    if (!r.component2.empty()) in.push_back({"the second component's file", r.component2});
    if (r.catalogue) continue;  // looked for later; never a file the run writes
    in.push_back({"the record file", StudyRecordPath(r, opts.study)});
  }
  for (const std::string& f : opts.suiteFiles) in.push_back({"the suite file", f});
  if (opts.inputFile) in.push_back({"the input data file", *opts.inputFile});
  for (const std::string& f : opts.parts) in.push_back({"the part file", f});
  if (opts.design.target && opts.design.target->kind == TargetKind::File)
    in.push_back({"the target file", opts.design.target->path});
  CheckRunFiles(in, outputs);
}

}  // namespace osc
