/*
 * Checks the pick against the study, reads and scales the chosen record, runs the oscillator over
 * it and builds the title from the same values. The checks come first because the indices are used
 * unchecked afterwards, and so a bad pick fails before the record file is read.
 */
#include "study/single_oscillator.h"

#include <cstdio>

#include "data/line_format.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

namespace {

// `index` counts from 0 but the message counts from 1: record index 3 in a study of 3 records
// reads "record 4 of 3 does not exist in the study".
[[noreturn]] void BadPick(const std::string& what, std::size_t index, std::size_t count) {
  throw Error(Error::Kind::Input, what + " " + std::to_string(index + 1) + " of " +
                                      std::to_string(count) + " does not exist in the study");
}

// The scale is applied to the accelerations here, so the history run receives a record that is
// already scaled; the times stay as read.
RawRecord ScaledRecord(const Study& study, const StudyRecord& r) {
  const auto path = StudyRecordPath(r, study);
  RawRecord raw = ReadRecordFile(path);
  for (double& a : raw.acc) a *= r.scale;
  return raw;
}

}  // namespace

OscillatorHistory RunSingleOscillator(const Study& study, const OscillatorPick& pick,
                                      const StopRequested& stop) {
  if (pick.record >= study.records.size()) BadPick("record", pick.record, study.records.size());
  if (pick.damping >= study.dampingsPct.size())
    BadPick("damping ratio", pick.damping, study.dampingsPct.size());
  if (pick.period >= study.periods.size()) BadPick("period", pick.period, study.periods.size());
  // An eta of 0 stands for the entered strength and passes for every kind of oscillator.
  if (pick.eta != 0 && study.kind != OscillatorKind::Nonlinear) {
    throw Error(Error::Kind::Input, "a strength factor needs the nonlinear oscillator");
  }
  const StudyRecord& r = study.records[pick.record];
  const double T = study.periods[pick.period];
  const double dampingPct = study.dampingsPct[pick.damping];
  const RawRecord raw = ScaledRecord(study, r);
  if (study.kind == OscillatorKind::Elastic && raw.time.size() < 2)
    throw Error(Error::Kind::Input, r.given + ": fewer than two points");
  OscillatorHistory h = RunOscillatorHistory(raw, study.kind, study.params, T, dampingPct, pick.eta,
                                             stop, study.keepLoopShape);
  h.title = r.given;
  if (r.scale != 1) h.title += " x" + FormatNumber(r.scale);
  h.title += ", " + FormatNumber(dampingPct) + " %, T = " + FormatNumber(T) + " s";
  if (pick.eta > 0) {
    // Four significant digits, what a reader compares (the CSV has all).
    char eta[32];
    // An eta of 0.123456 is shown as 0.1235. Four digits with sign and exponent fit easily in the
    // 32 characters.
    std::snprintf(eta, sizeof eta, "%.4g", pick.eta);
    h.title += std::string(", eta = ") + eta;
  }
  return h;
}

}  // namespace osc
