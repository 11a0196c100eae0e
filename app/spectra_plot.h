// --plot FILE: the picture of the spectra just written, drawn by oscilab-plot
// (the program beside this one), so that oscilab-spectra itself needs no
// display library.
#pragma once

#include <filesystem>

#include "app/spectra_options.h"

namespace osc {

// oscilab-plot beside this program. Throws osc::Error (Kind::Input) when it is
// not there (it is built with the desktop program).
std::filesystem::path PlotProgram();

// Runs oscilab-plot on --out (and --stats when given) to write --plot, with
// its messages on standard error. Returns its exit status (0 when drawn).
int DrawStudyPicture(const SpectraOptions& opts);

}  // namespace osc
