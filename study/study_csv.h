// The files of a spectra study: the results, one row per record x damping x
// period (x ductility target), and the suite statistics, each after a block
// of "# " comment lines that makes the file reproducible on its own.
#pragma once

#include <filesystem>
#include <string>

#include "study/study.h"

namespace osc {

inline constexpr const char* kSpectraProgram = "oscilab-spectra";

// The command line of oscilab-spectra that computes these results: every
// option that changes a number, in a fixed order (output options left out).
std::string StudyCommandLine(const Study& study);

// A word for a shell: as it is when it holds only safe characters, else in
// single quotes.
std::string ShellWord(const std::string& w);

// The "# " lines: program and version (osc::BuildVersion()), the command
// line, each record (path, SHA-256, scale, points, dt, duration, PGA), the
// oscillator and its parameters, dampings, grid, targets and tolerances.
std::string StudyCommentBlock(const Study& study, const StudyResult& result);

// The result rows as CSV text (header row first), without the comment block.
std::string StudyRowsCsv(const Study& study, const StudyResult& result);
// The statistics over the records as CSV text (header row first).
std::string StudyStatsCsv(const Study& study, const StudyResult& result);

// Writes comment block + rows (or statistics) through a staging file.
void WriteStudyCsv(const std::filesystem::path& path, const Study& study,
                   const StudyResult& result);
void WriteStatsCsv(const std::filesystem::path& path, const Study& study,
                   const StudyResult& result);

}  // namespace osc
