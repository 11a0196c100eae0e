/*
 * Computes the response history of one oscillator, chosen by record, damping and period indices
 * out of a study, together with its peaks. RunSingleOscillator checks the pick, reads and scales
 * the record, then follows one of two routes: the closed-form elastic recursion, or the program's
 * own oscillator for the other kinds. Both append to the same OscillatorHistory, one entry per
 * record point in each series, and Peaks scans it at the end. Only the second route polls the stop
 * request.
 */
#include "spectra/single_oscillator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/line_format.h"
#include "engine/modes.h"
#include "engine/oscillator.h"
#include "engine/period_run.h"
#include "model/error.h"
#include "model/number_text.h"

namespace osc {

namespace {

// The index counts from 0 but the message from 1: index 3 in a study of 3 records reads "record 4
// of 3 does not exist in the study".
[[noreturn]] void BadPick(const std::string& what, std::size_t index, std::size_t count) {
  throw Error(Error::Kind::Input, what + " " + std::to_string(index + 1) + " of " +
                                      std::to_string(count) + " does not exist in the study");
}

RawRecord ScaledRecord(const Study& study, const StudyRecord& r) {
  const auto path = StudyRecordPath(r, study);
  RawRecord raw = ReadRecordFile(path);
  for (double& a : raw.acc) a *= r.scale;
  return raw;
}

// Must run after the series are filled. Because the running peak is the first argument of
// std::max, a NaN entry leaves it unchanged.
void Peaks(OscillatorHistory& h) {
  for (double d : h.dispMm) h.peakDispMm = std::max(h.peakDispMm, std::fabs(d));
  for (double a : h.accG) h.peakAccG = std::max(h.peakAccG, std::fabs(a));
}

// The recursion of ElasticResponse, with the state kept at every point.
void ElasticHistory(const RawRecord& rec, double T, double zeta, OscillatorHistory& h) {
  const double omega = 2.0 * std::numbers::pi / T;
  const double w2 = omega * omega, twoZetaW = 2.0 * zeta * omega;
  double u = 0, v = 0;
  // Displacement goes from m to mm. The equation of motion makes -(2 zeta omega v + omega^2 u) the
  // absolute acceleration, so the ground's share is already in it; omega^2 u / g is the spring
  // force over the weight.
  const auto keep = [&](double t) {
    h.timeS.push_back(t);
    h.dispMm.push_back(u * 1000.0);
    h.accG.push_back((-twoZetaW * v - w2 * u) / kGravity);
    h.force.push_back(w2 * u / kGravity);
  };
  keep(rec.time.front());
  double lastLength = -1;
  ElasticStepCoefficients c{};
  long n = 1;
  for (std::size_t i = 0; i + 1 < rec.time.size(); ++i) {
    const double length = rec.time[i + 1] - rec.time[i];
    if (length != lastLength) {
      // At least 20 steps per period: T = 0.2 s allows steps of 0.01 s, so an interval of 0.025 s
      // gives 2.5, rounded up to 3. The negated comparison also rejects a NaN, and it comes before
      // the cast to long, which is undefined for values out of range.
      const double steps = std::ceil(length / (T / 20.0));
      if (!(steps <= 1e7)) {
        throw Error(Error::Kind::Limit, "period " + FormatNumber(T) + " s: an interval of " +
                                            FormatNumber(length) + " s would take too many steps");
      }
      n = std::max(1L, static_cast<long>(steps));
      c = ComputeElasticStep(omega, zeta, length / n);
      lastLength = length;
    }
    const double a0 = rec.acc[i], a1 = rec.acc[i + 1];
    double aStart = a0;
    for (long k = 1; k <= n; ++k) {
      // The last step takes a1 itself, so interpolation rounding cannot shift the record's value.
      // Both un and vn need the old u and v, hence the assignment only after both are known.
      const double aEnd = k == n ? a1 : a0 + (a1 - a0) * (static_cast<double>(k) / n);
      const double un = c.a11 * u + (c.a12 * v + (c.b11 * aStart + c.b12 * aEnd));
      const double vn = c.a22 * v + (c.a21 * u + (c.b21 * aStart + c.b22 * aEnd));
      u = un;
      v = vn;
      aStart = aEnd;
    }
    keep(rec.time[i + 1]);
  }
}

// The program's oscillator, stepped as IntegratePeriod steps it.
void InelasticHistory(const ParamSet& p, bool nonlinear, const GroundRecord& rec,
                      const StopRequested& stop, OscillatorHistory& h) {
  Oscillator osc(p, nonlinear);
  osc.Start();
  auto poll = CountdownPoll{[&stop](double) { return stop && stop(); }};
  const std::size_t N = rec.Points();
  h.timeS.push_back(rec.RecTime[1]);
  h.dispMm.push_back(0);
  h.accG.push_back(0);
  h.force.push_back(0);
  for (std::size_t i = 2; i <= N; ++i) {
    // The call passes only the ground motion, so the oscillator's state lives in osc and the
    // intervals must be run in order. Record indices start at 1, which makes 2 the end of the
    // first interval.
    const IntervalLine line =
        osc.RkInterval(rec.RecTime[i - 1], rec.RecTime[i], rec.RecAcc[i - 1], rec.RecAcc[i], poll);
    // Stops at the first value that is not finite, before it enters the series or the peaks.
    if (!std::isfinite(line.dispMm) || !std::isfinite(line.accG) || !std::isfinite(line.forceKn)) {
      throw Error(Error::Kind::Arithmetic, "overflow at t = " + FormatNumber(line.time) +
                                               " s: the response is beyond the range of a double");
    }
    h.timeS.push_back(line.time);
    h.dispMm.push_back(line.dispMm);
    h.accG.push_back(line.accG);
    h.force.push_back(line.forceKn);
  }
}

}  // namespace

OscillatorHistory RunSingleOscillator(const Study& study, const OscillatorPick& pick,
                                      const StopRequested& stop) {
  if (pick.record >= study.records.size()) BadPick("record", pick.record, study.records.size());
  if (pick.damping >= study.dampingsPct.size())
    BadPick("damping ratio", pick.damping, study.dampingsPct.size());
  if (pick.period >= study.periods.size()) BadPick("period", pick.period, study.periods.size());
  if (pick.eta != 0 && study.kind != OscillatorKind::Nonlinear) {
    throw Error(Error::Kind::Input, "a strength factor needs the nonlinear oscillator");
  }
  const StudyRecord& r = study.records[pick.record];
  const double T = study.periods[pick.period];
  const double dampingPct = study.dampingsPct[pick.damping];
  const RawRecord raw = ScaledRecord(study, r);

  OscillatorHistory h;
  h.title = r.given + ", " + FormatNumber(dampingPct) + " %, T = " + FormatNumber(T) + " s";
  if (study.kind == OscillatorKind::Elastic) {
    if (raw.time.size() < 2) throw Error(Error::Kind::Input, r.given + ": fewer than two points");
    // The result is dropped; the call stands before ElasticHistory so that its exceptions come
    // first.
    ElasticResponse(raw, 1.0, T, dampingPct / 100, PeakMode::Samples);  // its checks
    h.forceCaption = "Force / weight (-)";
    ElasticHistory(raw, T, dampingPct / 100, h);
  } else {
    const bool nl = study.kind == OscillatorKind::Nonlinear;
    const InelasticCase c = MakeInelasticCase(study.params, nl, dampingPct, raw);
    ParamSet p;
    if (pick.eta > 0) {
      p = StrengthScaledParams(c, T, pick.eta);
      h.title += ", eta = " + FormatNumber(pick.eta);
    } else {
      p = PeriodParams(c.base, T);
    }
    // The record is normalised with this case's PeakDisp, so p has to be settled by one of the
    // branches above first.
    h.forceCaption = "Force (kN)";
    InelasticHistory(p, nl, NormaliseRecord(raw, p.PeakDisp), stop, h);
  }
  Peaks(h);
  return h;
}

}  // namespace osc
