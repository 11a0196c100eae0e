// The workbench's setup file: records, scales and options as a small JSON
// object, so a study can be reopened.
//   {"format": "oscilab-workbench-setup", "version": 1,
//    "records": [{"record": "NRIDGE1-60", "catalogue": true, "scale": 1}],
//    "oscillator": "elastic", "dampings": "2,5", "periods": "lo",
//    "ductility": "", "scanStep": 5, "acceptNonmonotonic": false,
//    "keepLoopShape": false, "exportCsv": "out.csv"}
// A record of two components has "component2": "PATH"; RotD spectra have
// "rotd": "50,100" (both left out when empty).
// The constant-ductility options ("scanStep" in %, 0.5 to 50, and the two
// switches) take their defaults when absent.
// The target spectrum and the scaling to it: "target" (a target text such
// as "asce7-16:sds=1,sd1=0.6,tl=8" or "file:PATH"), "fitRange" ("TA:TB" or
// "T1", s), "suiteRule" ("asce" or "ec8") and "scalesFile" (where the scales
// were written), each left out when empty.
// A sliding-block setup has "oscillator": "sliding", "yieldCoefficients"
// (k_y in g, a comma list) and "oneWay" (true or false).
// The study is "study": "spectra" (the default when absent) or "ida"; the
// settings of the incremental dynamic analysis are the "ida" object (texts
// as the boxes hold them, every key present: see workbench_ida_settings.h).
// "exportCsv" is optional: with OSCILAB_WORKBENCH_AUTORUN the workbench
// writes its CSV there after the run (relative to the setup file's folder).
#pragma once

#include <QString>
#include <vector>

#include "study/study.h"
#include "study/suite_scaling.h"
#include "ui/workbench_ida_settings.h"

namespace osc::ui {

struct WorkbenchSetup {
  std::vector<StudyRecord> records;
  OscillatorKind kind = OscillatorKind::Elastic;
  QString dampings = QStringLiteral("5");
  QString periods = QStringLiteral("lo");
  QString ductility;
  QString rotd;            // RotD percentiles (elastic only), a comma list
  double scanStepPct = 5;  // constant ductility: strength steps of the scan, %
  bool acceptNonmonotonic = false;
  bool keepLoopShape = false;
  QString exportCsv;
  QString target;    // the target spectrum's text, empty for none
  QString fitRange;  // "TA:TB" or "T1" (s), empty when not chosen
  SuiteRule suiteRule = SuiteRule::Asce;
  QString scalesFile;
  bool sliding = false;  // the rigid sliding block instead of `kind`
  QString yieldCoefficients = QStringLiteral("0.05,0.1,0.2");
  bool oneWay = false;
  bool ida = false;  // the study: IDA to collapse, or response spectra
  IdaSettings idaSettings;
};

// The fit of Scale to Target from its range text: "TA:TB" over the grid
// periods from TA to TB, or "T1" at one period (s). Throws osc::Error
// (Kind::Input) quoting the text.
TargetFit FitOfText(const QString& range, SuiteRule rule);
// The sliding block's yield coefficients (g, each > 0); throws osc::Error
// (Kind::Input) naming the list.
std::vector<double> YieldCoefficientsOf(const QString& list);

QByteArray SetupToJson(const WorkbenchSetup& s);
// Throws osc::Error naming `source` and the fault (not JSON, a missing or
// mistyped member, an unknown oscillator, a scale that is not a positive
// number).
WorkbenchSetup SetupFromJson(const QByteArray& json, const QString& source);

// Through a staging file. Throws osc::Error naming the file.
void SaveSetupFile(const QString& path, const WorkbenchSetup& s);
WorkbenchSetup LoadSetupFile(const QString& path);

}  // namespace osc::ui
