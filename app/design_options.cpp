/*
 * Reads the target, scaling and sliding-block options one at a time and checks them as a group
 * afterwards. ParseDesignOption stores values and notes the names of options that depend on
 * another one, because that other option may come later on the line. CheckDesignOptions then goes
 * through those notes once everything is known, so it must run after the last argument is parsed.
 * A TargetFit can exist without a fit having been asked for; whether atS or loS is set is what
 * tells.
 */
#include "app/design_options.h"

#include <cmath>

#include "app/cli_common.h"
#include "app/spectra_options.h"
#include "model/number_text.h"
#include "spectra/period_grid.h"

namespace osc {

const char* const kDesignUsage =
    "Target spectrum and scaling:\n"
    "  --target SPEC        a target spectrum (PSA, g): asce7-16:sds=S,sd1=S,tl=T,\n"
    "                       ec8:type=1|2,ground=A..E,ag=G[,damping=5][,importance=1]\n"
    "                       (ag in g on ground A, multiplied by the importance factor)\n"
    "                       or file:PATH (a CSV period_s,psa_g, interpolated log-log)\n"
    "  --target-out FILE    write the target at the grid's periods (period_s,psa_g)\n"
    "  --fit TA:TB          fit each record's 5 % elastic spectrum to the target over\n"
    "                       the grid periods from TA to TB s (at least 3 of them)\n"
    "  --fit-at T1          fit each record to the target at period T1 alone\n"
    "  --suite-rule R       the suite factor's rule: asce (mean >= 90 % of the target at\n"
    "                       every fit period, the default) or ec8 (that, and the mean PGA\n"
    "                       at least the target at T = 0)\n"
    "  --max-scale F        flag records scaled by more than F (default 10)\n"
    "  --scales FILE        write path,scale,fit_factor,suite_factor,misfit_ln (readable\n"
    "                       as a --suite file: the scaled suite)\n"
    "\n"
    "Sliding block (--oscillator sliding):\n"
    "  --yield-coefficients LIST  yield accelerations k_y in g, e.g. 0.05,0.1,0.2\n"
    "  --one-way            slide only while the ground acceleration exceeds +k_y g\n"
    "\n";

namespace {

using cli::Bad;

// Refuses zero, negative values, NaN and infinity, so fit periods are finite and positive from
// here on.
double FitPeriod(const std::string& opt, const std::string& text) {
  const auto v = ParseNumber(text);
  if (!v || !std::isfinite(*v) || !(*v > 0)) Bad(opt + ": \"" + text + "\" is not a period > 0 s");
  return *v;
}

}  // namespace

// When the result is false, i and d are unchanged, so the caller can offer the same argument to
// another parser.
bool ParseDesignOption(const std::vector<std::string>& args, std::size_t& i, DesignOptions& d) {
  const std::string& a = args[i];
  const auto value = [&]() -> const std::string& { return cli::ValueOf(args, i); };
  // Creates the TargetFit on first use and returns the same one later, so --suite-rule and
  // --max-scale may stand before or after --fit.
  const auto fit = [&]() -> TargetFit& {
    if (!d.fit) d.fit = TargetFit{};
    return *d.fit;
  };
  if (a == "--oscillator") {
    // Looks ahead without moving i. Another oscillator kind, or a missing value, is left to the
    // caller.
    if (i + 1 >= args.size() || args[i + 1] != "sliding") return false;
    ++i;
    d.sliding = true;
  } else if (a == "--target") {
    d.target = ParseTargetSpec(value());
  } else if (a == "--target-out") {
    d.targetOut = value();
    // Only noted here, since --target may still follow; the name stored is the one the later
    // message shows.
    d.needTarget.push_back(a);
  } else if (a == "--fit" || a == "--fit-at") {
    const std::string& text = value();
    // d.fit alone would not do as a test: an earlier --suite-rule or --max-scale may have created
    // it without any period.
    if (d.fit && (d.fit->atS || d.fit->loS)) Bad(a + ": give one of --fit and --fit-at, once");
    if (a == "--fit-at") {
      fit().atS = FitPeriod(a, text);
    } else {
      // "0.2:1.5" gives a lower bound of 0.2 and an upper bound of 1.5. Equal bounds are refused;
      // a single period is what --fit-at is for.
      const auto colon = text.find(':');
      if (colon == std::string::npos) Bad("--fit: \"" + text + "\" is not TA:TB (s)");
      const double lo = FitPeriod(a, text.substr(0, colon));
      const double hi = FitPeriod(a, text.substr(colon + 1));
      if (!(lo < hi)) Bad("--fit: \"" + text + "\": TA must be below TB");
      fit().loS = lo;
      fit().hiS = hi;
    }
    d.needTarget.push_back(a);
  } else if (a == "--suite-rule") {
    const std::string& r = value();
    if (r == "asce") {
      fit().rule = SuiteRule::Asce;
    } else if (r == "ec8") {
      fit().rule = SuiteRule::Ec8;
    } else {
      Bad("--suite-rule: \"" + r + "\" is not asce or ec8");
    }
    d.ruleGiven = true;
    d.needFit.push_back(a);
  } else if (a == "--max-scale") {
    const std::string& text = value();
    const double f = cli::PositiveNumber(a, text);
    // PositiveNumber lets infinity through, and an infinite cap could never flag a record.
    if (!std::isfinite(f)) Bad("--max-scale: \"" + text + "\" is not a finite number");
    fit().maxScale = f;
    d.maxScaleGiven = true;
    d.needFit.push_back(a);
  } else if (a == "--scales") {
    d.scalesFile = value();
    d.needFit.push_back(a);
  } else if (a == "--yield-coefficients") {
    const std::string& text = value();
    // A repeated option replaces the earlier list and does not extend it.
    d.slidingStudy.yieldCoefficients = ParseNumberList(text, "--yield-coefficients");
    // One unusable value refuses the whole list, and the message names that value beside the text
    // as typed.
    for (double ky : d.slidingStudy.yieldCoefficients)
      if (!(ky > 0) || !std::isfinite(ky))
        Bad("--yield-coefficients \"" + text + "\": k_y " + FormatNumber(ky) +
            " must be greater than 0 (g)");
    d.needSliding.push_back(a);
  } else if (a == "--one-way") {
    d.slidingStudy.oneWay = true;
    d.needSliding.push_back(a);
  } else {
    return false;
  }
  return true;
}

// The order matters: missing companions are reported first, then what the sliding block does not
// take, and last the target is tried on the periods, which needs the study's grid to be in place.
void CheckDesignOptions(const SpectraOptions& opts) {
  const DesignOptions& d = opts.design;
  const Study& s = opts.study;
  const bool hasFit = d.fit && (d.fit->atS || d.fit->loS);
  // front() is the first such option on the line, so of several the message names the earliest.
  if (!d.target && !d.needTarget.empty()) Bad(d.needTarget.front() + ": give --target SPEC");
  if (!hasFit && !d.needFit.empty())
    Bad(d.needFit.front() + ": only with --fit TA:TB or --fit-at T1");
  if (!d.sliding && !d.needSliding.empty())
    Bad(d.needSliding.front() + ": only with --oscillator sliding");
  if (d.sliding) {
    // The fit options and --target-out need no test in this branch: the checks above demand a
    // target for them, and a target is refused just below.
    if (d.slidingStudy.yieldCoefficients.empty())
      Bad("--oscillator sliding: give the yield coefficients, --yield-coefficients LIST (g)");
    if (d.target) Bad("--target: a target spectrum is not used by the sliding block");
    if (opts.statsFile || opts.plotFile)
      Bad(std::string(opts.statsFile ? "--stats" : "--plot") +
          ": not written for the sliding block (its file holds every record's rows)");
    if (opts.shard || opts.shardFromEnv || opts.merge)
      Bad("--oscillator sliding runs in one process (it is fast): give no --shard or --merge");
    // Periods count as given when the grid text is anything other than "lo".
    if (opts.dampingGiven || s.gridText != "lo" || !s.ductilityTargets.empty() || opts.inputFile ||
        !opts.sets.empty() || opts.alpha || s.peaks.has_value())
      Bad("--oscillator sliding: the rigid block has no damping, periods, ductility, "
          "parameters or peak mode; give only records, --yield-coefficients and --one-way");
    return;
  }
  // A shard holds just part of the records, while the suite factor depends on all of them; the
  // target therefore belongs to the merge.
  if (d.target && (opts.shard || opts.shardFromEnv))
    Bad("--target: give it (and its outputs) with the --merge of the parts");
  if (d.target && !opts.merge) {
    // The values are discarded; the calls are made for the exception they throw, so that a period
    // outside the target stops the run here.
    for (double T : s.periods) (void)d.target->PsaG(T);  // a file target must cover the grid
    if (hasFit)
      for (double T : FitPeriods(s, *d.fit)) (void)d.target->PsaG(T);
  }
}

// Adds to the list and leaves entries already there alone. Each path is paired with its option
// name.
void AppendDesignOutputs(const SpectraOptions& opts, std::vector<RunFile>& outputs) {
  if (opts.design.targetOut) outputs.push_back({"--target-out", *opts.design.targetOut});
  if (opts.design.scalesFile) outputs.push_back({"--scales", *opts.design.scalesFile});
}

}  // namespace osc
