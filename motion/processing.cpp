/*
 * Carries out a Processing request on one record and keeps a line of text for each step done.
 * ApplyProcessing works on a copy of the input and hands the result of each step to the next,
 * while the helpers before it find the smallest spacing and word the messages. One decision taken
 * early, whether the requested step is coarser than the record's, places the resampling either
 * first or last. Bad input is reported by throwing, so a caller gets the whole result or none.
 */
#include "motion/processing.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "model/error.h"
#include "model/number_text.h"
#include "motion/record_cut.h"
#include "motion/uniform_step.h"

namespace osc {

namespace {

// Infinity for fewer than two points, so no requested step then counts as coarser. On uneven times
// such as 0, 0.01, 0.03 the finest interval, 0.01, decides.
double SmallestInterval(const RawRecord& rec) {
  double h = std::numeric_limits<double>::infinity();
  for (size_t i = 1; i < rec.time.size(); ++i) h = std::min(h, rec.time[i] - rec.time[i - 1]);
  return h;
}

std::string Num(double x) { return FormatNumber(x); }

// A step read from decimal times, shown to 6 digits (0.01, not 0.00999999999999801).
std::string Short(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

// dt must be the step of the record the filter runs on, as the pads are counted in points: 400
// points at 0.01 s are reported as 4 s.
std::string FilterLine(const FilterSpec& f, double dt) {
  std::string kind;
  switch (f.kind) {
    case FilterKind::HighPass: kind = "high-pass " + Num(f.highPassHz) + " Hz"; break;
    case FilterKind::LowPass: kind = "low-pass " + Num(f.lowPassHz) + " Hz"; break;
    case FilterKind::BandPass:
      kind = "band-pass " + Num(f.highPassHz) + " to " + Num(f.lowPassHz) + " Hz";
      break;
    case FilterKind::None: break;
  }
  const size_t pad = PadSteps(f, dt);
  return "filter: Butterworth " + kind + ", order " + std::to_string(f.order) +
         (f.kind == FilterKind::BandPass ? " per pass" : "") +
         (f.causal ? ", causal (forward only)" : ", acausal (forward then backward, zero phase)") +
         ", zero pads of " + std::to_string(pad) + " points (" +
         Num(static_cast<double>(pad) * dt) + " s) at both ends, " +
         (f.trimPads ? "removed after filtering"
                     : "kept (the record's content starts one pad later)");
}

}  // namespace

ProcessedRecord ApplyProcessing(const RawRecord& rec, const Processing& p) {
  ProcessedRecord out{rec, {}};
  RawRecord& r = out.record;
  r.line.clear();
  bool coarser = false;
  if (p.resampleDt) {
    // Within a relative 1e-6: times read from decimals differ from whole
    // multiples of the step by rounding.
    coarser = *p.resampleDt > SmallestInterval(rec) * (1 + 1e-6);
    if (!coarser) {
      r = ResampleLinear(r, *p.resampleDt);
      out.steps.push_back("resample: to a step of " + Num(*p.resampleDt) +
                          " s by linear interpolation (no coarser than the record's step)");
    } else {
      // A step of 0.02 s has its Nyquist frequency at 0.5 / 0.02 = 25 Hz: a low-pass corner of 20
      // Hz is accepted, one of 25 Hz refused.
      const bool lowPass =
          p.filter.kind == FilterKind::LowPass || p.filter.kind == FilterKind::BandPass;
      const double nyquist = 0.5 / *p.resampleDt;
      if (!lowPass || !(p.filter.lowPassHz < nyquist))
        throw Error(Error::Kind::Input,
                    "--resample " + Num(*p.resampleDt) + ": the step is coarser than the " +
                        "record's (" + Short(SmallestInterval(rec)) +
                        " s) and would alias; low-pass the record below the new Nyquist "
                        "frequency " +
                        Num(nyquist) + " Hz first (--lowpass F or --bandpass F1,F2)");
    }
  }
  // An early resampling keeps the start time, so the window still refers to the record's own
  // times. cutTimes wins if both cuts are set.
  if (p.cutTimes) {
    r = CutRecord(r, p.cutTimes->first, p.cutTimes->second);
    out.steps.push_back("cut: " + Num(p.cutTimes->first) + " to " + Num(p.cutTimes->second) +
                        " s, times moved to start at 0");
  } else if (p.cutArias) {
    r = CutRecordArias(r, p.cutArias->first, p.cutArias->second);
    out.steps.push_back("cut: between the crossings of " + Num(p.cutArias->first) + " and " +
                        Num(p.cutArias->second) +
                        " % of the Arias intensity (Husid curve), times moved to start at 0");
  }
  // Fitted after the cut, so the polynomial follows the window that is kept, not the whole record.
  if (p.baselineOrder) {
    RemoveBaseline(r, *p.baselineOrder, p.baselineFit);
    out.steps.push_back(
        "baseline: least-squares polynomial of order " + std::to_string(*p.baselineOrder) +
        (p.baselineFit == BaselineFit::Acceleration
             ? " fitted to the acceleration and removed from it"
             : " fitted to the velocity, its derivative removed from the acceleration"));
  }
  if (p.filter.kind != FilterKind::None) {
    // An early resampling has already evened out the spacing; when the coarser one is still to
    // come, an unevenly spaced record is refused here.
    const double dt = RequireUniformStep(r, "a filter");
    r = FilterRecord(r, p.filter);
    out.steps.push_back(FilterLine(p.filter, dt));
  }
  // The check above let coarser through only with a low-pass, so the filter has run by now. The
  // step is measured against what the cut left: one longer than that window throws.
  if (coarser) {
    r = ResampleLinear(r, *p.resampleDt);
    out.steps.push_back("resample: to the coarser step of " + Num(*p.resampleDt) +
                        " s after the low-pass, by linear interpolation of the filtered record");
  }
  return out;
}

}  // namespace osc
