/*
 * Chooses the study's kind by which of its lists are filled, and builds the fields that open a
 * result line.
 */
#include "study/study_kind.h"

#include "study/csv_writer.h"

namespace osc {

// In spectrum_kind.cpp, ductility_kind.cpp and rotd_kind.cpp.
const StudyKind& SpectrumStudyKind();
const StudyKind& DuctilityStudyKind();
const StudyKind& RotdStudyKind();

const StudyKind& KindOf(const Study& study) {
  // Percentiles are looked at first, so they win over ductility targets when both are given.
  if (!study.rotdPercentiles.empty()) return RotdStudyKind();
  return study.ductilityTargets.empty() ? SpectrumStudyKind() : DuctilityStudyKind();
}

std::string RowHead(const Study& study, const RecordInfo& record, std::size_t damping) {
  std::string l;
  AppendCsvText(l, record.given);
  AppendCsvNumber(l, record.scale);
  AppendCsvNumber(l, study.dampingsPct[damping]);
  return l;
}

}  // namespace osc
