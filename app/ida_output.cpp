/*
 * Turns a finished IdaReport into CSV text and writes the files asked for. Each table is built as
 * one complete string, and WriteIdaFiles puts the same comment block in front of each, stages all
 * files, commits them and then prints the summary. The builders match records by position: entry i
 * of opts->records, info and results must belong to the same record. The fragility fit is made
 * once and serves both its file and the summary.
 */
#include "app/ida_output.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/cli_common.h"
#include "collapse/fractile_curves.h"
#include "model/number_text.h"
#include "study/csv_writer.h"
#include "study/ida_capacities.h"
#include "study/study_csv.h"  // ShellWord

namespace osc {

namespace {

std::string Num(double v) { return FormatShortest(v); }

// A failure is tested first, as a failed run has no collapse result to report. A run marked as a
// resurrection collapsed although a stronger one did not: with collapse at 0.8 g and survival at
// 0.9 g, the note ends in "(up to 0.9 g)".
std::string RunStatus(const RecordTrace& t, const TraceRun& run) {
  if (run.outcome.failed) return "failed: " + run.outcome.message;
  if (!run.outcome.collapsed) return "no collapse";
  std::string s = "collapse at t = " + Num(run.outcome.collapseTimeS) + " s";
  if (run.resurrection) {
    s += "; resurrection: no collapse at a higher IM (up to " + Num(t.imNonCollapse) + " g)";
  }
  return s;
}

}  // namespace

// Needs the results as well as the setup, since im1 and the file's IM come from them. It leaves
// out threads, output paths and shards, so that the same study gets the same block however it was
// run.
std::string IdaCommentBlock(const IdaReport& r) {
  const IdaOptions& o = *r.opts;
  const IdaSetup& s = *r.setup;
  std::string b;
  const auto line = [&b](const std::string& t) { b += "# " + t + "\n"; };
  line(cli::VersionLine("oscilab-ida") + ", incremental dynamic analysis");
  // A fixed name, not the caller's, so files written through another program carry the same
  // command.
  std::string cmd = "oscilab-ida";
  for (const std::string& a : o.studyArgs) cmd += " " + ShellWord(a);
  line("command: " + cmd);
  for (size_t i = 0; i < r.info.size(); ++i) {
    const IdaRecordInfo& in = r.info[i];
    line("record " + std::to_string(i + 1) + ": " + o.records[i].given);
    line("  path: " + in.path);
    line("  sha256: " + in.sha256);
    line("  points: " + std::to_string(in.points) + ", dt: " + Num(in.dtS) +
         " s, duration: " + Num(in.durationS) + " s, PGA: " + Num(in.pgaG) + " g (as in the file)");
    // A file with an IM of 0.4 g and a suite scale of 1.5 shows an im1 of 0.6 g.
    line("  suite scale: " + Num(o.records[i].scale) + ", im1: " + Num(r.results[i].im1) +
         " g (the file's IM " + Num(r.results[i].imFile) + " g times the suite scale)");
  }
  line("oscillator: NONLINEAR (degrading), initial period " + Num(InitialPeriod(s.derived)) + " s");
  // Driven by the kParams table through member pointers into the derived parameters, so a
  // parameter added there is listed here without further change.
  for (const auto& p : kParams)
    line("  " + std::string(p.name) + " = " + Num(s.derived.*(p.field)) + "  (" + p.caption + ")");
  std::string c = "collapse: |displacement| at the end of a record interval beyond ";
  // A value of 0 means that the line has no zero-force point to test against, and the clause is
  // left out.
  if (s.rule.zeroForceMm > 0)
    c += "the post-peak line's zero-force point, " + Num(s.rule.zeroForceMm) + " mm";
  if (o.muCap) {
    // The word "or" appears only if the first criterion was written. YieldDisp is in metres, hence
    // the 1000: a cap of 8 with a yield displacement of 0.02 m reads 160 mm.
    c += std::string(s.rule.zeroForceMm > 0 ? ", or " : "") + "a ductility demand of " +
         Num(*o.muCap) + " (" + Num(*o.muCap * s.derived.YieldDisp * 1000) + " mm)";
  }
  line(c + "; a collapsing run stops there");
  const double T = MeasurePeriod(s.im, s.derived);
  line("intensity measure: " + s.im.Name() + " = " +
       (s.im.kind == IntensityMeasure::Kind::Pga
            ? std::string("peak ground acceleration")
            : Num(s.im.dampingPct) +
                  " % pseudo-spectral acceleration (exact linear elastic "
                  "oscillator) at T = " +
                  Num(T) + " s") +
       ", g; a run at IM x scales the file's accelerations by x / (the file's IM)");
  line("trace: at most " + std::to_string(s.rules.runs) + " runs per record; hunt from " +
       Num(s.rules.imStart) + " g in steps of " + Num(s.rules.imStep) + " g growing by " +
       Num(s.rules.stepGrowth) + " g; bisection until the bracket is within " +
       Num(s.rules.tolerance) + " x the collapsing IM; the runs left fill the widest gaps below; " +
       (o.rules.imMax > 0 ? "IM at most " + Num(o.rules.imMax) + " g"
                          : "IM at most " + Num(s.maxScale) + " x im1"));
  line(
      "columns: scale, the factor on the file's accelerations (oscilab-batch --scale); im, g; "
      "mu, peak ductility demand; um_mm, peak |displacement|, mm; residual_mm, displacement at "
      "the record's end, mm (empty when the run stopped at collapse)");
  return b;
}

// Writes a row per run, in the order the trace holds them, numbered from 1 within each record.
// Both branches below must fill the same nine columns.
std::string IdaRunsCsv(const IdaReport& r) {
  std::string out = "record,scale,run,im,collapsed,mu,um_mm,residual_mm,status\n";
  for (size_t i = 0; i < r.results.size(); ++i) {
    const IdaRecordResult& res = r.results[i];
    for (size_t k = 0; k < res.trace.runs.size(); ++k) {
      const TraceRun& run = res.trace.runs[k];
      std::string l;
      AppendCsvText(l, r.opts->records[i].given);
      AppendCsvNumber(l, res.ScaleOf(run.im));
      AppendCsvNumber(l, static_cast<double>(k + 1));
      AppendCsvNumber(l, run.im);
      if (run.outcome.failed) {
        // Four empty cells, for collapsed, mu, um_mm and residual_mm, so the status still lands in
        // the ninth column.
        l += ",,,,";
      } else {
        AppendCsvText(l, run.outcome.collapsed ? "yes" : "no");
        AppendCsvNumber(l, run.outcome.mu);
        AppendCsvNumber(l, run.outcome.umMm);
        // The comma is written even without a residual, because a run stopped at collapse has none
        // and its cell must stay, empty.
        l += ",";
        if (run.outcome.residualMm) l += Num(*run.outcome.residualMm);
      }
      AppendCsvText(l, RunStatus(res.trace, run));
      out += l + "\n";
    }
  }
  return out;
}

std::string IdaCapacitiesCsv(const IdaReport& r) {
  std::vector<std::string> names;
  for (size_t i = 0; i < r.results.size(); ++i) names.push_back(r.opts->records[i].given);
  return IdaCapacitiesTable(names, r.results);
}

// A record that never collapsed still counts: its highest IM enters as a lower bound on its
// capacity. Collapses at 0.8 and 1.1 g and one record still standing at 2 g give caps {0.8, 1.1}
// and censored {2}. Failed records enter neither list. The result is empty when no fit can be
// made.
std::optional<FragilityFit> IdaFit(const IdaReport& r) {
  std::vector<double> caps, censored;
  for (const IdaRecordResult& res : r.results) {
    if (res.trace.end == TraceEnd::Collapsed) caps.push_back(res.trace.imCollapse);
    if (res.trace.end == TraceEnd::Censored) censored.push_back(res.trace.imHighest);
  }
  return FitFragility(caps, censored);
}

// Failed records are left out of n_records, as they are of the fit: of 10 records with 7
// collapsed, 2 censored and 1 failed, the row shows 7 and 9.
std::string IdaFragilityCsv(const IdaReport& r, const FragilityFit& fit) {
  int collapsed = 0, counted = 0;
  std::vector<double> caps;
  for (const IdaRecordResult& res : r.results) {
    if (res.trace.end == TraceEnd::Failed) continue;
    ++counted;
    if (res.trace.end == TraceEnd::Collapsed) {
      ++collapsed;
      caps.push_back(res.trace.imCollapse);
    }
  }
  // One flag governs both the header and the row, keeping their columns equal in number. A median
  // of 1.2 g against a design IM of 0.6 g gives a margin of 2.
  const bool margin = r.opts->designIm.has_value();
  std::string out = std::string("median_im,beta_ln,n_collapsed,n_records,method") +
                    (margin ? ",design_im,margin" : "") + "\n";
  out += Num(fit.median) + "," + Num(fit.beta) + "," + std::to_string(collapsed) + "," +
         std::to_string(counted) + "," + fit.method;
  if (margin) out += "," + Num(*r.opts->designIm) + "," + Num(fit.median / *r.opts->designIm);
  // The first newline ends the fit's row and the second leaves the blank line that separates the
  // two tables.
  out += "\n\nim,p_collapse\n";
  for (const auto& [im, p] : FragilityGrid(fit, caps)) out += Num(im) + "," + Num(p) + "\n";
  return out;
}

// Hands over the traces of all records, failed ones too; the count in each row is the one
// FractileCurves returns.
std::string IdaCurvesCsv(const IdaReport& r) {
  std::vector<RecordTrace> traces;
  for (const IdaRecordResult& res : r.results) traces.push_back(res.trace);
  std::string out = "mu,im_p16,im_p50,im_p84,n_records\n";
  for (const FractileRow& row : FractileCurves(traces)) {
    out += Num(row.mu) + "," + Num(row.p16) + "," + Num(row.p50) + "," + Num(row.p84) + "," +
           std::to_string(row.records) + "\n";
  }
  return out;
}

namespace {

std::unique_ptr<StagedCsvWriter> Staged(const std::string& path, const std::string& text) {
  auto w = std::make_unique<StagedCsvWriter>(path);
  // The whole text goes out as a single "line", without its last newline because WriteLine ends
  // the line itself. The text must therefore end in a newline, or its last character would be
  // lost.
  w->WriteLine(std::string_view(text).substr(0, text.empty() ? 0 : text.size() - 1));
  return w;
}

}  // namespace

int WriteIdaFiles(const IdaReport& r, const char* program) {
  const IdaOptions& o = *r.opts;
  const std::string head = IdaCommentBlock(r);
  // Fitted only on request, so a fit that holds a value implies that fragilityFile is set; the
  // code below dereferences the name on that ground.
  const std::optional<FragilityFit> fit = o.fragilityFile ? IdaFit(r) : std::nullopt;
  std::vector<std::unique_ptr<StagedCsvWriter>> files;
  files.push_back(Staged(o.outFile, head + IdaRunsCsv(r)));
  if (o.capacitiesFile) files.push_back(Staged(*o.capacitiesFile, head + IdaCapacitiesCsv(r)));
  if (fit) {
    const std::string how =
        "# fragility: P(collapse | im) = Phi((ln im - ln median_im) / beta_ln) over the collapse "
        "capacities im_collapse; method moments: median = exp(mean ln im_c), beta = sample "
        "standard deviation of ln im_c; mle-censored: maximum likelihood with each record that "
        "did not collapse counted as ln im_c above its highest im (1 - Phi); failed records left "
        "out; margin = median_im / design_im\n";
    files.push_back(Staged(*o.fragilityFile, head + how + IdaFragilityCsv(r, *fit)));
  }
  if (o.curvesFile) {
    const std::string how =
        "# fractile curves: at each ductility mu, the im at which each record's curve (straight "
        "between (0, 0) and its non-collapsing runs below the capacity, flat at im_collapse "
        "beyond) first reaches mu, inf for a record that did not; fractiles linear between "
        "order statistics at p (n - 1)\n";
    files.push_back(Staged(*o.curvesFile, head + how + IdaCurvesCsv(r)));
  }
  // Two loops, not one: every file is closed before the first is committed, so an error thrown
  // while closing leaves none of them committed.
  for (auto& f : files) f->Close();
  for (auto& f : files) f->Commit();

  size_t runs = 0, collapsed = 0, censored = 0, failed = 0;
  for (const IdaRecordResult& res : r.results) {
    runs += res.trace.runs.size();
    collapsed += res.trace.end == TraceEnd::Collapsed;
    censored += res.trace.end == TraceEnd::Censored;
    failed += res.trace.end == TraceEnd::Failed;
  }
  // Silences standard output only; failed records and a missing fit are still reported on stderr.
  if (!o.quiet) {
    std::printf("Traced %zu record(s) in %zu runs: %s\n", r.results.size(), runs,
                o.outFile.c_str());
    std::printf("Collapsed: %zu; no collapse up to the highest IM: %zu; failed: %zu\n", collapsed,
                censored, failed);
    if (fit) {
      std::printf("Fragility (%s): median IM %s g, beta %s: %s\n", fit->method.c_str(),
                  Num(fit->median).c_str(), Num(fit->beta).c_str(), o.fragilityFile->c_str());
      if (o.designIm) std::printf("Collapse margin: %s\n", Num(fit->median / *o.designIm).c_str());
    }
  }
  // A failed record is named here but does not change the return value.
  for (size_t i = 0; i < r.results.size(); ++i)
    if (r.results[i].trace.end == TraceEnd::Failed)
      std::fprintf(stderr, "%s: %s: %s\n", program, o.records[i].given.c_str(),
                   r.results[i].trace.failure.c_str());
  // By now the other files are committed and stay; the 1 tells a calling script that the fragility
  // file is missing.
  if (o.fragilityFile && !fit) {
    std::fprintf(stderr,
                 "%s: --fragility: a lognormal fit needs at least two different collapse "
                 "capacities (%zu record(s) collapsed); %s not written\n",
                 program, collapsed, o.fragilityFile->c_str());
    return 1;
  }
  return 0;
}

}  // namespace osc
