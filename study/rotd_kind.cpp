// RotD spectra of two-component records: one row per RotD percentile of each
// task, from the exact elastic histories of both components.
#include <cmath>

#include "spectra/rotd_spectrum.h"
#include "study/csv_writer.h"
#include "study/study_kind.h"

namespace osc {

namespace {

class RotdKind final : public StudyKind {
 public:
  double TaskCost(const Study& study, const std::vector<RecordInfo>& records,
                  std::size_t k) const override {
    return 2 * TaskStepsOf(study, records, k).elastic;  // two histories
  }

  TaskRows ComputeTask(const Study& study, const TaskRecord& rec, std::size_t d, std::size_t p,
                       const StopRequested&, int) const override {
    const double T = study.periods[p];
    const std::vector<double> peaks = RotdAnglePeaks(
        rec.raw, rec.raw2, T, study.dampingsPct[d] / 100, StudyPeakMode(study), study.rotdStepDeg);
    TaskRows out;
    for (std::size_t q = 0; q < study.rotdPercentiles.size(); ++q) {
      // The RotD displacement takes the place of the peak |u|: SD, PSV and
      // PSA follow from it; SV and SA belong to no single direction.
      const ElasticPeaks e =
          ElasticPeaksOf(T, LinearPercentile(peaks, study.rotdPercentiles[q]), 0, 0);
      SpectrumRow row;
      row.record = rec.record;
      row.damping = d;
      row.period = p;
      row.rotd = q;
      row.sdMm = e.sdMm;
      row.svMmS = NAN;
      row.saG = NAN;
      row.psvMmS = e.psvMmS;
      row.psaG = e.psaG;
      out.spectrum.push_back(row);
    }
    return out;
  }

  // The angles, not the periods, fill the vector lanes: periods run one by one.
  std::vector<TaskResult> ComputeGroup(const Study& study, const TaskRecord& rec, std::size_t d,
                                       std::size_t p0, std::size_t n, int kernelWidth,
                                       const StopRequested& stop) const override {
    return ComputeTasksAlone(study, rec, d, p0, n, kernelWidth, stop);
  }

  std::string RowsCsv(const Study& study, const StudyResult& result) const override {
    std::string out = "record,scale,damping_pct,rotd,period_s,sd_mm,sv_mm_s,sa_g,psv_mm_s,psa_g\n";
    for (const SpectrumRow& row : result.spectrum) {
      std::string l = RowHead(study, result.records[row.record], row.damping);
      AppendCsvNumber(l, study.rotdPercentiles[row.rotd]);
      AppendCsvNumber(l, study.periods[row.period]);
      AppendCsvNumber(l, row.sdMm);
      l += ",,";  // sv_mm_s and sa_g
      AppendCsvNumber(l, row.psvMmS);
      AppendCsvNumber(l, row.psaG);
      out += l + "\n";
    }
    return out;
  }

  std::vector<Quantity> StatsQuantities(const Study&) const override {
    return {Quantity::SD, Quantity::PSV, Quantity::PSA};
  }
};

}  // namespace

const StudyKind& RotdStudyKind() {
  static const RotdKind kind;
  return kind;
}

}  // namespace osc
