/*
 * Compares a task's rows with what the study expects and returns the first fault in words, or an
 * empty string. The checks build on each other: the task number, then the row counts, then each
 * row's place and index.
 */
#include "study/task_rows_check.h"

#include <algorithm>
#include <vector>

namespace osc {

namespace {

// Counts from 1 for the reader: indices 0, 2, 4 read "record 1, damping 3, period 5".
std::string Where(std::size_t record, std::size_t damping, std::size_t period) {
  return "record " + std::to_string(record + 1) + ", damping " + std::to_string(damping + 1) +
         ", period " + std::to_string(period + 1);
}

}  // namespace

std::string TaskRowsFault(const Study& study, std::size_t k, const TaskRows& rows) {
  const std::size_t n = StudyTaskCount(study);
  // Comes first because StudyTaskAt below needs a valid task number.
  if (k >= n)
    return "task " + std::to_string(k) + " is not one of the study's " + std::to_string(n) +
           " tasks";
  const StudyTask t = StudyTaskAt(study, k);
  const std::string want = Where(t.record, t.damping, t.period);
  const auto other = [&](std::size_t r, std::size_t d, std::size_t p) {
    return r != t.record || d != t.damping || p != t.period;
  };
  const std::size_t M = study.ductilityTargets.size();
  const std::size_t Q = study.rotdPercentiles.size();
  // Without targets, no percentiles give 1 row and three give 3; with targets, none.
  const std::size_t spectra = M == 0 ? std::max<std::size_t>(Q, 1) : 0;
  if (rows.spectrum.size() != spectra || rows.ductility.size() != M)
    return "task " + std::to_string(k) + " holds " + std::to_string(rows.spectrum.size()) +
           " spectrum and " + std::to_string(rows.ductility.size()) +
           " constant-ductility rows, not " + std::to_string(spectra) + " and " + std::to_string(M);
  std::vector<char> seenRotd(spectra, 0);
  for (const SpectrumRow& s : rows.spectrum) {
    if (other(s.record, s.damping, s.period))
      return "a row of " + Where(s.record, s.damping, s.period) + " in the task of " + want;
    // The range test must stand first, as it guards the subscript. The increment yields the old
    // count, so only a repeat is refused.
    if (s.rotd >= spectra || seenRotd[s.rotd]++)
      return "RotD percentile " + std::to_string(s.rotd + 1) + " out of place in the task of " +
             want;
  }
  std::vector<char> seen(M, 0);
  for (const DuctilityRow& d : rows.ductility) {
    if (other(d.record, d.damping, d.period))
      return "a row of " + Where(d.record, d.damping, d.period) + " in the task of " + want;
    if (d.target >= M)
      return "ductility target " + std::to_string(d.target + 1) + " of " + std::to_string(M) +
             " in the task of " + want;
    if (seen[d.target]++)
      return "ductility target " + std::to_string(d.target + 1) + " twice in the task of " + want;
  }
  // M distinct targets, all below M, leave none missing.
  return {};
}

}  // namespace osc
