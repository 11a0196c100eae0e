// The main window's logic, kept apart from its widgets so that tests can drive
// it without a window: the record-choice option handlers, which commands are
// available while an analysis runs, the run options read from the options,
// and the text of the result fields.
#pragma once

#include <QLocale>
#include <QString>
#include <filesystem>
#include <vector>

#include "engine/analysis.h"

namespace osc::ui {

// The controls of the ground-record group: the CATALOGUE option (Option5), the
// USER-SUPPLIED option (Option6), the catalogue list (Combo1) and the
// user-supplied file box (Text10).
struct RecordControls {
  bool catalogueSelected = true;                           // Option5
  bool userSelected = false;                               // Option6
  bool userOptionEnabled = true;                           // Option6
  bool listEnabled = true;                                 // Combo1
  bool fileBoxEnabled = false;                             // Text10
  QString fileBoxText;                                     // Text10
  QString listText = QString::fromLatin1(kDefaultRecord);  // Combo1
};

// A response-spectrum option (LO RES or HI RES) was chosen: a sweep always
// reads a catalogue record, so the file box is blanked to one blank and
// disabled along with the USER-SUPPLIED option. The list is left as it is.
void OnSpectrumOptionChosen(RecordControls& c);
// Back to a single time history (the Analysis menu's "Single Time History",
// or a click on the spectrum option already chosen): the record options are
// as at start, CATALOGUE chosen with the list enabled, USER-SUPPLIED
// available and the file box empty and disabled. The list keeps its record.
void OnSingleTimeHistoryChosen(RecordControls& c);
// CATALOGUE was chosen: the list is enabled and the file box disabled.
void OnCatalogueChosen(RecordControls& c);
// USER-SUPPLIED was chosen: the list is disabled (keeping its selection) and
// the file box enabled.
void OnUserSuppliedChosen(RecordControls& c);

// The record a run reads: the file box's text while the box is enabled,
// otherwise the list's current text (whether or not the list is enabled).
RecordChoice RecordChoiceOf(const RecordControls& c);

// The analysis options of the window.
struct AnalysisControls {
  bool nonlinear = true;  // Option1 (else Option2, LINEAR)
  bool loRes = false;     // Option3
  bool hiRes = false;     // Option4
};

RunOptions RunOptionsOf(const AnalysisControls& a, const RecordControls& r,
                        const std::filesystem::path& workDir);

// Folders searched for catalogue records after the working folder: the
// installed folder, then the source tree's.
std::vector<std::filesystem::path> RecordFolders();

// Which commands and controls can be used. While a run is under way the
// commands that would disturb it (a second analysis, Load, Display Results,
// Play Animation) and the analysis-type and record options, the record list
// and the user-supplied file box are unavailable; Save, About, the manual
// and Exit stay available.
struct CommandStates {
  bool analyse = true;
  bool load = true;
  bool save = true;
  bool display = true;
  bool animate = true;
  bool about = true;
  bool exit = true;
  bool options = true;       // Option1 ... Option6
  bool recordInputs = true;  // Combo1 and Text10 (when their option allows)
};
CommandStates CommandStatesFor(bool running);

// A result field's text: at least one digit before the decimal separator and
// exactly two after it, with the separator of `locale` and no grouping
// ("1234.50", or "1234,50" in a German locale).
QString FormatFixed2(double value, const QLocale& locale = QLocale());

// The message of a completed run: "Analysis completed"; a warning line when
// the envelope inputs contradict each other (EnvelopeWarning); after a time
// history a line with the energy balance error, and the coarse-step warning
// when that error exceeds 1 %.
QString CompletionMessage(const RunResult& r);

// The text of the About box.
QString AboutText();

// The program's manual, a Qt resource compiled into the program
// (":/oscilab/manual.html"). Returns an empty path when it is missing.
std::filesystem::path FindManual();
// Where FindManual looks, in order, for messages.
std::vector<std::filesystem::path> ManualCandidates();

}  // namespace osc::ui
