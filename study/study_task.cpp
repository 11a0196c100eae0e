#include "study/study_task.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "data/line_format.h"
#include "engine/modes.h"
#include "model/error.h"
#include "model/number_text.h"
#include "spectra/elastic_lanes.h"
#include "spectra/elastic_spectrum.h"

namespace osc {

std::size_t StudyTaskCount(const Study& study) {
  return study.records.size() * study.dampingsPct.size() * study.periods.size();
}

StudyTask StudyTaskAt(const Study& study, std::size_t k) {
  const std::size_t D = study.dampingsPct.size(), P = study.periods.size();
  return {k / (D * P), (k / P) % D, k % P};
}

std::shared_ptr<const TaskRecord> LoadTaskRecord(const Study& study, std::size_t record) {
  auto rec = std::make_shared<TaskRecord>();
  rec->record = record;
  const StudyRecord& r = study.records.at(record);
  rec->raw = ReadScaledRecord(r, StudyRecordPath(r, study), nullptr);
  if (study.kind != OscillatorKind::Elastic) {
    const bool nl = study.kind == OscillatorKind::Nonlinear;
    for (double d : study.dampingsPct) {
      // The case points at rec->raw, which stays where it is.
      rec->cases.push_back(MakeInelasticCase(study.params, nl, d, rec->raw));
      rec->cases.back().keepLoopShape = study.keepLoopShape;
      rec->normalised.push_back(NormaliseRecord(rec->raw, rec->cases.back().base.PeakDisp));
    }
  }
  return rec;
}

const TaskRecord& TaskRecordCache::Get(const Study& study, std::size_t record) {
  if (!last_ || last_->record != record) {
    last_.reset();  // one record held at a time
    last_ = LoadTaskRecord(study, record);
  }
  return *last_;
}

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

// R = Fe / Fy divides peaks taken alike: the program's oscillator takes its
// peaks at the record's samples, so Fe is the stiffness times the elastic
// peak displacement at the samples (sampleSdM, m).
void DuctilityRowsInto(TaskRows& out, const Study& study, const TaskRecord& rec, std::size_t d,
                       std::size_t p, double sampleSdM, const std::vector<DuctilityResult>& res) {
  const InelasticCase& c = rec.cases[d];
  const double T = study.periods[p];
  const double mass = SweepMass(c.base.Stiffness, T);
  const double fe = c.base.Stiffness * sampleSdM;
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

TaskRows ComputeRows(const Study& study, const TaskRecord& rec, std::size_t d, std::size_t p,
                     const StopRequested& stop, int kernelWidth) {
  TaskRows out;
  const double T = study.periods[p];
  const double zeta = study.dampingsPct[d] / 100;
  const auto spectrumRow = [&]() -> SpectrumRow& {
    out.spectrum.emplace_back();
    SpectrumRow& row = out.spectrum.back();
    row.record = rec.record;
    row.damping = d;
    row.period = p;
    return row;
  };
  if (study.kind == OscillatorKind::Elastic) {
    out.spectrum.push_back(
        ElasticRow(rec, d, p, ElasticResponse(rec.raw, 1.0, T, zeta, study.peaks)));
    return out;
  }
  const InelasticCase& c = rec.cases[d];
  if (study.ductilityTargets.empty()) {
    const FixedStrengthPeaks f = FixedStrengthResponse(c, rec.normalised[d], T, stop);
    SpectrumRow& row = spectrumRow();
    row.sdMm = f.sdMm;
    row.saG = f.saG;
    row.ductility = f.ductility;
    return out;
  }
  // The search starts from the elastic strength with peaks at every step.
  const ElasticPeaks e = ElasticResponse(rec.raw, 1.0, T, zeta, PeakMode::Steps);
  const double sdM = e.sdMm / 1000;
  const double sampleSdM = ElasticResponse(rec.raw, 1.0, T, zeta, PeakMode::Samples).sdMm / 1000;
  DuctilityRowsInto(out, study, rec, d, p, sampleSdM,
                    ConstantDuctility(c, T, sdM, study.ductilityTargets, study.ductilityRules, stop,
                                      kernelWidth));
  return out;
}

}  // namespace

namespace {

Error NamedTaskError(const Study& study, const TaskRecord& rec, std::size_t d, std::size_t p,
                     const Error& e) {
  return Error(e.kind(), study.records[rec.record].given + ", damping " +
                             FormatNumber(study.dampingsPct[d]) + " %, period " +
                             FormatNumber(study.periods[p]) + " s: " + e.what());
}

}  // namespace

TaskRows ComputeStudyTask(const Study& study, const TaskRecord& rec, std::size_t d, std::size_t p,
                          const StopRequested& stop, int kernelWidth) {
  try {
    return ComputeRows(study, rec, d, p, stop, kernelWidth);
  } catch (const Error& e) {
    if (e.kind() == Error::Kind::Cancelled) throw;
    throw NamedTaskError(study, rec, d, p, e);
  }
}

std::size_t StudyTaskGroupSize(const Study& study, int kernelWidth) {
  if (kernelWidth < 2) return 1;
  const std::size_t W = static_cast<std::size_t>(kernelWidth);
  // Elastic: lanes take only periods that cut the record's intervals into as
  // many steps, so a group offers more periods than lanes. Constant
  // ductility: twice as many searches as lanes, so that while some wait for
  // their trial the others fill the lanes.
  if (study.kind == OscillatorKind::Elastic) return 4 * W;
  return study.ductilityTargets.empty() ? W : 2 * W;
}

std::vector<TaskResult> ComputeStudyTaskGroup(const Study& study, const TaskRecord& rec,
                                              std::size_t d, std::size_t p0, std::size_t n,
                                              int kernelWidth, const StopRequested& stop) {
  std::vector<TaskResult> out(n);
  const auto keepError = [&](std::size_t j) {
    try {
      throw;
    } catch (const Error& e) {
      if (e.kind() == Error::Kind::Cancelled) throw;
      out[j].error = std::make_exception_ptr(NamedTaskError(study, rec, d, p0 + j, e));
    } catch (...) {
      out[j].error = std::current_exception();
    }
  };
  // True when outcome j failed; its error, named, is kept in out[j].
  const auto failed = [&](std::size_t j, const std::exception_ptr& error) {
    if (!error) return false;
    try {
      std::rethrow_exception(error);
    } catch (...) {
      keepError(j);
    }
    return true;
  };
  const auto elastic = [&](PeakMode mode) {
    const std::vector<double> zeta(n, study.dampingsPct[d] / 100);
    return ElasticResponses(rec.raw, 1.0, study.periods.data() + p0, zeta.data(), n, mode,
                            kernelWidth);
  };
  if (n > 1 && kernelWidth > 1 && study.kind == OscillatorKind::Elastic) {
    const std::vector<ElasticOutcome> peaks = elastic(study.peaks);
    for (std::size_t j = 0; j < n; ++j) {
      if (!failed(j, peaks[j].error))
        out[j].rows.spectrum.push_back(ElasticRow(rec, d, p0 + j, peaks[j].peaks));
    }
    return out;
  }
  if (n > 1 && kernelWidth > 1 && !study.ductilityTargets.empty()) {
    // The periods' searches share the lanes.
    const std::vector<ElasticOutcome> peaks = elastic(PeakMode::Steps);
    const std::vector<ElasticOutcome> samplePeaks = elastic(PeakMode::Samples);
    std::vector<double> periods, sdM, sampleSdM;
    std::vector<std::size_t> index;  // the group's periods whose elastic runs succeeded
    for (std::size_t j = 0; j < n; ++j) {
      if (failed(j, peaks[j].error) || failed(j, samplePeaks[j].error)) continue;
      periods.push_back(study.periods[p0 + j]);
      sdM.push_back(peaks[j].peaks.sdMm / 1000);
      sampleSdM.push_back(samplePeaks[j].peaks.sdMm / 1000);
      index.push_back(j);
    }
    const std::vector<std::vector<DuctilityResult>> res =
        ConstantDuctilities(rec.cases[d], periods.data(), sdM.data(), periods.size(),
                            study.ductilityTargets, study.ductilityRules, stop, kernelWidth);
    for (std::size_t k = 0; k < index.size(); ++k) {
      try {
        DuctilityRowsInto(out[index[k]].rows, study, rec, d, p0 + index[k], sampleSdM[k], res[k]);
      } catch (...) {
        keepError(index[k]);
      }
    }
    return out;
  }
  if (n > 1 && study.ductilityTargets.empty() && StudyTaskGroupSize(study, kernelWidth) > 1) {
    const std::vector<FixedStrengthOutcome> peaks = FixedStrengthResponses(
        rec.cases[d], rec.normalised[d], study.periods.data() + p0, n, kernelWidth, stop);
    for (std::size_t j = 0; j < n; ++j) {
      if (failed(j, peaks[j].error)) continue;
      SpectrumRow row;
      row.record = rec.record;
      row.damping = d;
      row.period = p0 + j;
      row.sdMm = peaks[j].peaks.sdMm;
      row.saG = peaks[j].peaks.saG;
      row.ductility = peaks[j].peaks.ductility;
      out[j].rows.spectrum.push_back(row);
    }
    return out;
  }
  for (std::size_t j = 0; j < n; ++j) {
    try {
      out[j].rows = ComputeStudyTask(study, rec, d, p0 + j, stop, kernelWidth);
    } catch (const Error& e) {
      if (e.kind() == Error::Kind::Cancelled) throw;
      out[j].error = std::current_exception();
    } catch (...) {
      out[j].error = std::current_exception();
    }
  }
  return out;
}

void PlaceTaskRows(const Study& study, std::size_t k, TaskRows rows, StudyResult& result) {
  const std::size_t P = study.periods.size(), M = study.ductilityTargets.size();
  const StudyTask t = StudyTaskAt(study, k);
  const std::size_t rd = k / P;  // record x D + damping
  for (SpectrumRow& row : rows.spectrum) result.spectrum.at(k) = std::move(row);
  for (DuctilityRow& row : rows.ductility)
    result.ductility.at((rd * M + row.target) * P + t.period) = std::move(row);
}

void LayOutStudyRows(const Study& study, StudyResult& result) {
  const std::size_t R = study.records.size(), D = study.dampingsPct.size(),
                    P = study.periods.size(), M = study.ductilityTargets.size();
  if (M == 0) {
    result.spectrum.resize(R * D * P);
    for (std::size_t r = 0; r < R; ++r)
      for (std::size_t d = 0; d < D; ++d)
        for (std::size_t p = 0; p < P; ++p) {
          SpectrumRow& row = result.spectrum[(r * D + d) * P + p];
          row.record = r;
          row.damping = d;
          row.period = p;
        }
  } else {
    result.ductility.resize(R * D * M * P);
    for (std::size_t r = 0; r < R; ++r)
      for (std::size_t d = 0; d < D; ++d)
        for (std::size_t t = 0; t < M; ++t)
          for (std::size_t p = 0; p < P; ++p) {
            DuctilityRow& row = result.ductility[((r * D + d) * M + t) * P + p];
            row.record = r;
            row.damping = d;
            row.target = t;
            row.period = p;
          }
  }
}

double StudyTaskCost(const Study& study, const std::vector<RecordInfo>& records, std::size_t k) {
  const StudyTask t = StudyTaskAt(study, k);
  const RecordInfo& info = records.at(t.record);
  const double intervals = std::max<double>(1, static_cast<double>(info.points) - 1);
  const double T = study.periods[t.period];
  const double dt = info.dtS > 0 ? info.dtS : 0.01;
  // The elastic recursion's steps of at most T/20 per interval.
  const double elasticSteps = intervals * std::max(1.0, std::ceil(dt / (T / 20)));
  if (study.kind == OscillatorKind::Elastic) return elasticSteps;
  const double h = study.params.TimeStep > 0 ? study.params.TimeStep : dt;
  const double substeps = intervals * std::max(1.0, std::ceil(dt / h));
  if (study.ductilityTargets.empty()) return substeps;
  // The shared strength scan, then a bisection of about a dozen runs per target.
  const double runs = 10.0 + 12.0 * static_cast<double>(study.ductilityTargets.size());
  return elasticSteps + runs * substeps;
}

std::vector<std::size_t> TasksCostliestFirst(const Study& study,
                                             const std::vector<RecordInfo>& records) {
  const std::size_t n = StudyTaskCount(study);
  std::vector<double> cost(n);
  for (std::size_t k = 0; k < n; ++k) cost[k] = StudyTaskCost(study, records, k);
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });
  return order;
}

}  // namespace osc
