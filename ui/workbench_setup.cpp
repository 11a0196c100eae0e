/*
 * Turns a workbench setup into indented JSON and back, and parses two of its text fields, the fit
 * range and the yield coefficients. The writer leaves out fields that are blank or do not apply,
 * and the reader accepts their absence, so the two must be changed together. Reading goes from the
 * format and version through the records to the remaining settings and stops at the first fault,
 * thrown as an Error that starts with the name of the source. Target, fit range and yield
 * coefficients are parsed while reading only to test them; the setup keeps the text itself. The
 * file functions at the end add only opening, saving and their errors.
 */
#include "ui/workbench_setup.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>
#include <utility>

#include "model/error.h"
#include "model/number_text.h"
#include "spectra/period_grid.h"
#include "spectra/target_spectrum.h"

namespace osc::ui {

namespace {

// Written by SetupToJson and compared by SetupFromJson; with another value, setups already saved
// would be refused.
constexpr const char* kFormat = "oscilab-workbench-setup";

// Does not return, so the code after a failed check may rely on the condition it tested.
[[noreturn]] void Bad(const QString& source, const QString& why) {
  throw Error(Error::Kind::File, (source + QStringLiteral(": ") + why).toStdString());
}

// A missing key gives an empty text only when it is not required. A key that is present with
// another type, null included, is an error in both cases.
QString Text(const QJsonObject& o, const char* key, const QString& source, bool required) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined() && !required) return {};
  if (!v.isString()) Bad(source, QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
  return v.toString();
}

}  // namespace

// Reads either one period or a range: "1.0" sets only atS, "0.2:1.5" sets loS and hiS. Throws an
// Input error for a period that is not a positive finite number.
TargetFit FitOfText(const QString& range, SuiteRule rule) {
  TargetFit fit;
  fit.rule = rule;
  const std::string text = range.trimmed().toStdString();
  const auto period = [&](const std::string& t) {
    const auto v = ParseNumber(t);
    if (!v || !(*v > 0) || !std::isfinite(*v))
      throw Error(Error::Kind::Input, "the fit range \"" + text + "\" is not TA:TB or T1 (s)");
    return *v;
  };
  const auto colon = text.find(':');
  if (colon == std::string::npos) {
    fit.atS = period(text);
  } else {
    fit.loS = period(text.substr(0, colon));
    fit.hiS = period(text.substr(colon + 1));
    // Equal ends are refused too, so "1:1" throws.
    if (!(*fit.loS < *fit.hiS))
      throw Error(Error::Kind::Input, "the fit range \"" + text + "\": TA must be below TB");
  }
  return fit;
}

// Throws at the first coefficient that is zero, negative or not finite, naming that value along
// with the whole list.
std::vector<double> YieldCoefficientsOf(const QString& list) {
  const std::string text = list.trimmed().toStdString();
  const std::vector<double> ky = ParseNumberList(text, "Yield coefficients");
  for (double k : ky)
    if (!(k > 0) || !std::isfinite(k))
      throw Error(Error::Kind::Input, "Yield coefficients \"" + text + "\": k_y " +
                                          FormatNumber(k) + " must be greater than 0 (g)");
  return ky;
}

