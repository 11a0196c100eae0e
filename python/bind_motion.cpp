// oscilab.measures, oscilab.process and oscilab.fourier: intensity measures,
// processing and Fourier spectra of ground records, with the numbers and the
// messages of oscilab-record.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/error.h"
#include "model/number_text.h"
#include "motion/fourier.h"
#include "motion/intensity_measures.h"
#include "motion/konno_ohmachi.h"
#include "motion/processing.h"
#include "python/py_columns.h"
#include "python/py_types.h"
#include "study/csv_writer.h"

namespace osc::py {

namespace py = pybind11;

namespace {

[[noreturn]] void Bad(const std::string& message) { throw Error(Error::Kind::Input, message); }

// One record or a sequence of them.
std::vector<PyRecord> RecordList(const py::object& records) {
  // A lone Record becomes a list of one, so callers need handle only lists.
  if (py::isinstance<PyRecord>(records)) return {records.cast<PyRecord>()};
  std::vector<PyRecord> out;
  for (const py::handle r : records) {
    if (!py::isinstance<PyRecord>(r))
      throw py::type_error("records: expected Record objects, got " +
                           py::repr(py::type::of(r)).cast<std::string>());
    out.push_back(r.cast<PyRecord>());
  }
  // Callers can count on at least one record.
  if (out.empty()) Bad("records: no record given");
  return out;
}

// A library error of one record, with the record's name in front.
template <class F>
auto ForRecord(const PyRecord& r, F&& f) {
  // The new error keeps the kind of the old one, so an input error stays an input error.
  // Exceptions of other types pass through unchanged.
  try {
    return f();
  } catch (const Error& e) {
    throw Error(e.kind(), r.name + ": " + e.what());
  }
}

// Writes the table as CSV text in memory and reads it back as columns, one row per record in the
// order given.
py::dict Measures(const py::object& records, double thresholdG) {
  if (!(thresholdG > 0) || !std::isfinite(thresholdG))
    Bad("threshold: " + FormatNumber(thresholdG) + " must be a positive number");
  const std::vector<PyRecord> recs = RecordList(records);
  // The program's table, row by row; its shortest round-trip numbers parse
  // back to the same doubles.
  std::string csv = "record,scale,points,dt_s,duration_s";
  // The header and the rows must agree in order: five fixed columns first, then those of
  // MeasureColumns, which MeasureValues follows.
  for (const std::string& c : MeasureColumns()) csv += "," + c;
  csv += "\n";
  {
    // The loop works on recs, filled beforehand. CsvColumns builds Python objects and so waits
    // until this scope has ended and the GIL is held again, which also happens when an exception
    // leaves the loop.
    py::gil_scoped_release unlocked;
    for (const PyRecord& r : recs) {
      const RawRecord& rec = *r.raw;
      const IntensityMeasures m = ForRecord(r, [&] { return ComputeMeasures(rec, thresholdG); });
      std::string row;
      AppendCsvText(row, r.name);
      AppendCsvNumber(row, r.scale);
      AppendCsvNumber(row, static_cast<double>(rec.time.size()));
      // The first interval stands for dt_s, even where the spacing varies; a record needs two
      // points for it.
      AppendCsvNumber(row, rec.time[1] - rec.time[0]);
      AppendCsvNumber(row, rec.time.back() - rec.time.front());
      for (double v : MeasureValues(m)) AppendCsvNumber(row, v);
      csv += row + "\n";
    }
  }
  py::dict out = CsvColumns(csv);
  // The point count went into the text as a double, hence the cast to an integer column.
  out["points"] = out["points"].attr("astype")("int64");
  return out;
}

// Reads two finite numbers and leaves their order to the caller, whose message can then quote both
// values.
std::pair<double, double> Pair(const char* name, const py::object& value) {
  std::vector<double> v;
  try {
    v = value.cast<std::vector<double>>();
  } catch (const py::cast_error&) {
    // A failed conversion ends in the same message as a wrong count: cut=5 and cut=(1, 2, 3) both
    // ask for two numbers.
    v.clear();
  }
  if (v.size() != 2) Bad(std::string(name) + ": give two numbers");
  for (double x : v)
    if (!std::isfinite(x)) Bad(std::string(name) + ": " + FormatNumber(x) + " is not a number");
  return {v[0], v[1]};
}

// Checks only what needs no record. The upper limit, the Nyquist frequency, depends on the step
// and is left to ApplyProcessing.
double Corner(const char* name, double f) {
  if (!(f > 0) || !std::isfinite(f))
    Bad(std::string(name) + ": the corner " + FormatNumber(f) + " Hz must be above 0");
  return f;
}

// Relies on a new FilterSpec having the kind None: the first filter keyword sets it and a second
// one is refused. highpass with lowpass is therefore an error and is not merged into a band-pass.
void SetFilter(FilterSpec& f, FilterKind kind) {
  if (f.kind != FilterKind::None)
    Bad("give one of highpass, lowpass and bandpass (a band-pass is both)");
  f.kind = kind;
}

// The processing steps from the keywords, checked as oscilab-record checks
// its options.
Processing Steps(const py::object& baseline, std::optional<double> highpass,
                 std::optional<double> lowpass, const py::object& bandpass, int order, bool causal,
                 bool trimPads, const py::object& cut, const py::object& cutArias,
                 std::optional<double> resample) {
  // These checks use the keywords alone, so a bad combination fails before the samples are
  // touched. Limits set by the record, such as its time span, show up in ApplyProcessing.
  Processing p;
  FilterSpec& f = p.filter;
  if (resample) {
    if (!(*resample > 0) || !std::isfinite(*resample))
      Bad("resample: the step " + FormatNumber(*resample) + " s must be above 0");
    p.resampleDt = *resample;
  }
  if (!cut.is_none() && !cutArias.is_none()) Bad("cut and cut_arias: give one of them");
  if (!cut.is_none()) {
    p.cutTimes = Pair("cut", cut);
    if (!(p.cutTimes->first < p.cutTimes->second))
      Bad("cut " + FormatNumber(p.cutTimes->first) + ":" + FormatNumber(p.cutTimes->second) +
          ": the start must come before the end");
  }
  if (!cutArias.is_none()) {
    p.cutArias = Pair("cut_arias", cutArias);
    if (!(p.cutArias->first >= 0 && p.cutArias->first < p.cutArias->second &&
          p.cutArias->second <= 100))
      Bad("cut_arias " + FormatNumber(p.cutArias->first) + ":" + FormatNumber(p.cutArias->second) +
          ": give 0 <= P1 < P2 <= 100 (% of the Arias intensity)");
  }
  if (!baseline.is_none()) {
    // An order 0-3 of the fit to the acceleration, or "velocity:N" (N 1-3).
    std::string text = py::str(baseline).cast<std::string>();
    // rfind from position 0 tests for a prefix. The prefix has 9 characters, so "velocity:2"
    // leaves "2".
    if (text.rfind("velocity:", 0) == 0) {
      p.baselineFit = BaselineFit::Velocity;
      text = text.substr(9);
    }
    // An order of 0 would do nothing in the velocity fit, since the derivative of a constant is
    // zero.
    const int lowest = p.baselineFit == BaselineFit::Velocity ? 1 : 0;
    if (text.size() != 1 || text[0] < '0' + lowest || text[0] > '3')
      Bad("baseline: \"" + py::str(baseline).cast<std::string>() + "\" is not an order " +
          std::to_string(lowest) + " to 3" +
          (lowest == 0 ? " (or velocity:N, N 1 to 3)" : " for the velocity fit"));
    p.baselineOrder = text[0] - '0';
  }
  if (highpass) {
    SetFilter(f, FilterKind::HighPass);
    f.highPassHz = Corner("highpass", *highpass);
  }
  if (lowpass) {
    SetFilter(f, FilterKind::LowPass);
    f.lowPassHz = Corner("lowpass", *lowpass);
  }
  if (!bandpass.is_none()) {
    SetFilter(f, FilterKind::BandPass);
    const auto [lo, hi] = Pair("bandpass", bandpass);
    const std::string text = FormatNumber(lo) + "," + FormatNumber(hi);
    if (!(lo > 0) || !(hi > 0)) Bad("bandpass " + text + ": the corners must be above 0");
    if (!(lo < hi)) Bad("bandpass " + text + ": the corners are reversed (give the lower first)");
    // The lower corner is the high-pass and the upper one the low-pass: (0.1, 25) passes the band
    // from 0.1 to 25 Hz.
    f.highPassHz = lo;
    f.lowPassHz = hi;
  }
  // Tested whether or not a filter is given, so order=9 alone gets this message and not the one
  // below.
  if (order < 1 || order > 8)
    Bad("order: \"" + std::to_string(order) + "\" is not an order from 1 to 8");
  f.order = order;
  f.causal = causal;
  f.trimPads = trimPads;
  if (f.kind == FilterKind::None) {
    // Options that only shape a filter are refused without one instead of being ignored, and the
    // first found is named. An order shows only when it differs from 4, which must stay equal to
    // the default in BindMotion; order=4 without a filter goes unnoticed.
    const char* alone = causal ? "causal" : trimPads ? "trim_pads" : order != 4 ? "order" : "";
    if (*alone) Bad(std::string(alone) + ": only with a filter (highpass, lowpass or bandpass)");
  }
  // Comes last, so a misplaced option such as order=6 is named before the request is called empty.
  if (p.Empty()) Bad("process: no processing step given");
  return p;
}

PyRecord Process(const PyRecord& record, const py::object& baseline, std::optional<double> highpass,
                 std::optional<double> lowpass, const py::object& bandpass, int order, bool causal,
                 bool trimPads, const py::object& cut, const py::object& cutArias,
                 std::optional<double> resample) {
  // Steps reads Python objects, so it has to run before the GIL is released.
  const Processing p = Steps(baseline, highpass, lowpass, bandpass, order, causal, trimPads, cut,
                             cutArias, resample);
  auto raw = std::make_shared<RawRecord>();
  {
    py::gil_scoped_release unlocked;
    *raw = ForRecord(record, [&] { return ApplyProcessing(*record.raw, p).record; });
  }
  // Neither file nor scale is taken over from the input. AsIdaRecord reads the file again for a
  // record that has one and a scale other than 1, which would lose the processing done here.
  PyRecord out;
  out.raw = std::move(raw);
  out.name = record.name;  // its points, no longer those of a file
  return out;
}

py::dict Fourier(const PyRecord& record, std::optional<double> smooth, bool pad) {
  // Tested before the transform, so a bad bandwidth costs no work and the message names the Python
  // keyword, not the option --smooth.
  if (smooth && (!(*smooth > 0) || !std::isfinite(*smooth)))
    Bad("smooth: the bandwidth B " + FormatNumber(*smooth) + " must be above 0");
  // Held by shared pointers because View is given each vector together with its owner, and the
  // arrays are used after this function has returned.
  auto s = std::make_shared<FourierSpectrum>();
  auto smoothed = std::make_shared<std::vector<double>>();
  {
    py::gil_scoped_release unlocked;
    ForRecord(record, [&] {
      *s = FourierAmplitude(*record.raw, pad);
      // The work grows with the square of the number of frequencies, so it belongs inside the
      // unlocked scope. An amplitude at 0 Hz is passed on unsmoothed.
      if (smooth) *smoothed = KonnoOhmachiSmooth(s->frequencyHz, s->amplitude, *smooth);
      return 0;
    });
  }
  py::dict out;
  out["frequency_hz"] = View(s->frequencyHz, s);
  out["fas_m_s"] = View(s->amplitude, s);
  // The key exists only when smooth was given.
  if (smooth) out["fas_smoothed_m_s"] = View(*smoothed, smoothed);
  return out;
}

}  // namespace

void BindMotion(py::module_& m) {
  // The default is the same constant that ComputeMeasures uses.
  m.def("measures", &Measures, py::arg("records"), py::arg("threshold") = kDefaultThresholdG,
        "Intensity measures of each record, as oscilab-record measures computes them: the "
        "columns of its measures.csv by name (record, scale, points, dt_s, duration_s, pga_g, "
        "...), one row per record. threshold (g): the level of the bracketed and uniform "
        "durations.");
  // The entries after record match the parameters of Process by position and can be given by
  // keyword only.
  m.def("process", &Process, py::arg("record"), py::kw_only(), py::arg("baseline") = py::none(),
        py::arg("highpass") = py::none(), py::arg("lowpass") = py::none(),
        py::arg("bandpass") = py::none(), py::arg("order") = 4, py::arg("causal") = false,
        py::arg("trim_pads") = false, py::arg("cut") = py::none(),
        py::arg("cut_arias") = py::none(), py::arg("resample") = py::none(),
        "The record processed as oscilab-record process does it, always in this order: "
        "resample to a finer step, cut (t1, t2) s or cut_arias (p1, p2) %, baseline (order 0-3 "
        "or 'velocity:N'), the Butterworth filter (highpass f, lowpass f or bandpass (f1, f2) "
        "Hz, order poles 1-8, zero phase unless causal, pads kept unless trim_pads), resample "
        "to a coarser step. ValueError for a step the record does not allow.");
  // smooth may also be given by position; the padding needs its keyword, which differs from the
  // parameter name pad.
  m.def("fourier", &Fourier, py::arg("record"), py::arg("smooth") = py::none(), py::kw_only(),
        py::arg("pad_to_power_of_two") = false,
        "The Fourier amplitude spectrum |FFT(a)| dt of the record (evenly spaced points): "
        "frequency_hz, fas_m_s and, with smooth=B, fas_smoothed_m_s (Konno-Ohmachi, bandwidth "
        "B), as oscilab-record fourier writes them.");
}

}  // namespace osc::py
