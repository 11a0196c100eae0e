// The program's version, written by the build from one place (the project's
// version in CMake, and the git commit when built from a checkout).
#pragma once

namespace osc {

// The release number alone: "1.1". It names the results' conventions, so the
// identity of a sharded study (study/study_part.h) uses it, and part files
// written by two builds of the same release merge.
const char* ReleaseVersion();

// What the programs print and the result files record: "1.1+git9443c75"
// when built from a git checkout, else the release number.
const char* BuildVersion();

}  // namespace osc
