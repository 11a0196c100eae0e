#include "app/spectra_options.h"

#include <algorithm>
#include <iterator>

#include "app/cli_common.h"
#include "data/input_file.h"
#include "data/install_paths.h"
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
    "                       line, then one record per line; paths relative to the file)\n"
    "\n"
    "Oscillator and spectra:\n"
    "  --oscillator KIND    elastic (exact linear elastic, the default), linear (the\n"
    "                       program's LINEAR oscillator) or nonlinear (the degrading one)\n"
    "  --damping LIST       damping ratios in % of critical, e.g. 2,5,10; default: the\n"
    "                       parameter set's damping (5 unless --input or --set damping=\n"
    "                       says otherwise); --damping and --set damping= together are\n"
    "                       refused\n"
    "  --periods GRID       lo (0.1 to 2 s by 0.1), hi (0.05 to 5 s by 0.05),\n"
    "                       TMIN:TMAX:N evenly spaced, TMIN:TMAX:N:log geometric, or a\n"
    "                       list T1,T2,... (s; default lo)\n"
    "  --ductility LIST     nonlinear only: constant-ductility spectra for these targets\n"
    "                       (each > 1), e.g. 2,4,6\n"
    "  --peaks steps|samples  elastic only: peaks at every step of the recursion (default)\n"
    "                       or at the record's samples only\n"
    "  --input FILE         linear/nonlinear: parameters from an input data file (indat.dat)\n"
    "  --alpha X            linear/nonlinear: In-Cycle (alpha), the same as --set alpha=X\n"
    "  --set NAME=VALUE     linear/nonlinear: set one parameter (after --input); NAME:\n"
    "                       stiffness (MN/m), mass (kg), damping (%), peak-resistance (MN),\n"
    "                       disp-peak (m), disp-yield (m), resistance-sf, shape1, shape2,\n"
    "                       alpha, cyclic, global-stiffness, pinch1 ... pinch5, time-step (s)\n"
    "                       A warning tells when Stiffness x Displacement @ Yield exceeds\n"
    "                       Peak Resistance.\n"
    "\n";

const char* const kRunOptions =
    "Output and run:\n"
    "  --out FILE.csv       the results (default spectra.csv)\n"
    "  --stats FILE.csv     mean, standard deviation and lognormal statistics over the\n"
    "                       records (written when more than one record is given)\n"
    "  --threads N          threads (default: one per hardware thread)\n";

const char* const kShardOptions =
    "  --shard I/N          compute only part I (1 to N) of N parts of the work and write\n"
    "                       it to OUT.part-I-of-N (a complete part already there is kept)\n"
    "  --shard-from-env     --shard with I and N from a Slurm job array:\n"
    "                       SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN + 1 of\n"
    "                       SLURM_ARRAY_TASK_COUNT\n"
    "  --merge PART...      check that the part files are the complete parts of one\n"
    "                       study and write its files (--out, --stats) from them\n";

const char* const kCommonTail =
    "  -q, --quiet          no parameter listing and no progress on standard error\n"
    "  -h, --help           this text\n"
    "  --version            the program's version\n"
    "\n"
    "Exit status: 0 on success, 1 for a data fault (a record, suite or input file),\n"
    "2 for a wrong command line, 3 when some constant-ductility rows did not converge\n"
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
  return std::string(
             "Usage: oscilab-spectra [options]\n"
             "\n"
             "Computes response spectra of one or more ground records and writes them as "
             "CSV.\n"
             "\n") +
         kStudyOptions + kRunOptions + kShardOptions + kCommonTail;
}

std::string SpectraMpiUsage() {
  return std::string(
             "Usage: mpirun -n RANKS oscilab-spectra-mpi [options]\n"
             "       srun --ntasks=RANKS oscilab-spectra-mpi [options]\n"
             "\n"
             "Computes the response spectra of oscilab-spectra with the work spread over the\n"
             "ranks of an MPI job (each rank on its own threads) and writes the same CSV.\n"
             "\n") +
         kStudyOptions + kRunOptions + kCommonTail + kMpiStart;
}

namespace {

using cli::Bad;
using cli::PositiveNumber;

}  // namespace

