/*
 * Builds the text of a study's two CSV files, the rows and the statistics over the records, and
 * writes them. Both open with the same block of "# " lines, which gives the command line, the
 * records with their hashes, the oscillator and the conventions, so that a file tells how it was
 * made. The row text comes from the study's kind, while the statistics table is laid out here for
 * every kind. The study must have passed CheckStudy and the result must be complete, because the
 * block reads the first and last period without testing for an empty list. WriteStudyCsv and
 * WriteStatsCsv join the parts and pass them to WriteStaged.
 */
#include "study/study_csv.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/modes.h"
#include "model/version.h"
#include "spectra/inelastic_spectrum.h"
#include "study/csv_writer.h"
#include "study/quantities.h"
#include "study/study_kind.h"
#include "study/suite_stats.h"

namespace osc {

namespace {

std::string Num(double x) { return FormatShortest(x); }

// The commas come from AppendCsvNumber, which writes none before the first value: 5 and 10 give
// "5,10". ShellWord leaves such a list unquoted.
std::string List(const std::vector<double>& values) {
  std::string s;
  for (double v : values) AppendCsvNumber(s, v);
  return s;
}

// The oscillator's inputs that differ from the defaults, as --set words. The
// damping ratio is left out: every row takes its damping from the --damping
// list the command line gives, and a command line with both would be refused.
std::vector<std::string> ChangedParams(const ParamSet& p) {
  const ParamSet d = DefaultParams();
  std::vector<std::string> words;
  for (const auto& info : kParams) {
    if (info.field == &ParamSet::DampingRatio) continue;
    // The comparison is exact, so even a change in the last digit is written out as a --set word.
    if (p.*(info.field) != d.*(info.field))
      words.push_back(std::string(info.name) + "=" + Num(p.*(info.field)));
  }
  return words;
}

}  // namespace

// Quotes a word for a POSIX shell, so that the command line in the header can be pasted back.
// Words made only of the listed characters stay bare. Everything else goes in single quotes, and
// an empty word becomes '' because it would otherwise vanish from the line.
std::string ShellWord(const std::string& w) {
  const bool safe = !w.empty() && w.find_first_not_of(
                                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop"
                                      "qrstuvwxyz0123456789_-+=.,:/@%") == std::string::npos;
  if (safe) return w;
  std::string q = "'";
  // A single quote cannot stand inside single quotes: the quoting is closed, an escaped quote
  // added and the quoting opened again, so it's becomes 'it'\''s'.
  for (char c : w) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Rebuilds a command line from the study's fields, not from what was typed: records listed in a
// suite file appear one by one with their own options. Options at their defaults are mostly left
// out. The thread count is not written, since it does not change the result.
std::string StudyCommandLine(const Study& study) {
  std::string c = kSpectraProgram;
  const auto add = [&c](const std::string& w) { c += " " + ShellWord(w); };
  for (const auto& r : study.records) {
    // The order matters: --component2 and --scale refer to the record option before them, so they
    // must follow it directly.
    add(r.catalogue ? "--record" : "--record-file");
    add(r.given);
    if (!r.component2.empty()) {
      add("--component2");
      add(r.component2);
    }
    if (r.scale != 1) {
      add("--scale");
      add(Num(r.scale));
    }
  }
  add("--oscillator");
  add(OscillatorKindName(study.kind));
  add("--damping");
  add(List(study.dampingsPct));
  add("--periods");
  // The grid goes out as it was given, not as the list of periods it stands for.
  add(study.gridText);
  if (!study.ductilityTargets.empty()) {
    add("--ductility");
    add(List(study.ductilityTargets));
    // Compared with a freshly built DuctilityRules, so a new default there needs no change here.
    // These options are written only along with --ductility.
    if (study.ductilityRules.scanStepPct != DuctilityRules{}.scanStepPct) {
      add("--scan-step");
      add(Num(study.ductilityRules.scanStepPct));
    }
    if (study.ductilityRules.acceptNonmonotonic) add("--accept-nonmonotonic");
    if (study.keepLoopShape) add("--keep-loop-shape");
  }
  if (!study.rotdPercentiles.empty()) {
    add("--rotd");
    add(List(study.rotdPercentiles));
    if (study.rotdStepDeg != 1) {
      add("--rotd-step");
      add(Num(study.rotdStepDeg));
    }
  }
  // The default differs by kind: steps for elastic, samples for the others. Only the other choice
  // is written, so a --peaks that merely repeats the default does not show. If StudyPeakMode
  // changes its defaults, these two tests must change too.
  if (study.kind == OscillatorKind::Elastic) {
    if (StudyPeakMode(study) == PeakMode::Samples) {
      add("--peaks");
      add("samples");
    }
  } else {
    if (StudyPeakMode(study) == PeakMode::Steps) {
      add("--peaks");
      add("steps");
    }
    // The oscillator's inputs matter only to the linear and nonlinear kinds, so an elastic command
    // line carries no --set.
    for (const std::string& w : ChangedParams(study.params)) {
      add("--set");
      add(w);
    }
  }
  return c;
}

std::string StudyCommentBlock(const Study& study, const StudyResult& result) {
  std::string b;
  const auto line = [&b](const std::string& s) { b += "# " + s + "\n"; };
  line(std::string(kSpectraProgram) + " " + BuildVersion() + " (OSCILAB response spectra)");
  line("command: " + StudyCommandLine(study));
  for (size_t i = 0; i < result.records.size(); ++i) {
    const RecordInfo& r = result.records[i];
    line("record " + std::to_string(i + 1) + ": " + r.given);
    line("  path: " + r.path.string());
    line("  sha256: " + r.sha256);
    line("  scale: " + Num(r.scale) + ", points: " + std::to_string(r.points) +
         ", dt: " + Num(r.dtS) + " s" + (r.uniform ? "" : " (first interval; the spacing varies)") +
         ", duration: " + Num(r.durationS) + " s, PGA: " + Num(r.pgaG) + " g (after scaling)");
    if (!r.path2.empty()) {
      line("  component 2: " + r.path2.string());
      line("  component 2 sha256: " + r.sha256Of2);
      // points and points2 are the lengths of the two files before cutting. With 4000 and 3990
      // points, the line says that the first 3990 of each are used.
      line("  component 2 points: " + std::to_string(r.points2) +
           (r.points2 == r.points
                ? std::string()
                : "; the components differ in length: the first " +
                      std::to_string(std::min(r.points, r.points2)) + " points of each are used"));
    }
  }
  // A record listed twice counts twice in the statistics: said here too.
  for (size_t i = 0; i < study.records.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      const StudyRecord &a = study.records[j], &b = study.records[i];
      if (a.given == b.given && a.catalogue == b.catalogue && a.scale == b.scale) {
        line("note: records " + std::to_string(j + 1) + " and " + std::to_string(i + 1) +
             " are the same record with the same scale; each counts in the statistics");
        // One note per repeated record, against its earliest match: if records 1, 2 and 3 are
        // equal, the notes name 1 and 2, then 1 and 3.
        break;
      }
    }
  switch (study.kind) {
    case OscillatorKind::Elastic:
      line(std::string("oscillator: elastic (exact linear elastic response, ground acceleration "
                       "linear between samples; steps of at most T/20; peaks ") +
           (StudyPeakMode(study) == PeakMode::Steps ? "at every step" : "at the record's samples") +
           ")");
      break;
    case OscillatorKind::Linear:
    case OscillatorKind::Nonlinear:
      line(std::string("oscillator: ") + OscillatorKindName(study.kind) +
           " (the mass of each period set on the stiffness; the damping ratio replaced by each "
           "of the dampings)");
      // Every input is listed, defaults included, whereas the command line shows only the changed
      // ones; the file stays readable on its own if a default changes later.
      for (const auto& info : kParams) {
        line("  " + std::string(info.name) + " = " + Num(study.params.*(info.field)) + "  (" +
             info.caption + ")");
      }
      // At the record's samples (the default) the rows are the analysis
      // sweep's numbers and the header says nothing more.
      if (StudyPeakMode(study) == PeakMode::Steps) {
        line(study.ductilityTargets.empty()
                 ? "peaks: at every Runge-Kutta substep"
                 : "peaks: at every Runge-Kutta substep; R against the elastic peak displacement "
                   "at every step of at most T/20");
      }
      break;
  }
  // Turning by 180 deg only reverses the sign of the combined displacement and leaves its peak the
  // same, so that angle is left out: a step of 1 deg gives 180 angles.
  if (!study.rotdPercentiles.empty()) {
    line("rotd: percentiles " + List(study.rotdPercentiles) +
         " of the peaks of u1 cos(theta) + u2 sin(theta) over theta = 0 to 180 deg (excluded) "
         "by " +
         Num(study.rotdStepDeg) +
         " deg, u1 and u2 the components' displacements; linear between order statistics; "
         "sd_mm is the RotD value, psv_mm_s = w sd, psa_g = w^2 sd / g; sv_mm_s and sa_g empty");
  }
  line("dampings (%): " + List(study.dampingsPct));
  // front() and back() need at least one period, which CheckStudy demands. They are the ends of
  // the list as it stands, not a computed minimum and maximum.
  line("periods: " + study.gridText + " (" + std::to_string(study.periods.size()) + " periods, " +
       Num(study.periods.front()) + " to " + Num(study.periods.back()) + " s)");
  if (!study.ductilityTargets.empty()) {
    const DuctilityRules& rules = study.ductilityRules;
    // The tolerances are fractions and are multiplied by 100 for print, so 0.01 reads as 1 %;
    // scanStepPct is in percent already.
    line("ductility targets: " + List(study.ductilityTargets) + "; mu within " +
         Num(rules.muTolerance * 100) + " %, eta within " + Num(rules.etaTolerance * 100) +
         " %, strength steps of " + Num(rules.scanStepPct) +
         " % (of 1 % where the demand is non-monotonic), strengths from " + Num(rules.etaMin) +
         " to " + Num(rules.etaMax) + " x the elastic strength");
    line(std::string("non-monotonic rows (status converged-nonmonotonic): ") +
         (rules.acceptNonmonotonic ? "accepted as converged" : "not counted as converged"));
    line(std::string("loop shape: ") +
         (study.keepLoopShape ? "Kappa of the entered system kept for every strength factor"
                              : "Kappa derived from each strength factor's Peak Resistance"));
    line(
        "fy_mn = eta x Peak Resistance and uy_mm = eta x Displacement @ Yield: both scale "
        "with eta, so fy/uy is Peak Resistance / Displacement @ Yield, which equals the "
        "stiffness only when Stiffness x Displacement @ Yield = Peak Resistance");
  }
  line("g = 9.81 m/s^2");
  return b;
}

std::string StudyRowsCsv(const Study& study, const StudyResult& result) {
  return KindOf(study).RowsCsv(study, result);
}

namespace {

// The order of the values must match the end of each header in StudyStatsCsv: mean, std, median,
// sigma_ln, p16, p84, n.
void AppendStats(std::string& l, const SuiteStats& s) {
  for (double v : {s.mean, s.stdDev, s.median, s.sigmaLn, s.p16, s.p84}) AppendCsvNumber(l, v);
  l += "," + std::to_string(s.n);
}

}  // namespace

// Writes one line per damping, target or percentile, period and quantity. CheckStudy allows
// ductility targets only with the nonlinear oscillator and RotD only with the elastic one, so M
// and Q are never both above 0 and one index t serves both. With neither, the t loop still runs
// once. Two dampings, three targets and ten periods give 60 lines per quantity.
std::string StudyStatsCsv(const Study& study, const StudyResult& result) {
  const size_t D = study.dampingsPct.size(), P = study.periods.size(),
               M = study.ductilityTargets.size(), Q = study.rotdPercentiles.size();
  const std::vector<QuantityInfo> quantities = StatsQuantities(study);
  std::string out = M > 0 ? "damping_pct,period_s,mu_target,quantity,mean,std,median,sigma_ln,p16,"
                            "p84,n\n"
                    : Q > 0
                        ? "damping_pct,rotd,period_s,quantity,mean,std,median,sigma_ln,p16,p84,n\n"
                        : "damping_pct,period_s,quantity,mean,std,median,sigma_ln,p16,p84,n\n";
  // t: the ductility target, or the RotD percentile.
  for (size_t d = 0; d < D; ++d)
    for (size_t t = 0; t < std::max<size_t>(std::max(M, Q), 1); ++t)
      for (size_t p = 0; p < P; ++p)
        for (const QuantityInfo& q : quantities) {
          std::string l;
          AppendCsvNumber(l, study.dampingsPct[d]);
          // The percentile comes before the period but the ductility target after it, as in the
          // headers above; moving either append would shift the columns.
          if (Q > 0) AppendCsvNumber(l, study.rotdPercentiles[t]);
          AppendCsvNumber(l, study.periods[p]);
          if (M > 0) AppendCsvNumber(l, study.ductilityTargets[t]);
          AppendCsvText(l, q.column);
          AppendStats(l, SuiteStatsAt(result, q.q, d, t, p));
          out += l + "\n";
        }
  return out;
}

namespace {

void WriteStaged(const std::filesystem::path& path, const std::string& comments,
                 const std::string& body) {
  StagedCsvWriter w(path);
  // WriteLine adds the line feed; the texts end with one already.
  std::string all = comments + body;
  // Only one line feed is removed, so the file ends with exactly the one WriteLine adds. The empty
  // test comes first because back() on an empty string is undefined.
  if (!all.empty() && all.back() == '\n') all.pop_back();
  w.WriteLine(all);
  // Commit comes last, so an exception while writing leaves the staged file uncommitted.
  w.Commit();
}

}  // namespace

// Both texts are complete before WriteStaged creates its writer, so an error while building them
// occurs before the file is touched.
void WriteStudyCsv(const std::filesystem::path& path, const Study& study,
                   const StudyResult& result) {
  WriteStaged(path, StudyCommentBlock(study, result), StudyRowsCsv(study, result));
}

// How the statistics file's columns are computed.
const char* const kStatsConventions =
    "# statistics over the records of each row: mean; std, the sample standard deviation "
    "(divisor n - 1, 0 when n = 1); median = exp(mean of ln x); sigma_ln, the sample standard "
    "deviation of ln x; p16 = exp(mean ln x - sigma_ln), p84 = exp(mean ln x + sigma_ln) "
    "(lognormal; nan when a value is 0 or less); n, the records counted (constant-ductility "
    "rows: the converged ones only)\n";

// The conventions text brings its own "# " and closing line feed, so it extends the comment block
// and the header row starts on a fresh line.
void WriteStatsCsv(const std::filesystem::path& path, const Study& study,
                   const StudyResult& result) {
  WriteStaged(path, StudyCommentBlock(study, result) + kStatsConventions,
              StudyStatsCsv(study, result));
}

}  // namespace osc
