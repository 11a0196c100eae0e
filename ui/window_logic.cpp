/*
 * Holds the window's decisions as functions over control states and values, without touching a
 * widget. The On...Chosen functions update a RecordControls when an option is picked, and
 * RunOptionsOf later reads that state, through RecordChoiceOf, to build the options of a run. The
 * others compose messages, format numbers, give the command states and find the manual.
 */
#include "ui/window_logic.h"

#include <QCoreApplication>
#include <QFile>

#include "data/install_paths.h"

#include "engine/energy_balance.h"
#include "model/envelope_check.h"
#include "model/version.h"

namespace osc::ui {

namespace fs = std::filesystem;

QString CompletionMessage(const RunResult& r) {
  QString text = QStringLiteral("Analysis completed");
  // The warning functions return an empty string when there is nothing to report, and the message
  // then gets no line for them.
  const std::string envelope = EnvelopeWarning(r.params);
  if (!envelope.empty()) text += QStringLiteral("\nWarning: ") + QString::fromStdString(envelope);
  if (!r.IsTimeHistory()) return text;  // a sweep has no energy balance
  text += QLatin1Char('\n') + QString::fromStdString(EnergyBalanceLine(r.EnergyBalanceError));
  const std::string warning = CoarseStepWarning(r.EnergyBalanceError, r.params.TimeStep);
  if (!warning.empty()) text += QLatin1Char('\n') + QString::fromStdString(warning);
  return text;
}

// Disabling the file box also makes RecordChoiceOf pick the catalogue record, whatever the two
// selection flags say.
void OnSpectrumOptionChosen(RecordControls& c) {
  c.userOptionEnabled = false;
  c.fileBoxText = QStringLiteral(" ");
  c.fileBoxEnabled = false;
}

// Keeps the two selection flags opposite. The text of the file box is left alone, so a path typed
// earlier is still there on switching back.
void OnCatalogueChosen(RecordControls& c) {
  c.catalogueSelected = true;
  c.userSelected = false;
  c.listEnabled = true;
  c.fileBoxEnabled = false;
}

void OnUserSuppliedChosen(RecordControls& c) {
  c.userSelected = true;
  c.catalogueSelected = false;
  c.listEnabled = false;
  c.fileBoxEnabled = true;
}

RecordChoice RecordChoiceOf(const RecordControls& c) {
  RecordChoice choice;
  // The enabled state of the file box decides, not userSelected, so each handler must set it along
  // with the flags. Both the list text and the path are passed on in either case.
  choice.userSupplied = c.fileBoxEnabled;
  choice.catalogueName = c.listText.toStdString();
  choice.userPath = c.fileBoxText.toStdString();
  return choice;
}

std::vector<fs::path> RecordFolders() {
  return CatalogueRecordDirs(fs::path(QCoreApplication::applicationDirPath().toStdString()));
}

RunOptions RunOptionsOf(const AnalysisControls& a, const RecordControls& r,
                        const fs::path& workDir) {
  RunOptions o;
  o.type = a.nonlinear ? AnalysisType::Nonlinear : AnalysisType::Linear;
  // The low-resolution sweep wins if both are set; with neither, no sweep is run.
  o.sweep = a.loRes ? SpectrumSweep::LoRes : a.hiRes ? SpectrumSweep::HiRes : SpectrumSweep::None;
  o.record = RecordChoiceOf(r);
  o.workDir = workDir;
  o.recordDirs = RecordFolders();
  o.threads = 0;  // a sweep uses every core
  return o;
}

// Falls back to the catalogue and makes the user-supplied option available again after a spectrum
// choice. Clearing the box also drops any path typed before.
void OnSingleTimeHistoryChosen(RecordControls& c) {
  c.catalogueSelected = true;
  c.userSelected = false;
  c.userOptionEnabled = true;
  c.listEnabled = true;
  c.fileBoxEnabled = false;
  c.fileBoxText.clear();
}

CommandStates CommandStatesFor(bool running) {
  CommandStates s;
  if (running) {
    // Other members of CommandStates keep their default values during a run.
    s.analyse = s.load = s.display = s.animate = s.options = s.recordInputs = false;
  }
  return s;
}

QString FormatFixed2(double value, const QLocale& locale) {
  QLocale l = locale;
  // Group separators are switched off on a copy, so the caller's locale is unchanged: 1234.5 reads
  // 1234.50 in an English locale, not 1,234.50.
  l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
  QString text = l.toString(value, 'f', 2);
  // A tiny negative value rounds to zero; show it without a minus sign.
  if (value < 0 && text == l.toString(0.0, 'f', 2).prepend(l.negativeSign())) {
    // So -0.004 shows as 0.00, while -0.006 rounds to -0.01 and keeps its sign.
    text = l.toString(0.0, 'f', 2);
  }
  return text;
}

QString AboutText() {
  return QStringLiteral(
             "For general help, press 'F1'.  "
             "OSCILAB %1, the SDOF degrading oscillator laboratory: nonlinear and linear "
             "time histories and response spectra of a single-degree-of-freedom structure "
             "with a degrading hysteretic spring under recorded ground accelerations. "
             "Written by the OSCILAB developers.")
      .arg(QString::fromLatin1(BuildVersion()));
}

std::vector<fs::path> ManualCandidates() { return {fs::path(":/oscilab/manual.html")}; }

fs::path FindManual() {
  for (const auto& p : ManualCandidates()) {
    // The ":/" prefix names a Qt resource inside the program, which std::filesystem cannot see, so
    // QFile does the test. An empty path means that no candidate exists.
    if (QFile::exists(QString::fromStdString(p.string()))) return p;
  }
  return {};
}

}  // namespace osc::ui
