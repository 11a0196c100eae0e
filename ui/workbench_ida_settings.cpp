/*
 * Turns the texts of the IDA boxes into checked numbers, and writes the settings as a JSON object
 * or as an oscilab-ida command. One table of member pointers, keys, labels and options drives the
 * JSON in both directions and the naming of faults. ParseIdaSettings is the gate for typed texts;
 * the JSON reader runs it too, with its own way of naming a setting. The resulting IdaChoice feeds
 * MakeIdaSetup, which joins it with the oscillator's parameters, or IdaCommandLine, which writes
 * what differs from the defaults.
 */
#include "ui/workbench_ida_settings.h"

#include <QJsonValue>
#include <cmath>

#include "engine/collapse.h"
#include "engine/oscillator.h"
#include "model/error.h"
#include "model/number_text.h"
#include "study/csv_writer.h"  // FormatShortest
#include "study/study_csv.h"   // ShellWord

namespace osc::ui {

namespace {

[[noreturn]] void Bad(const QString& text) { throw Error(Error::Kind::Input, text.toStdString()); }

// Finds the table row by comparing member pointers, so a fault can be named from the member alone.
// A member checked in ParseIdaSettings needs a row in IdaFields(), or its fault ends in this
// general message.
const IdaField& Field(QString IdaSettings::*text) {
  for (const IdaField& f : IdaFields())
    if (f.text == text) return f;
  throw Error(Error::Kind::Input, "an IDA setting without a field");
}

}  // namespace

const std::vector<IdaField>& IdaFields() {
  // Built once and kept for the rest of the program, so the references Field() hands out stay
  // valid. Each key is also required in a setup file: IdaSettingsFromJson refuses an object that
  // lacks one.
  static const std::vector<IdaField> fields = {
      {&IdaSettings::im, "im", "IM", "--im"},
      {&IdaSettings::imDamping, "imDamping", "IM damping", "--im-damping"},
      {&IdaSettings::runs, "runs", "Runs", "--runs"},
      {&IdaSettings::imStart, "imStart", "IM start", "--im-start"},
      {&IdaSettings::imStep, "imStep", "IM step", "--im-step"},
      {&IdaSettings::tolerance, "tolerance", "Tolerance", "--tolerance"},
      {&IdaSettings::imMax, "imMax", "IM max", "--im-max"},
      {&IdaSettings::muCap, "muCap", "Mu cap", "--mu-cap"},
      {&IdaSettings::designIm, "designIm", "Design IM", "--design-im"},
  };
  return fields;
}

QString BoxName(const IdaField& f) {
  return QString::fromLatin1(f.label) + QStringLiteral(" (") + QString::fromLatin1(f.option) +
         QLatin1Char(')');
}

// The first fault ends the check, so a message names one setting even when several are wrong.
IdaChoice ParseIdaSettings(const IdaSettings& s,
                           const std::function<QString(const IdaField&)>& name) {
  IdaChoice c;
  // A number of the box, or none when it may be empty and is.
  const auto number = [&](QString IdaSettings::*text, bool optional) -> std::optional<double> {
    const QString t = (s.*text).trimmed();
    // This is the one way to an empty result: with `optional` false the lambda returns a number or
    // throws, which is why callers below may dereference it at once.
    if (t.isEmpty() && optional) return std::nullopt;
    const auto v = ParseNumber(t.toStdString());
    // Infinity and NaN stop here, so the range tests further down see finite numbers.
    if (!v || !std::isfinite(*v))
      Bad(name(Field(text)) + QStringLiteral(": \"%1\" is not a number").arg(t));
    return *v;
  };
  const auto positive = [&](QString IdaSettings::*text, bool optional) {
    const std::optional<double> v = number(text, optional);
    if (v && !(*v > 0))
      Bad(name(Field(text)) + QStringLiteral(": %1 must be greater than 0")
                                  .arg(QString::fromStdString(FormatNumber(*v))));
    return v;
  };
  try {
    c.im = ParseIntensityMeasure(s.im.trimmed().toStdString());
  } catch (const Error& e) {
    Bad(name(Field(&IdaSettings::im)) + QStringLiteral(": ") + QString::fromStdString(e.what()));
  }
  // For PGA the damping text is not read at all: with "pga" a damping box holding "abc" passes.
  if (c.im.kind != IntensityMeasure::Kind::Pga) {
    const double d = *number(&IdaSettings::imDamping, false);
    if (!(d >= 0 && d < 100))
      Bad(name(Field(&IdaSettings::imDamping)) + QStringLiteral(": %1 must be 0 to below 100 (%)")
                                                     .arg(QString::fromStdString(FormatNumber(d))));
    c.im.dampingPct = d;
  }
  const QString runs = s.runs.trimmed();
  bool whole = false;
  const int n = runs.toInt(&whole);
  // toInt accepts a leading plus sign, so that is refused separately. "12" passes; "2", "12.5" and
  // "+12" do not.
  if (!whole || n < 3 || n > 999999 || runs.startsWith(QLatin1Char('+')))
    Bad(name(Field(&IdaSettings::runs)) +
        QStringLiteral(": \"%1\" is not a whole number of runs from 3 to 999999").arg(runs));
  c.rules.runs = n;
  c.rules.imStart = *positive(&IdaSettings::imStart, false);
  c.rules.imStep = *positive(&IdaSettings::imStep, false);
  c.rules.tolerance = *number(&IdaSettings::tolerance, false);
  if (!(c.rules.tolerance > 0 && c.rules.tolerance < 1))
    Bad(name(Field(&IdaSettings::tolerance)) +
        QStringLiteral(": %1 must be between 0 and 1 (a fraction of the IM)")
            .arg(QString::fromStdString(FormatNumber(c.rules.tolerance))));
  // An empty box becomes 0, the mark for the automatic limit. A typed 0 cannot be taken for it,
  // because positive() refuses it.
  c.rules.imMax = positive(&IdaSettings::imMax, true).value_or(0);
  c.muCap = number(&IdaSettings::muCap, true);
  if (c.muCap && !(*c.muCap > 1))
    Bad(name(Field(&IdaSettings::muCap)) +
        QStringLiteral(": %1 must be greater than 1")
            .arg(QString::fromStdString(FormatNumber(*c.muCap))));
  c.designIm = positive(&IdaSettings::designIm, true);
  return c;
}

// Derivation comes first because the check and the collapse rule both work on the derived
// parameters. It is done on a copy, so `entered` keeps the values as typed.
IdaSetup MakeIdaSetup(const IdaChoice& c, const ParamSet& entered) {
  IdaSetup s;
  s.derived = entered;
  DeriveParams(s.derived, AnalysisType::Nonlinear);
  CheckOscillatorParams(s.derived, true);
  s.rule = MakeCollapseRule(s.derived, c.muCap);
  s.im = c.im;
  s.rules = c.rules;
  return s;
}

QJsonObject IdaSettingsToJson(const IdaSettings& s) {
  QJsonObject o;
  for (const IdaField& f : IdaFields()) o.insert(QLatin1String(f.key), s.*(f.text));
  return o;
}

IdaSettings IdaSettingsFromJson(const QJsonValue& v, const QString& source) {
  const QString where = source + QStringLiteral(": \"ida\"");
  if (!v.isObject())
    throw Error(Error::Kind::File, (where + QStringLiteral(" must be an object")).toStdString());
  const QJsonObject o = v.toObject();
  IdaSettings s;
  for (const IdaField& f : IdaFields()) {
    const QJsonValue x = o.value(QLatin1String(f.key));
    if (!x.isString())
      throw Error(Error::Kind::File,
                  (where + QStringLiteral(", \"%1\" must be a text").arg(QLatin1String(f.key)))
                      .toStdString());
    s.*(f.text) = x.toString();
  }
  // The parsed numbers are dropped; the call is there to check the texts. Its error is thrown
  // again as a File error, the message already naming the file and the key.
  try {
    ParseIdaSettings(s, [&](const IdaField& f) {
      return where + QStringLiteral(", \"%1\"").arg(QLatin1String(f.key));
    });
  } catch (const Error& e) {
    throw Error(Error::Kind::File, e.what());
  }
  return s;
}

std::string IdaCommandLine(const std::vector<StudyRecord>& records, const IdaChoice& c,
                           const ParamSet& entered, const std::string& suiteFile) {
  std::string cmd = "oscilab-ida";
  const auto add = [&cmd](const std::string& w) { cmd += " " + ShellWord(w); };
  const auto num = [](double x) { return FormatShortest(x); };
  bool scaled = false;
  // One scaled record is enough: with scales 1, 1 and 2 the whole list goes through the suite
  // file, the unscaled records too.
  for (const StudyRecord& r : records) scaled = scaled || r.scale != 1;
  if (scaled) {
    add("--suite");
    add(suiteFile);
  } else {
    for (const StudyRecord& r : records) add(r.given);
  }
  const ParamSet d = DefaultParams();
  for (const auto& info : kParams)
    if (entered.*(info.field) != d.*(info.field)) {
      add("--set");
      add(std::string(info.name) + "=" + num(entered.*(info.field)));
    }
  if (c.muCap) {
    add("--mu-cap");
    add(num(*c.muCap));
  }
  // A default IdaChoice supplies the values to leave out. Numbers are compared, not texts, so
  // "0.10" and "0.1" in a box give the same command.
  const IdaChoice plain;
  if (c.im.Name() != plain.im.Name()) {
    add("--im");
    add(c.im.Name());
  }
  if (c.im.kind != IntensityMeasure::Kind::Pga && c.im.dampingPct != plain.im.dampingPct) {
    add("--im-damping");
    add(num(c.im.dampingPct));
  }
  // Each option is paired with the chosen value first and the default second; the loop below
  // writes the first when the two differ.
  const std::pair<const char*, std::pair<double, double>> rules[] = {
      {"--runs", {c.rules.runs, plain.rules.runs}},
      {"--im-start", {c.rules.imStart, plain.rules.imStart}},
      {"--im-step", {c.rules.imStep, plain.rules.imStep}},
      {"--tolerance", {c.rules.tolerance, plain.rules.tolerance}},
      {"--im-max", {c.rules.imMax, plain.rules.imMax}},
  };
  for (const auto& [option, values] : rules)
    if (values.first != values.second) {
      add(option);
      add(num(values.first));
    }
  if (c.designIm) {
    add("--design-im");
    add(num(*c.designIm));
  }
  return cmd;
}

}  // namespace osc::ui
