#include "app/spectra_output.h"

#include <cstdio>

#include "model/error.h"
#include "study/study_csv.h"

namespace osc {

int WriteStudyFiles(const SpectraOptions& opts, const Study& study, const StudyResult& result,
                    const char* program) {
  WriteStudyCsv(opts.outFile, study, result);
  std::printf("Spectra of %zu record(s), %zu damping(s), %zu period(s): %s\n", study.records.size(),
              study.dampingsPct.size(), study.periods.size(), opts.outFile.c_str());
  if (opts.statsFile) {
    if (study.records.size() > 1) {
      WriteStatsCsv(*opts.statsFile, study, result);
      std::printf("Statistics over the records: %s\n", opts.statsFile->c_str());
    } else {
      std::fprintf(stderr, "%s: --stats needs more than one record; %s not written\n", program,
                   opts.statsFile->c_str());
    }
  }
  if (result.unconverged > 0) {
    std::fprintf(stderr,
                 "%s: %zu of %zu constant-ductility rows did not converge (see their status "
                 "column)\n",
                 program, result.unconverged, result.ductility.size());
    return 3;
  }
  return 0;
}

int ExitCodeFor(const Error& e) { return e.kind() == Error::Kind::Input ? 2 : 1; }

}  // namespace osc
