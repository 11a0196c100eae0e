#include "ui/window_logic.h"

#include <system_error>

namespace osc::ui {

namespace fs = std::filesystem;

void OnSpectrumOptionChosen(RecordControls& c) {
  c.userOptionEnabled = false;
  c.fileBoxText = QStringLiteral(" ");
  c.fileBoxEnabled = false;
}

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
  choice.userSupplied = c.fileBoxEnabled;
  choice.catalogueName = c.listText.toStdString();
  choice.userPath = c.fileBoxText.toStdString();
  return choice;
}

std::vector<fs::path> RecordFolders() {
  return {fs::path(OSCILAB_RECORDS_INSTALL_DIR), fs::path(OSCILAB_RECORDS_SOURCE_DIR)};
}

RunOptions RunOptionsOf(const AnalysisControls& a, const RecordControls& r,
                        const fs::path& workDir) {
  RunOptions o;
  o.type = a.nonlinear ? AnalysisType::Nonlinear : AnalysisType::Linear;
  o.sweep = a.loRes ? SpectrumSweep::LoRes : a.hiRes ? SpectrumSweep::HiRes : SpectrumSweep::None;
  o.record = RecordChoiceOf(r);
  o.workDir = workDir;
  o.recordDirs = RecordFolders();
  o.threads = 0;  // a sweep uses every core
  return o;
}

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
    s.analyse = s.load = s.display = s.animate = s.options = s.recordInputs = false;
  }
  return s;
}

QString FormatFixed2(double value, const QLocale& locale) {
  QLocale l = locale;
  l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
  QString text = l.toString(value, 'f', 2);
  // A tiny negative value rounds to zero; show it without a minus sign.
  if (value < 0 && text == l.toString(0.0, 'f', 2).prepend(l.negativeSign())) {
    text = l.toString(0.0, 'f', 2);
  }
  return text;
}

QString AboutText() {
  return QStringLiteral(
      "For general help, press 'F1'.  "
      "OSCILAB 1.0, the SDOF degrading oscillator laboratory: nonlinear and linear "
      "time histories and response spectra of a single-degree-of-freedom structure "
      "with a degrading hysteretic spring under recorded ground accelerations. "
      "Written by the OSCILAB developers.");
}

std::vector<fs::path> ManualCandidates() {
  return {fs::path(OSCILAB_DOCS_INSTALL_DIR) / "manual.html",
          fs::path(OSCILAB_DOCS_SOURCE_DIR) / "manual.html"};
}

fs::path FindManual() {
  std::error_code ec;
  for (const auto& p : ManualCandidates()) {
    if (fs::is_regular_file(p, ec)) return p;
  }
  return {};
}

}  // namespace osc::ui
