// The window fonts now live in ui/fonts.h; this name stays for the files
// that still include it.
#pragma once

#include "ui/fonts.h"
