#include "engine/modes.h"
#include "spectra/ductility_search.h"
#include "spectra/elastic_lanes.h"
#include "spectra/elastic_spectrum.h"
#include "spectra/inelastic_spectrum.h"
#include "study/csv_writer.h"
#include "study/study_kind.h"

namespace osc {

namespace {

// R = Fe / Fy divides peaks taken alike: Fe is the stiffness times the
// elastic peak displacement (peakSdM, m) under the peak convention of the
// program's oscillator in this study (at the record's samples, or at every
// step: the elastic recursion's steps of at most T/20 then, beside the
// oscillator's Runge-Kutta substeps).
void DuctilityRowsInto(TaskRows& out, const Study& study, const TaskRecord& rec, std::size_t d,
                       std::size_t p, double peakSdM, const std::vector<DuctilityResult>& res) {
  const InelasticCase& c = rec.cases[d];
  const double T = study.periods[p];
  const double mass = SweepMass(c.base.Stiffness, T);
  const double fe = c.base.Stiffness * peakSdM;
  for (std::size_t t = 0; t < res.size(); ++t) {
    out.ductility.emplace_back();
    DuctilityRow& row = out.ductility.back();
    row.record = rec.record;
    row.damping = d;
    row.target = t;
    row.period = p;
    const DuctilityResult& r = res[t];
    row.eta = r.eta;
    row.trials = r.trials;
    row.converged = r.converged;
    row.status = r.status;
    if (r.eta > 0) {
      const ParamSet ps = StrengthScaledParams(c, T, r.eta);
      row.fyMn = ps.PeakResistance;
      row.cy = ps.PeakResistance * 1e6 / (mass * kGravity);
      row.r = fe / ps.PeakResistance;
      row.uyMm = ps.YieldDisp * 1000;
      row.umMm = r.umMm;
      row.mu = r.mu;
      row.saG = r.saG;
    }
  }
}

// Constant-ductility spectra: per task, the strength of the program's
// oscillator that reaches each ductility target, one row per target.
class DuctilityKind final : public StudyKind {
 public:
  double TaskCost(const Study& study, const std::vector<RecordInfo>& records,
                  std::size_t k) const override {
    const TaskSteps steps = TaskStepsOf(study, records, k);
    // The shared strength scan, then a bisection of about a dozen runs per target.
    const double runs = 10.0 + 12.0 * static_cast<double>(study.ductilityTargets.size());
    return steps.elastic + runs * steps.substeps;
  }

  TaskRows ComputeTask(const Study& study, const TaskRecord& rec, std::size_t d, std::size_t p,
                       const StopRequested& stop, int kernelWidth) const override {
    TaskRows out;
    const double T = study.periods[p];
    const double zeta = study.dampingsPct[d] / 100;
    // The search starts from the elastic strength with peaks at every step
    // (whatever the convention of the rows, so the strengths searched are
    // the same); R divides by the elastic strength of the rows' convention.
    const ElasticPeaks e = ElasticResponse(rec.raw, 1.0, T, zeta, PeakMode::Steps);
    const double sdM = e.sdMm / 1000;
    const double peakSdM =
        StudyPeakMode(study) == PeakMode::Steps
            ? sdM
            : ElasticResponse(rec.raw, 1.0, T, zeta, PeakMode::Samples).sdMm / 1000;
    DuctilityRowsInto(out, study, rec, d, p, peakSdM,
                      ConstantDuctility(rec.cases[d], T, sdM, study.ductilityTargets,
                                        study.ductilityRules, stop, kernelWidth));
    return out;
  }

  std::vector<TaskResult> ComputeGroup(const Study& study, const TaskRecord& rec, std::size_t d,
                                       std::size_t p0, std::size_t n, int kernelWidth,
                                       const StopRequested& stop) const override {
    if (n < 2 || kernelWidth < 2) return ComputeTasksAlone(study, rec, d, p0, n, kernelWidth, stop);
    std::vector<TaskResult> out(n);
    // The periods' searches share the lanes.
    const std::vector<double> zeta(n, study.dampingsPct[d] / 100);
    const auto elastic = [&](PeakMode mode) {
      return ElasticResponses(rec.raw, rec.classes, 1.0, study.periods.data() + p0, zeta.data(), n,
                              mode, kernelWidth);
    };
    const std::vector<ElasticOutcome> peaks = elastic(PeakMode::Steps);
    const std::vector<ElasticOutcome> rowPeaks =
        StudyPeakMode(study) == PeakMode::Steps ? peaks : elastic(PeakMode::Samples);
    std::vector<double> periods, sdM, peakSdM;
    std::vector<std::size_t> index;  // the group's periods whose elastic runs succeeded
    for (std::size_t j = 0; j < n; ++j) {
      const std::exception_ptr& error = peaks[j].error ? peaks[j].error : rowPeaks[j].error;
      if (error) {
        try {
          std::rethrow_exception(error);
        } catch (...) {
          KeepTaskError(out[j], study, rec, d, p0 + j);
        }
        continue;
      }
      periods.push_back(study.periods[p0 + j]);
      sdM.push_back(peaks[j].peaks.sdMm / 1000);
      peakSdM.push_back(rowPeaks[j].peaks.sdMm / 1000);
      index.push_back(j);
    }
    const std::vector<std::vector<DuctilityResult>> res =
        ConstantDuctilities(rec.cases[d], periods.data(), sdM.data(), periods.size(),
                            study.ductilityTargets, study.ductilityRules, stop, kernelWidth);
    for (std::size_t k = 0; k < index.size(); ++k) {
      try {
        DuctilityRowsInto(out[index[k]].rows, study, rec, d, p0 + index[k], peakSdM[k], res[k]);
      } catch (...) {
        KeepTaskError(out[index[k]], study, rec, d, p0 + index[k]);
      }
    }
    return out;
  }

  std::string RowsCsv(const Study& study, const StudyResult& result) const override {
    std::string out =
        "record,scale,damping_pct,mu_target,period_s,eta,fy_mn,cy,r,uy_mm,um_mm,mu,sa_g,"
        "trials,converged,status\n";
    for (const DuctilityRow& row : result.ductility) {
      std::string l = RowHead(study, result.records[row.record], row.damping);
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

  std::vector<Quantity> StatsQuantities(const Study&) const override {
    using Q = Quantity;
    return {Q::Eta, Q::Fy, Q::Cy, Q::R, Q::Uy, Q::Um, Q::Mu, Q::SA};
  }
};

}  // namespace

const StudyKind& DuctilityStudyKind() {
  static const DuctilityKind kind;
  return kind;
}

}  // namespace osc
