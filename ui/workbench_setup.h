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
// The study is "study": "spectra" (the default when absent) or "ida"; the
// settings of the incremental dynamic analysis are the "ida" object (texts
// as the boxes hold them, every key present: see workbench_ida_settings.h).
// "exportCsv" is optional: with OSCILAB_WORKBENCH_AUTORUN the workbench
// writes its CSV there after the run (relative to the setup file's folder).
#pragma once

#include <QString>
#include <vector>

#include "study/study.h"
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
  bool ida = false;  // the study: IDA to collapse, or response spectra
  IdaSettings idaSettings;
};

QByteArray SetupToJson(const WorkbenchSetup& s);
// Throws osc::Error naming `source` and the fault (not JSON, a missing or
// mistyped member, an unknown oscillator, a scale that is not a positive
// number).
WorkbenchSetup SetupFromJson(const QByteArray& json, const QString& source);

// Through a staging file. Throws osc::Error naming the file.
void SaveSetupFile(const QString& path, const WorkbenchSetup& s);
WorkbenchSetup LoadSetupFile(const QString& path);

}  // namespace osc::ui