SpectraOptions ParseSpectraOptions(const std::vector<std::string>& args) {
  SpectraOptions o;
  Study& s = o.study;
  s.periods = ParsePeriodGrid("lo");
  for (const std::string& a : args) {
    if (cli::IsHelp(a)) {
      o.help = true;
      return o;
    }
  }
  for (const std::string& a : args) {
    if (cli::IsVersion(a)) {
      o.version = true;
      return o;
    }
  }
  bool scaleAllowed = false;  // a record option stands just before
  static const char* const kRunOptions[] = {"--out",     "--stats", "--quiet",          "-q",
                                            "--threads", "--shard", "--shard-from-env", "--merge"};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&]() -> const std::string& { return cli::ValueOf(args, i); };
    const bool wasRecord = scaleAllowed;
    scaleAllowed = false;
    if (std::find(std::begin(kRunOptions), std::end(kRunOptions), a) == std::end(kRunOptions) &&
        a.rfind("-", 0) == 0)
      o.studyOptionGiven = true;
    if (o.merge && a.rfind("-", 0) != 0) {
      o.parts.push_back(a);
    } else if (a == "--record") {
      s.records.push_back({value(), true, 1.0});
      scaleAllowed = true;
    } else if (a == "--record-file") {
      s.records.push_back({value(), false, 1.0});
      scaleAllowed = true;
    } else if (a == "--scale") {
      const std::string& text = value();
      if (!wasRecord) Bad("--scale " + text + ": give it right after --record or --record-file");
      s.records.back().scale = PositiveNumber("--scale", text);
    } else if (a == "--suite") {
      for (const SuiteEntry& e : ReadSuiteFile(value())) {
        s.records.push_back({e.path.string(), false, e.scale});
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
        Bad("--oscillator: \"" + k + "\" is not elastic, linear or nonlinear");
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
    } else if (a == "--input") {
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
    } else if (a == "--out") {
      o.outFile = value();
    } else if (a == "--stats") {
      o.statsFile = value();
    } else if (cli::IsQuiet(a)) {
      o.quiet = true;
    } else if (a == "--shard") {
      const std::string& text = value();
      const auto slash = text.find('/');
      const auto whole = [](const std::string& t) -> std::optional<std::size_t> {
        if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos)
          return std::nullopt;
        return static_cast<std::size_t>(std::stoul(t));
      };
      const auto i = slash == std::string::npos ? std::nullopt : whole(text.substr(0, slash));
      const auto n = slash == std::string::npos ? std::nullopt : whole(text.substr(slash + 1));
      if (!i || !n || *n < 1 || *i < 1 || *i > *n)
        Bad("--shard: \"" + text + "\" is not I/N with 1 <= I <= N");
      o.shard = std::make_pair(*i, *n);
    } else if (a == "--shard-from-env") {
      o.shardFromEnv = true;
    } else if (a == "--merge") {
      o.merge = true;
    } else {
      cli::Unknown(a, SpectraUsage());
    }
  }
  if (o.merge && (o.studyOptionGiven || o.shard || o.shardFromEnv))
    Bad("--merge takes the study from its parts: give only --out, --stats, --quiet with it");
  if (o.merge && o.parts.empty()) Bad("--merge needs the part files");
  if (o.shard && o.shardFromEnv) Bad("--shard and --shard-from-env: give one of them");
  return o;
}

void PrepareStudy(SpectraOptions& opts) {
  Study& study = opts.study;
  study.recordDirs = CatalogueRecordDirs(ExecutableDir());
  if (opts.inputFile) {
    ParamTexts texts = DefaultParamTexts();
    for (const auto& [name, text] : LoadInputFile(*opts.inputFile)) texts[name] = text;
    study.params = ReadParamSet(texts);
  }
  if (opts.alpha) study.params.InCycleAlpha = *opts.alpha;
  bool dampingSet = false;
  for (const std::string& s : opts.sets) {
    SetParamByName(study.params, s);
    if (s.rfind("damping=", 0) == 0) dampingSet = true;
  }
  // One damping rule: the rows' dampings are --damping's list when it is
  // given, and the parameter set's damping otherwise; naming both would leave
  // one of them without effect.
  if (opts.dampingGiven && dampingSet)
    Bad("--damping and --set damping= both give the damping ratio: give the dampings with "
        "--damping LIST alone (or one damping with --set damping= alone)");
  if (!opts.dampingGiven && study.kind != OscillatorKind::Elastic)
    study.dampingsPct = {study.params.DampingRatio};
  CheckStudy(study);
}

}  // namespace osc
