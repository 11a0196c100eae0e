/*
 * Fits a study's records to a target spectrum and writes the outcome as text. ScaleSuite takes the
 * periods from FitPeriods, finds one factor per record from its PSA there, then one common factor
 * from all the fitted spectra together. The resulting SuiteScaling lists its records in the
 * study's order, and the writers match the two by index, so they need the same study that was
 * scaled. TargetCommentLines and ScalesCsv report that result, while TargetCsv and
 * WithTargetColumn need only the target, evaluated at the grid's periods or at those read from
 * statistics rows.
 */
#include "study/suite_scaling.h"

#include <algorithm>
#include <cmath>

#include "model/error.h"
#include "model/number_text.h"
#include "model/params.h"  // kGravity
#include "spectra/elastic_spectrum.h"
#include "spectra/rotd_spectrum.h"
#include "study/csv_writer.h"
#include "study/record_pair.h"

namespace osc {

namespace {

std::string Num(double x) { return FormatShortest(x); }

[[noreturn]] void Bad(const std::string& why) { throw Error(Error::Kind::Input, why); }

// A grid period written with fewer digits than the grid holds still counts.
constexpr double kSlack = 1e-9;

// Needs either atS or both loS and hiS set, since the optionals are dereferenced unchecked.
std::string FitText(const TargetFit& fit) {
  return fit.atS ? "--fit-at " + Num(*fit.atS) : "--fit " + Num(*fit.loS) + ":" + Num(*fit.hiS);
}

// The record's peak ground acceleration (g) with its own scale.
double PgaG(const RawRecord& raw) {
  double pga = 0;
  for (double a : raw.acc) pga = std::max(pga, std::fabs(a) / kGravity);
  return pga;
}

RawRecord ReadStudyRecord(const Study& study, std::size_t index) {
  const StudyRecord& r = study.records[index];
  return ReadScaledRecord(r, StudyRecordPath(r, study), nullptr);
}

std::vector<double> ElasticPsa(const RawRecord& raw, const std::vector<double>& periods) {
  std::vector<double> psa;
  for (double T : periods) psa.push_back(ElasticResponse(raw, 1.0, T, 0.05).psaG);
  return psa;
}

}  // namespace

// A single period is returned as given, on the grid or not. A range needs a non-empty grid in
// ascending order, whose first and last periods serve as its bounds; a reversed range such as 2 to
// 1 selects nothing and fails the count below.
std::vector<double> FitPeriods(const Study& study, const TargetFit& fit) {
  if (fit.atS) return {*fit.atS};
  const double lo = *fit.loS, hi = *fit.hiS;
  const std::vector<double>& grid = study.periods;
  if (lo < grid.front() * (1 - kSlack) || hi > grid.back() * (1 + kSlack))
    Bad(FitText(fit) + ": the range lies outside the grid's periods " + Num(grid.front()) + " to " +
        Num(grid.back()) + " s");
  std::vector<double> periods;
  // With a grid period of 1/3 s and hi typed as 0.3333333333, a plain T <= hi would drop the
  // period; the relative slack of 1e-9 raises the limit to about 0.3333333336 and keeps it.
  for (double T : grid)
    if (T >= lo * (1 - kSlack) && T <= hi * (1 + kSlack)) periods.push_back(T);
  if (periods.size() < 3)
    Bad(FitText(fit) + ": " + std::to_string(periods.size()) +
        " grid period(s) in the range; the fit needs at least 3 (widen the range or use a "
        "finer --periods grid)");
  return periods;
}

std::vector<double> FitSpectrumOf(const Study& study, std::size_t index,
                                  const std::vector<double>& periods) {
  if (study.rotdPercentiles.empty()) return ElasticPsa(ReadStudyRecord(study, index), periods);
  // A study of rotated spectra fits the first percentile asked for, at 5 %
  // damping, peaks at every step: the PSA of the RotD rows at 5 %.
  RawRecord first = ReadStudyRecord(study, index);
  const RawRecord second = ReadSecondComponent(study.records[index], first, nullptr, nullptr);
  std::vector<double> psa;
  // The percentile is taken over the angles at each period separately, so no single angle has to
  // govern the whole spectrum.
  for (double T : periods) {
    const std::vector<double> peaks =
        RotdAnglePeaks(first, second, T, 0.05, PeakMode::Steps, study.rotdStepDeg);
    psa.push_back(
        ElasticPeaksOf(T, LinearPercentile(peaks, study.rotdPercentiles.front()), 0, 0).psaG);
  }
  return psa;
}

SuiteScaling ScaleSuite(const Study& study, const TargetSpectrum& target, const TargetFit& fit,
                        const FitSpectrum& spectrum) {
  SuiteScaling s;
  s.periods = FitPeriods(study, fit);
  for (double T : s.periods) s.targetPsa.push_back(target.PsaG(T));
  std::vector<std::vector<double>> fitted;
  std::vector<double> pga;
  for (std::size_t i = 0; i < study.records.size(); ++i) {
    // The record is read here even when `spectrum` supplies the PSA, because the peak acceleration
    // below comes from it. Without `spectrum`, an unrotated study reuses this reading instead of
    // going through FitSpectrumOf, which would read the file again.
    const RawRecord raw = ReadStudyRecord(study, i);
    const std::vector<double> psa = spectrum ? spectrum(i, s.periods)
                                    : study.rotdPercentiles.empty()
                                        ? ElasticPsa(raw, s.periods)
                                        : FitSpectrumOf(study, i, s.periods);
    RecordFit f;
    // The fit sees only numbers, so the record's name is put in front of its message here; the
    // error kind is kept.
    try {
      f = FitToTarget(psa, s.targetPsa);
    } catch (const Error& e) {
      const StudyRecord& r = study.records[i];
      throw Error(e.kind(),
                  (r.origin.empty() ? r.given : r.origin + ": " + r.given) + ": " + e.what());
    }
    RecordScale rs;
    rs.fitFactor = f.factor;
    rs.misfitLn = f.misfitLn;
    s.records.push_back(rs);
    std::vector<double> row;
    // The elastic response is linear in the acceleration, so the scaled record's spectrum is the
    // factor times the old one and needs no new run.
    for (double a : psa) row.push_back(f.factor * a);
    fitted.push_back(std::move(row));
    pga.push_back(f.factor * PgaG(raw));
  }
  std::optional<double> zeroPeriod;
  // A target file is interpolated in ln T, which has no value at T = 0, so the zero-period target
  // stays unset for it.
  if (target.kind != TargetKind::File) zeroPeriod = target.PsaG(0.0);
  s.suiteFactor = SuiteFactor(fitted, s.targetPsa, fit.rule, pga, zeroPeriod);
  // A second pass is needed because the suite factor depends on the fitted spectra of all the
  // records.
  for (std::size_t i = 0; i < s.records.size(); ++i) {
    RecordScale& rs = s.records[i];
    rs.suiteFactor = s.suiteFactor;
    // The PSA was computed with the record's own scale already in it, so that scale is multiplied
    // back in for the total but left out of the cap test. Own scale 2, fit factor 1.5 and suite
    // factor 1.2 give a scale of 3.6, while 1.8 is held against maxScale. A record over the cap is
    // flagged, not limited.
    rs.scale = study.records[i].scale * rs.fitFactor * rs.suiteFactor;
    rs.overCap = rs.fitFactor * rs.suiteFactor > fit.maxScale;
  }
  return s;
}

// With a null `fit` only the target is described; the lines on factors and flagged records need
// both `fit` and `scaling`.
std::string TargetCommentLines(const TargetSpectrum& t, const TargetFit* fit,
                               const SuiteScaling* scaling) {
  std::string b;
  const auto line = [&b](const std::string& s) { b += "# " + s + "\n"; };
  std::string options = "--target " + t.text;
  if (fit) {
    options += " " + FitText(*fit) + " --suite-rule " +
               (fit->rule == SuiteRule::Asce ? "asce" : "ec8") + " --max-scale " +
               Num(fit->maxScale);
  }
  line("target options: " + options);
  switch (t.kind) {
    case TargetKind::Asce7_16:
      line("target: ASCE 7-16 design spectrum, SDS = " + Num(t.sds) + " g, SD1 = " + Num(t.sd1) +
           " g, T0 = 0.2 SD1/SDS = " + Num(0.2 * t.sd1 / t.sds) +
           " s, TS = SD1/SDS = " + Num(t.sd1 / t.sds) + " s, TL = " + Num(t.tlS) + " s");
      break;
    case TargetKind::Ec8: {
      // 5 % damping gives 1 and 20 % gives sqrt(10/25) = 0.632; at 30 % the root is 0.535 and the
      // floor of 0.55 takes over.
      const double eta = std::max(std::sqrt(10.0 / (5.0 + t.dampingPct)), 0.55);
      line("target: EN 1998-1 horizontal elastic spectrum, type " + std::to_string(t.ecType) +
           ", ground " + std::string(1, t.ground) + ": S = " + Num(t.corners.s) +
           ", TB = " + Num(t.corners.tbS) + " s, TC = " + Num(t.corners.tcS) +
           " s, TD = " + Num(t.corners.tdS) + " s; ag = " + Num(t.agG) + " g x importance " +
           Num(t.importance) + ", damping " + Num(t.dampingPct) + " %, eta = " + Num(eta));
      break;
    }
    case TargetKind::File:
      line("target: the file " + t.path + " (" + std::to_string(t.periodsS.size()) +
           " points, interpolated linearly in ln T and ln PSA)");
      break;
  }
  if (fit && scaling) {
    line("fit: 5 % elastic PSA of each record (peaks at every step) at " +
         std::to_string(scaling->periods.size()) + " period(s) from " +
         Num(scaling->periods.front()) + " to " + Num(scaling->periods.back()) +
         " s; ln fit_factor = mean of ln(PSA_target / PSA_record) there; misfit_ln = RMS of "
         "ln(fit_factor PSA_record / PSA_target)");
    line(std::string("suite factor ") + Num(scaling->suiteFactor) +
         ": the smallest factor >= 1 bringing the mean of the fitted spectra to 90 % of the "
         "target at every fit period" +
         (fit->rule == SuiteRule::Ec8 && t.kind != TargetKind::File
              ? " and their mean PGA to the target at T = 0 (" + Num(t.PsaG(0.0)) + " g)"
              : std::string()) +
         "; scale = the record's own scale x fit_factor x suite_factor");
    // Records are numbered from 1 in the study's order, and the factor shown is the one the cap
    // was tested on, without the record's own scale.
    for (std::size_t i = 0; i < scaling->records.size(); ++i)
      if (scaling->records[i].overCap)
        line("flagged: record " + std::to_string(i + 1) + " is scaled by " +
             Num(scaling->records[i].fitFactor * scaling->records[i].suiteFactor) +
             ", above --max-scale " + Num(fit->maxScale));
  }
  return b;
}

std::string TargetCsv(const Study& study, const TargetSpectrum& target) {
  std::string out = "period_s,psa_g\n";
  for (double T : study.periods) {
    std::string l;
    AppendCsvNumber(l, T);
    AppendCsvNumber(l, target.PsaG(T));
    out += l + "\n";
  }
  return out;
}

// The scale column already holds the record's own scale and both factors, so reading this text as
// a suite applies the full scaling. The further columns make the suite reader split by named
// columns, where quotes count, and it passes over the three it does not use.
std::string ScalesCsv(const Study& study, const SuiteScaling& scaling) {
  // A path holding a comma or a double quote is written in double quotes,
  // quotes doubled, as the suite reader splits the named columns (RFC 4180).
  std::string out = "path,scale,fit_factor,suite_factor,misfit_ln\n";
  for (std::size_t i = 0; i < scaling.records.size(); ++i) {
    // A catalogue record by the path of its file, so that the suite finds it.
    const StudyRecord& rec = study.records[i];
    const std::string path = rec.catalogue ? StudyRecordPath(rec, study).string() : rec.given;
    // Quoting could not rescue such a path: the suite reader cuts the text at '\n' before it looks
    // at quotes.
    if (path.find_first_of("\r\n") != std::string::npos)
      Bad("--scales: the record path \"" + path + "\" holds a line break");
    const RecordScale& r = scaling.records[i];
    std::string l = path;
    if (path.find_first_of(",\"") != std::string::npos) {
      l = "\"";
      for (char c : path) l += c == '"' ? std::string("\"\"") : std::string(1, c);
      l += "\"";
    }
    for (double v : {r.scale, r.fitFactor, r.suiteFactor, r.misfitLn}) l += "," + Num(v);
    out += l + "\n";
  }
  return out;
}

// The first line is taken as the header whatever it holds, so the text must come without a comment
// block in front.
std::string WithTargetColumn(const std::string& statsCsv, const TargetSpectrum& target) {
  std::string out;
  std::size_t column = std::string::npos;
  std::size_t pos = 0;
  bool header = true;
  while (pos < statsCsv.size()) {
    // For a last line without '\n' find gives npos, and the minimum turns that into the end of the
    // text.
    const std::size_t end = std::min(statsCsv.find('\n', pos), statsCsv.size());
    const std::string line = statsCsv.substr(pos, end - pos);
    pos = end + 1;
    std::vector<std::string> items;
    for (std::size_t a = 0;;) {
      const std::size_t c = line.find(',', a);
      items.push_back(line.substr(a, c == std::string::npos ? std::string::npos : c - a));
      if (c == std::string::npos) break;
      a = c + 1;
    }
    if (header) {
      header = false;
      // If period_s is missing, the index equals the number of header items. A row of the same
      // length then has no such item and ends in the error below, not in a target read at a wrong
      // column.
      column = std::find(items.begin(), items.end(), "period_s") - items.begin();
      out += line + ",target_psa_g\n";
      continue;
    }
    const auto T = column < items.size() ? ParseNumber(items[column]) : std::nullopt;
    if (!T)
      throw Error(Error::Kind::Arithmetic, "the statistics row \"" + line + "\" has no period");
    out += line + "," + Num(target.PsaG(*T)) + "\n";
  }
  return out;
}

}  // namespace osc
