/*
 * Computes the response-spectrum rows of a study and prints them as CSV. One task is a record, a
 * damping and a period; it yields one row, from the exact elastic response or from the program's
 * oscillator at the entered strength, as Study::kind says. ComputeTask takes a single task, and
 * ComputeGroup takes a run of consecutive periods and uses the lane kernels where it can. Both
 * build their rows with ElasticRow and RowOf. A row holds indices into the study instead of
 * values, so RowsCsv looks up the record, damping and period again.
 */
#include <cmath>
#include <cstdint>

#include "spectra/elastic_lanes.h"
#include "spectra/elastic_spectrum.h"
#include "spectra/inelastic_spectrum.h"
#include "study/csv_writer.h"
#include "study/study_kind.h"

namespace osc {

namespace {

SpectrumRow ElasticRow(const TaskRecord& rec, std::size_t d, std::size_t p, const ElasticPeaks& e) {
  SpectrumRow row;
  row.record = rec.record;
  row.damping = d;
  row.period = p;
  row.sdMm = e.sdMm;
  row.svMmS = e.svMmS;
  row.saG = e.saG;
  row.psvMmS = e.psvMmS;
  row.psaG = e.psaG;
  return row;
}

// svMmS, psvMmS and psaG stay 0 here: RowsCsv has no columns for them with this oscillator, and
// StatsQuantities leaves them out.
SpectrumRow RowOf(const TaskRecord& rec, std::size_t d, std::size_t p,
                  const FixedStrengthPeaks& f) {
  SpectrumRow row;
  row.record = rec.record;
  row.damping = d;
  row.period = p;
  row.sdMm = f.sdMm;
  row.saG = f.saG;
  row.ductility = f.ductility;
  return row;
}

// Response spectra: one row per task, of the exact elastic oscillator or of
// the program's oscillator at the entered strength.
class SpectrumKind final : public StudyKind {
 public:
  double TaskCost(const Study& study, const std::vector<RecordInfo>& records,
                  std::size_t k) const override {
    const TaskSteps steps = TaskStepsOf(study, records, k);
    return study.kind == OscillatorKind::Elastic ? steps.elastic : steps.substeps;
  }

  TaskRows ComputeTask(const Study& study, const TaskRecord& rec, std::size_t d, std::size_t p,
                       const StopRequested& stop, int) const override {
    TaskRows out;
    const double T = study.periods[p];
    if (study.kind == OscillatorKind::Elastic) {
      // The study holds percent of critical, the response takes a fraction: 5 becomes 0.05.
      const double zeta = study.dampingsPct[d] / 100;
      out.spectrum.push_back(
          ElasticRow(rec, d, p, ElasticResponse(rec.raw, 1.0, T, zeta, StudyPeakMode(study))));
    } else {
      out.spectrum.push_back(
          RowOf(rec, d, p, FixedStrengthResponse(rec.cases[d], rec.normalised[d], T, stop)));
    }
    return out;
  }

  std::vector<TaskResult> ComputeGroup(const Study& study, const TaskRecord& rec, std::size_t d,
                                       std::size_t p0, std::size_t n, int kernelWidth,
                                       const StopRequested& stop) const override {
    // out[j] belongs to period p0 + j throughout. A failed period leaves its error in its own slot
    // and the others keep their rows.
    std::vector<TaskResult> out(n);
    // True when outcome j failed; its error, named, is kept in out[j].
    const auto failed = [&](std::size_t j, const std::exception_ptr& error) {
      if (!error) return false;
      try {
        // Rethrown so that KeepTaskError, which is passed no exception, runs while this one is
        // being handled.
        std::rethrow_exception(error);
      } catch (...) {
        KeepTaskError(out[j], study, rec, d, p0 + j);
      }
      return true;
    };
    if (n > 1 && kernelWidth > 1 && study.kind == OscillatorKind::Elastic) {
      // The group shares one damping, but the kernel reads a ratio per period, hence n equal
      // entries.
      const std::vector<double> zeta(n, study.dampingsPct[d] / 100);
      const std::vector<ElasticOutcome> peaks =
          ElasticResponses(rec.raw, rec.classes, 1.0, study.periods.data() + p0, zeta.data(), n,
                           StudyPeakMode(study), kernelWidth);
      for (std::size_t j = 0; j < n; ++j) {
        if (!failed(j, peaks[j].error))
          out[j].rows.spectrum.push_back(ElasticRow(rec, d, p0 + j, peaks[j].peaks));
      }
      return out;
    }
    if (n > 1 && study.kind != OscillatorKind::Elastic &&
        StudyTaskGroupSize(study, kernelWidth) > 1) {
      const std::vector<FixedStrengthOutcome> peaks = FixedStrengthResponses(
          rec.cases[d], rec.normalised[d], study.periods.data() + p0, n, kernelWidth, stop);
      for (std::size_t j = 0; j < n; ++j) {
        if (!failed(j, peaks[j].error))
          out[j].rows.spectrum.push_back(RowOf(rec, d, p0 + j, peaks[j].peaks));
      }
      return out;
    }
    // Reached by a single period, by an elastic study at kernel width 1, and by the program's
    // oscillator when its group size is 1.
    return ComputeTasksAlone(study, rec, d, p0, n, kernelWidth, stop);
  }

  std::string RowsCsv(const Study& study, const StudyResult& result) const override {
    const bool elastic = study.kind == OscillatorKind::Elastic;
    std::string out = elastic
                          ? "record,scale,damping_pct,period_s,sd_mm,sv_mm_s,sa_g,psv_mm_s,psa_g\n"
                          : "record,scale,damping_pct,period_s,sd_mm,sa_g,ductility\n";
    // Rows come record by record, damping by damping: the head of the
    // first row of each serves the rest.
    std::string head;
    // SIZE_MAX is no real index, so the first row always builds its head.
    std::size_t headRecord = SIZE_MAX, headDamping = SIZE_MAX;
    for (const SpectrumRow& row : result.spectrum) {
      if (row.record != headRecord || row.damping != headDamping) {
        head = RowHead(study, result.records[row.record], row.damping);
        headRecord = row.record;
        headDamping = row.damping;
      }
      std::string l = head;
      AppendCsvNumber(l, study.periods[row.period]);
      if (elastic) {
        for (double v : {row.sdMm, row.svMmS, row.saG, row.psvMmS, row.psaG}) AppendCsvNumber(l, v);
      } else {
        AppendCsvNumber(l, row.sdMm);
        AppendCsvNumber(l, row.saG);
        if (study.kind == OscillatorKind::Nonlinear) {
          AppendCsvNumber(l, row.ductility);
        } else {
          // The bare comma leaves the seventh field empty, so the line still matches the header.
          l += ",";  // a linear oscillator has no yield: no ductility demand
        }
      }
      out += l;
      out += '\n';
    }
    return out;
  }

  // Must name only quantities that the rows of the kind fill; a field left at its default 0 would
  // otherwise enter the statistics as a result.
  std::vector<Quantity> StatsQuantities(const Study& study) const override {
    using Q = Quantity;
    switch (study.kind) {
      case OscillatorKind::Elastic: return {Q::SD, Q::SV, Q::SA, Q::PSV, Q::PSA};
      case OscillatorKind::Linear: return {Q::SD, Q::SA};
      case OscillatorKind::Nonlinear: return {Q::SD, Q::SA, Q::Ductility};
    }
    return {};
  }
};

}  // namespace

// Built once, on the first call, which C++ makes safe between threads; the reference stays valid
// until the program ends.
const StudyKind& SpectrumStudyKind() {
  static const SpectrumKind kind;
  return kind;
}

}  // namespace osc
