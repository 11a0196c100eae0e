// The workbench's settings of an incremental dynamic analysis (IDA) as the
// boxes hold them, their checks, their place in the setup file and the
// oscilab-ida command line they stand for.
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

#include "collapse/ida_suite.h"
#include "study/study.h"

namespace osc::ui {

// Texts as typed; an empty IM max, mu cap or design IM means none.
struct IdaSettings {
  QString im = QStringLiteral("sa");  // sa, sa:T or pga
  QString imDamping = QStringLiteral("5");
  QString runs = QStringLiteral("12");
  QString imStart = QStringLiteral("0.1");
  QString imStep = QStringLiteral("0.1");
  QString tolerance = QStringLiteral("0.01");
  QString imMax, muCap, designIm;
  bool operator==(const IdaSettings&) const = default;
};

// One setting: its key in the setup file, its box's label and the option of
// oscilab-ida it stands for.
struct IdaField {
  QString IdaSettings::*text;
  const char* key;
  const char* label;
  const char* option;
};
const std::vector<IdaField>& IdaFields();

// The settings as numbers.
struct IdaChoice {
  IntensityMeasure im;
  TraceRules rules;  // imMax 0: 100 x each record's im1
  std::optional<double> muCap, designIm;
};

// Checks every setting by the rules of oscilab-ida. `name` tells how a fault
// names its setting (the box's label, or the setup file's key). Throws
// osc::Error (Kind::Input).
IdaChoice ParseIdaSettings(const IdaSettings& s,
                           const std::function<QString(const IdaField&)>& name);
// "IM start (--im-start)".
QString BoxName(const IdaField& f);

// The setup the boxes and the main window's parameters give: the NONLINEAR
// oscillator derived and checked, its collapse rule (refused when it can never
// collapse), the intensity measure and the trace's rules. Throws osc::Error.
IdaSetup MakeIdaSetup(const IdaChoice& c, const ParamSet& entered);

// The settings in a setup file's "ida" object (every key present), and back:
// a value that is missing, not a text or not valid is named with the file and
// its key. Throws osc::Error (Kind::File).
QJsonObject IdaSettingsToJson(const IdaSettings& s);
IdaSettings IdaSettingsFromJson(const QJsonValue& v, const QString& source);

// The oscilab-ida command that traces the same records with the same
// settings: the records one by one when none has a scale, else through a
// suite file `suiteFile` (path,scale lines) the user writes; the oscillator's
// parameters that differ from the defaults as --set words.
std::string IdaCommandLine(const std::vector<StudyRecord>& records, const IdaChoice& c,
                           const ParamSet& entered, const std::string& suiteFile = "suite.csv");

}  // namespace osc::ui