QByteArray SetupToJson(const WorkbenchSetup& s) {
  QJsonObject o;
  o.insert(QStringLiteral("format"), QLatin1String(kFormat));
  o.insert(QStringLiteral("version"), 1);
  QJsonArray records;
  for (const StudyRecord& r : s.records) {
    QJsonObject jr;
    jr.insert(QStringLiteral("record"), QString::fromStdString(r.given));
    jr.insert(QStringLiteral("catalogue"), r.catalogue);
    jr.insert(QStringLiteral("scale"), r.scale);
    // Left out when empty; the reader then gets an empty text back, which means no second
    // component.
    if (!r.component2.empty())
      jr.insert(QStringLiteral("component2"), QString::fromStdString(r.component2));
    records.append(jr);
  }
  o.insert(QStringLiteral("records"), records);
  // "sliding" takes the place of the oscillator kind, so s.kind is not saved for a sliding setup
  // and has its default after loading.
  o.insert(QStringLiteral("oscillator"),
           s.sliding ? QStringLiteral("sliding") : QString::fromLatin1(OscillatorKindName(s.kind)));
  o.insert(QStringLiteral("dampings"), s.dampings);
  o.insert(QStringLiteral("periods"), s.periods);
  o.insert(QStringLiteral("ductility"), s.ductility);
  if (!s.rotd.trimmed().isEmpty()) o.insert(QStringLiteral("rotd"), s.rotd);
  o.insert(QStringLiteral("scanStep"), s.scanStepPct);
  o.insert(QStringLiteral("acceptNonmonotonic"), s.acceptNonmonotonic);
  o.insert(QStringLiteral("keepLoopShape"), s.keepLoopShape);
  if (!s.exportCsv.isEmpty()) o.insert(QStringLiteral("exportCsv"), s.exportCsv);
  // trimmed() only decides whether the key is written; the text goes out as typed, outer spaces
  // included.
  for (const auto& [key, text] :
       {std::pair{"target", &s.target}, std::pair{"fitRange", &s.fitRange},
        std::pair{"scalesFile", &s.scalesFile}})
    if (!text->trimmed().isEmpty()) o.insert(QLatin1String(key), *text);
  if (s.suiteRule == SuiteRule::Ec8) o.insert(QStringLiteral("suiteRule"), QStringLiteral("ec8"));
  // Coefficients entered while another oscillator is chosen are not saved; the reader looks at
  // these two keys only for "sliding".
  if (s.sliding) {
    o.insert(QStringLiteral("yieldCoefficients"), s.yieldCoefficients);
    o.insert(QStringLiteral("oneWay"), s.oneWay);
  }
  o.insert(QStringLiteral("study"), s.ida ? QStringLiteral("ida") : QStringLiteral("spectra"));
  // Written for a spectra study as well, so the IDA settings survive saving and loading while the
  // other study is chosen.
  o.insert(QStringLiteral("ida"), IdaSettingsToJson(s.idaSettings));
  return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// Returns a complete setup or throws; the caller does not see a half-filled one. Top-level keys
// not looked up here are ignored.
WorkbenchSetup SetupFromJson(const QByteArray& json, const QString& source) {
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
  if (err.error != QJsonParseError::NoError) {
    Bad(source, QStringLiteral("not a JSON file (%1 at character %2)")
                    .arg(err.errorString())
                    .arg(err.offset));
  }
  if (!doc.isObject()) Bad(source, QStringLiteral("the setup must be a JSON object"));
  const QJsonObject o = doc.object();
  if (o.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)) {
    Bad(source, QStringLiteral("\"format\" is not \"%1\"").arg(QLatin1String(kFormat)));
  }
  // toInt(0) gives 0 for a missing key, a text or a fraction such as 1.5, so these fail here too.
  if (o.value(QStringLiteral("version")).toInt(0) != 1) {
    Bad(source, QStringLiteral("\"version\" must be 1"));
  }
  WorkbenchSetup s;
  const QJsonValue recs = o.value(QStringLiteral("records"));
  if (!recs.isArray()) Bad(source, QStringLiteral("\"records\" must be a list"));
  int k = 0;
  for (const QJsonValue& v : recs.toArray()) {
    // Counted from 1 for the messages: a fault in the second entry is reported for "record 2".
    ++k;
    const QString where = QStringLiteral("record %1").arg(k);
    if (!v.isObject()) Bad(source, where + QStringLiteral(" must be an object"));
    const QJsonObject jr = v.toObject();
    StudyRecord r;
    const QString given = Text(jr, "record", source + QStringLiteral(", ") + where, true);
    if (given.trimmed().isEmpty()) Bad(source, where + QStringLiteral(": \"record\" is empty"));
    r.given = given.toStdString();
    const QJsonValue cat = jr.value(QStringLiteral("catalogue"));
    // There is no default here: a missing key is not a bool and is refused.
    if (!cat.isBool()) Bad(source, where + QStringLiteral(": \"catalogue\" must be true or false"));
    r.catalogue = cat.toBool();
    const QJsonValue scale = jr.value(QStringLiteral("scale"));
    if (!scale.isDouble() || !(scale.toDouble() > 0) || !std::isfinite(scale.toDouble())) {
      Bad(source, where + QStringLiteral(": \"scale\" must be a positive number"));
    }
    r.scale = scale.toDouble();
    r.component2 =
        Text(jr, "component2", source + QStringLiteral(", ") + where, false).toStdString();
    s.records.push_back(r);
  }
  const QString kind = Text(o, "oscillator", source, true);
  // Compares with the same OscillatorKindName that the writer uses, so the names agree. "sliding"
  // is not one of the kinds and sets its own flag below.
  bool known = false;
  for (OscillatorKind kd :
       {OscillatorKind::Elastic, OscillatorKind::Linear, OscillatorKind::Nonlinear}) {
    if (kind == QLatin1String(OscillatorKindName(kd))) {
      s.kind = kd;
      known = true;
    }
  }
  if (kind == QLatin1String("sliding")) {
    s.sliding = true;
    known = true;
  }
  if (!known) {
    Bad(source, QStringLiteral("\"oscillator\" \"%1\" is not elastic, linear, nonlinear or sliding")
                    .arg(kind));
  }
  s.dampings = Text(o, "dampings", source, true);
  s.periods = Text(o, "periods", source, true);
  s.ductility = Text(o, "ductility", source, false);
  s.rotd = Text(o, "rotd", source, false);
  const QJsonValue step = o.value(QStringLiteral("scanStep"));
  if (!step.isUndefined()) {
    // Both limits are allowed. A missing key keeps the default of WorkbenchSetup.
    if (!step.isDouble() || !(step.toDouble() >= 0.5 && step.toDouble() <= 50))
      Bad(source, QStringLiteral("\"scanStep\" must be a number from 0.5 to 50 (%)"));
    s.scanStepPct = step.toDouble();
  }
  for (const auto& [key, flag] : {std::pair{"acceptNonmonotonic", &s.acceptNonmonotonic},
                                  std::pair{"keepLoopShape", &s.keepLoopShape}}) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) continue;
    if (!v.isBool())
      Bad(source, QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
    *flag = v.toBool();
  }
  s.exportCsv = Text(o, "exportCsv", source, false);
  // The target and the fit: each value checked here, so that a bad one is
  // named with its key.
  const auto checked = [&](const char* key, auto check) {
    const QString text = Text(o, key, source, false);
    // A blank text counts as not given and skips the check.
    if (text.trimmed().isEmpty()) return text;
    try {
      check(text);
    } catch (const Error& e) {
      // Rethrows the parser's Input error as a File error with source and key. A range of "2:1" in
      // a.json reads: a.json: "fitRange": the fit range "2:1": TA must be below TB.
      Bad(source, QStringLiteral("\"%1\": ").arg(QLatin1String(key)) + QString::fromUtf8(e.what()));
    }
    return text;
  };
  s.target =
      checked("target", [](const QString& t) { ParseTargetSpec(t.trimmed().toStdString()); });
  // The rule passed here does not affect the check, as FitOfText only copies it into a result that
  // is dropped.
  s.fitRange = checked("fitRange", [](const QString& t) { FitOfText(t, SuiteRule::Asce); });
  const QString rule = Text(o, "suiteRule", source, false);
  if (rule == QLatin1String("ec8")) {
    s.suiteRule = SuiteRule::Ec8;
  } else if (!rule.isEmpty() && rule != QLatin1String("asce")) {
    Bad(source, QStringLiteral("\"suiteRule\" \"%1\" is not asce or ec8").arg(rule));
  }
  s.scalesFile = Text(o, "scalesFile", source, false);
  if (s.sliding) {
    // checked() lets a blank text through, so the test after it is what makes the coefficients
    // obligatory.
    s.yieldCoefficients = checked("yieldCoefficients", YieldCoefficientsOf);
    if (s.yieldCoefficients.trimmed().isEmpty())
      Bad(source, QStringLiteral("\"yieldCoefficients\" must list the k_y values (g)"));
    const QJsonValue v = o.value(QStringLiteral("oneWay"));
    if (!v.isUndefined() && !v.isBool())
      Bad(source, QStringLiteral("\"oneWay\" must be true or false"));
    s.oneWay = v.toBool(false);
  }
  const QString study = Text(o, "study", source, false);
  // A missing "study" means spectra.
  if (!study.isEmpty() && study != QLatin1String("spectra") && study != QLatin1String("ida"))
    Bad(source, QStringLiteral("\"study\" \"%1\" is not spectra or ida").arg(study));
  s.ida = study == QLatin1String("ida");
  // For an IDA study the settings are read even when the key is missing, which leaves it to
  // IdaSettingsFromJson to deal with the undefined value. A spectra study without the key keeps
  // the defaults.
  if (o.contains(QStringLiteral("ida")) || s.ida)
    s.idaSettings = IdaSettingsFromJson(o.value(QStringLiteral("ida")), source);
  return s;
}

void SaveSetupFile(const QString& path, const WorkbenchSetup& s) {
  QSaveFile f(path);  // written under a staging name, renamed on commit
  if (!f.open(QIODevice::WriteOnly))
    Bad(path, QStringLiteral("cannot be written: ") + f.errorString());
  // The result needs no test here: QSaveFile remembers a failed write, and commit() then returns
  // false and leaves an existing file at path unchanged.
  f.write(SetupToJson(s));
  if (!f.commit()) Bad(path, QStringLiteral("cannot be written: ") + f.errorString());
}

// Passes the path as the source, so that faults in the content name the file as well.
WorkbenchSetup LoadSetupFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    Bad(path, QStringLiteral("cannot be opened: ") + f.errorString());
  return SetupFromJson(f.readAll(), path);
}

}  // namespace osc::ui
