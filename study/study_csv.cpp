#include "study/study_csv.h"

#include <charconv>
#include <functional>
#include <vector>

#include "engine/modes.h"
#include "spectra/inelastic_spectrum.h"
#include "study/csv_writer.h"
#include "study/suite_stats.h"

namespace osc {

namespace {

std::string Num(double x) { return FormatShortest(x); }

std::string List(const std::vector<double>& values) {
  std::string s;
  for (double v : values) AppendCsvNumber(s, v);
  return s;
}

// A word for a shell: quoted when it holds anything but safe characters.
std::string ShellWord(const std::string& w) {
  const bool safe = !w.empty() && w.find_first_not_of(
                                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop"
                                      "qrstuvwxyz0123456789_-+=.,:/@%") == std::string::npos;
  if (safe) return w;
  std::string q = "'";
  for (char c : w) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The oscillator's inputs that differ from the defaults, as --set words. The
// damping ratio is left out: every row takes its damping from the --damping
// list the command line gives, and a command line with both would be refused.
std::vector<std::string> ChangedParams(const ParamSet& p) {
  const ParamSet d = DefaultParams();
  std::vector<std::string> words;
  for (const auto& info : kParams) {
    if (info.field == &ParamSet::DampingRatio) continue;
    if (p.*(info.field) != d.*(info.field))
      words.push_back(std::string(info.name) + "=" + Num(p.*(info.field)));
  }
  return words;
}

// A fraction in %, rounded to 12 significant digits so that the rounding of
// the fraction itself (1 - 0.95 = 0.05000000000000004) does not show.
double Percent(double fraction) {
  const double pct = fraction * 100;
  char buf[64];
  const auto written = std::to_chars(buf, buf + sizeof buf, pct, std::chars_format::general, 12);
  double rounded = pct;
  std::from_chars(buf, written.ptr, rounded);
  return rounded;
}

}  // namespace

std::string StudyCommandLine(const Study& study) {
  std::string c = kSpectraProgram;
  const auto add = [&c](const std::string& w) { c += " " + ShellWord(w); };
  for (const auto& r : study.records) {
    add(r.catalogue ? "--record" : "--record-file");
    add(r.given);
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
  add(study.gridText);
  if (!study.ductilityTargets.empty()) {
    add("--ductility");
    add(List(study.ductilityTargets));
  }
  if (study.kind == OscillatorKind::Elastic) {
    if (study.peaks == PeakMode::Samples) {
      add("--peaks");
      add("samples");
    }
  } else {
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
  line(std::string(kSpectraProgram) + " " + kSpectraVersion + " (OSCILAB response spectra)");
  line("command: " + StudyCommandLine(study));
  for (size_t i = 0; i < result.records.size(); ++i) {
    const RecordInfo& r = result.records[i];
    line("record " + std::to_string(i + 1) + ": " + r.given);
    line("  path: " + r.path.string());
    line("  sha256: " + r.sha256);
    line("  scale: " + Num(r.scale) + ", points: " + std::to_string(r.points) +
         ", dt: " + Num(r.dtS) + " s" + (r.uniform ? "" : " (first interval; the spacing varies)") +
         ", duration: " + Num(r.durationS) + " s, PGA: " + Num(r.pgaG) + " g (after scaling)");
  }
  switch (study.kind) {
    case OscillatorKind::Elastic:
      line(std::string("oscillator: elastic (exact linear elastic response, ground acceleration "
                       "linear between samples; steps of at most T/20; peaks ") +
           (study.peaks == PeakMode::Steps ? "at every step" : "at the record's samples") + ")");
      break;
    case OscillatorKind::Linear:
    case OscillatorKind::Nonlinear:
      line(std::string("oscillator: ") + OscillatorKindName(study.kind) +
           " (the mass of each period set on the stiffness; the damping ratio replaced by each "
           "of the dampings)");
      for (const auto& info : kParams) {
        line("  " + std::string(info.name) + " = " + Num(study.params.*(info.field)) + "  (" +
             info.caption + ")");
      }
      break;
  }
  line("dampings (%): " + List(study.dampingsPct));
  line("periods: " + study.gridText + " (" + std::to_string(study.periods.size()) + " periods, " +
       Num(study.periods.front()) + " to " + Num(study.periods.back()) + " s)");
  if (!study.ductilityTargets.empty()) {
    const DuctilitySearch rules;
    line("ductility targets: " + List(study.ductilityTargets) + "; mu within " +
         Num(rules.muTolerance * 100) + " %, eta within " + Num(rules.etaTolerance * 100) +
         " %, strength steps of " + Num(Percent(1 - rules.scanStep)) + " %, eta from " +
         Num(rules.etaMin) + " to " + Num(rules.etaMax));
    line(
        "fy_mn = eta x Peak Resistance and uy_mm = eta x Displacement @ Yield: both scale "
        "with eta, so fy/uy is Peak Resistance / Displacement @ Yield, which equals the "
        "stiffness only when Stiffness x Displacement @ Yield = Peak Resistance");
  }
  line("g = 9.81 m/s^2");
  return b;
}

std::string StudyRowsCsv(const Study& study, const StudyResult& result) {
  std::string out;
  const auto head = [&](const RecordInfo& r, size_t d) {
    std::string l;
    AppendCsvText(l, r.given);
    AppendCsvNumber(l, r.scale);
    AppendCsvNumber(l, study.dampingsPct[d]);
    return l;
  };
  if (!study.ductilityTargets.empty()) {
    out +=
        "record,scale,damping_pct,mu_target,period_s,eta,fy_mn,cy,r,uy_mm,um_mm,mu,sa_g,"
        "trials,converged,status\n";
    for (const DuctilityRow& row : result.ductility) {
      std::string l = head(result.records[row.record], row.damping);
      AppendCsvNumber(l, study.ductilityTargets[row.target]);
      AppendCsvNumber(l, study.periods[row.period]);
      if (row.eta > 0) {
        for (double v : {row.eta, row.fyMn, row.cy, row.r, row.uyMm, row.umMm, row.mu, row.saG})
          AppendCsvNumber(l, v);
      } else {
        l += ",,,,,,,,";  // nothing was found: no numbers
      }
      l += "," + std::to_string(row.trials) + "," + (row.converged ? "1" : "0");
      AppendCsvText(l, row.status);
      out += l + "\n";
    }
    return out;
  }
  const bool elastic = study.kind == OscillatorKind::Elastic;
  out += elastic ? "record,scale,damping_pct,period_s,sd_mm,sv_mm_s,sa_g,psv_mm_s,psa_g\n"
                 : "record,scale,damping_pct,period_s,sd_mm,sa_g,ductility\n";
  for (const SpectrumRow& row : result.spectrum) {
    std::string l = head(result.records[row.record], row.damping);
    AppendCsvNumber(l, study.periods[row.period]);
    if (elastic) {
      for (double v : {row.sdMm, row.svMmS, row.saG, row.psvMmS, row.psaG}) AppendCsvNumber(l, v);
    } else {
      AppendCsvNumber(l, row.sdMm);
      AppendCsvNumber(l, row.saG);
      if (study.kind == OscillatorKind::Nonlinear) {
        AppendCsvNumber(l, row.ductility);
      } else {
        l += ",";  // a linear oscillator has no yield: no ductility demand
      }
    }
    out += l + "\n";
  }
  return out;
}

namespace {

struct Quantity {
  const char* name;
  std::function<double(const SpectrumRow&)> ofSpectrum;
  std::function<double(const DuctilityRow&)> ofDuctility;
};

std::vector<Quantity> QuantitiesOf(const Study& study) {
  if (!study.ductilityTargets.empty()) {
    return {{"eta", {}, [](const DuctilityRow& r) { return r.eta; }},
            {"fy_mn", {}, [](const DuctilityRow& r) { return r.fyMn; }},
            {"cy", {}, [](const DuctilityRow& r) { return r.cy; }},
            {"r", {}, [](const DuctilityRow& r) { return r.r; }},
            {"uy_mm", {}, [](const DuctilityRow& r) { return r.uyMm; }},
            {"um_mm", {}, [](const DuctilityRow& r) { return r.umMm; }},
            {"mu", {}, [](const DuctilityRow& r) { return r.mu; }},
            {"sa_g", {}, [](const DuctilityRow& r) { return r.saG; }}};
  }
  std::vector<Quantity> q = {{"sd_mm", [](const SpectrumRow& r) { return r.sdMm; }, {}}};
  if (study.kind == OscillatorKind::Elastic) {
    q.push_back({"sv_mm_s", [](const SpectrumRow& r) { return r.svMmS; }, {}});
  }
  q.push_back({"sa_g", [](const SpectrumRow& r) { return r.saG; }, {}});
  if (study.kind == OscillatorKind::Elastic) {
    q.push_back({"psv_mm_s", [](const SpectrumRow& r) { return r.psvMmS; }, {}});
    q.push_back({"psa_g", [](const SpectrumRow& r) { return r.psaG; }, {}});
  }
  if (study.kind == OscillatorKind::Nonlinear) {
    q.push_back({"ductility", [](const SpectrumRow& r) { return r.ductility; }, {}});
  }
  return q;
}

void AppendStats(std::string& l, const std::vector<double>& values) {
  const SuiteStats s = ComputeSuiteStats(values);
  for (double v : {s.mean, s.stdDev, s.median, s.sigmaLn, s.p16, s.p84}) AppendCsvNumber(l, v);
  l += "," + std::to_string(s.n);
}

}  // namespace

std::string StudyStatsCsv(const Study& study, const StudyResult& result) {
  const size_t R = study.records.size(), D = study.dampingsPct.size(), P = study.periods.size(),
               M = study.ductilityTargets.size();
  const std::vector<Quantity> quantities = QuantitiesOf(study);
  std::string out;
  if (M > 0) {
    out += "damping_pct,period_s,mu_target,quantity,mean,std,median,sigma_ln,p16,p84,n\n";
    for (size_t d = 0; d < D; ++d)
      for (size_t t = 0; t < M; ++t)
        for (size_t p = 0; p < P; ++p)
          for (const Quantity& q : quantities) {
            std::vector<double> values;
            for (size_t r = 0; r < R; ++r) {
              const DuctilityRow& row = result.ductility[((r * D + d) * M + t) * P + p];
              if (row.converged) values.push_back(q.ofDuctility(row));  // found rows only
            }
            std::string l;
            AppendCsvNumber(l, study.dampingsPct[d]);
            AppendCsvNumber(l, study.periods[p]);
            AppendCsvNumber(l, study.ductilityTargets[t]);
            AppendCsvText(l, q.name);
            AppendStats(l, values);
            out += l + "\n";
          }
    return out;
  }
  out += "damping_pct,period_s,quantity,mean,std,median,sigma_ln,p16,p84,n\n";
  for (size_t d = 0; d < D; ++d)
    for (size_t p = 0; p < P; ++p)
      for (const Quantity& q : quantities) {
        std::vector<double> values;
        for (size_t r = 0; r < R; ++r)
          values.push_back(q.ofSpectrum(result.spectrum[(r * D + d) * P + p]));
        std::string l;
        AppendCsvNumber(l, study.dampingsPct[d]);
        AppendCsvNumber(l, study.periods[p]);
        AppendCsvText(l, q.name);
        AppendStats(l, values);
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
  if (!all.empty() && all.back() == '\n') all.pop_back();
  w.WriteLine(all);
  w.Commit();
}

}  // namespace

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

void WriteStatsCsv(const std::filesystem::path& path, const Study& study,
                   const StudyResult& result) {
  WriteStaged(path, StudyCommentBlock(study, result) + kStatsConventions,
              StudyStatsCsv(study, result));
}

}  // namespace osc
