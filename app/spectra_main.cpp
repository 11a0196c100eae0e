// oscilab-spectra: response spectra of records and record suites, as CSV.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/param_listing.h"
#include "app/spectra_options.h"
#include "data/input_file.h"
#include "data/install_paths.h"
#include "model/error.h"
#include "spectra/study.h"
#include "spectra/study_csv.h"

namespace {

// Progress on standard error once the run has lasted a moment.
class StderrProgress : public osc::RunObserver {
 public:
  explicit StderrProgress(bool quiet) : quiet_(quiet) {}
  void OnProgress(double fraction) override {
    if (quiet_) return;
    const auto now = Clock::now();
    if (now - start_ < std::chrono::milliseconds(500) || now - last_ < std::chrono::milliseconds(200))
      return;
    last_ = now;
    std::fprintf(stderr, "\rProgress: %3d%%", static_cast<int>(fraction * 100.0));
    shown_ = true;
  }
  void Finish() {
    if (shown_) std::fprintf(stderr, "\rProgress: 100%%\n");
    shown_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool quiet_;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
};

int ExitCodeFor(const osc::Error& e) { return e.kind() == osc::Error::Kind::Input ? 2 : 1; }

}  // namespace

int main(int argc, char** argv) {
  osc::SpectraOptions opts;
  try {
    opts = osc::ParseSpectraOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (opts.help) {
      std::fputs(osc::kSpectraUsage, stdout);
      return 0;
    }
    osc::Study& study = opts.study;
    study.recordDirs = osc::CatalogueRecordDirs(osc::ExecutableDir());
    if (opts.inputFile) {
      osc::BoxTexts boxes = osc::DefaultBoxTexts();
      for (const auto& [box, text] : osc::LoadInputFile(*opts.inputFile)) boxes[box] = text;
      study.params = osc::ReadParamSet(boxes);
    }
    for (const std::string& s : opts.sets) osc::SetParamByName(study.params, s);
    osc::CheckStudy(study);
  } catch (const osc::Error& e) {
    std::fprintf(stderr, "oscilab-spectra: %s\n", e.what());
    return ExitCodeFor(e);
  }

  const osc::Study& study = opts.study;
  if (!opts.quiet && study.kind != osc::OscillatorKind::Elastic) {
    std::fputs(osc::ParamListing(study.params).c_str(), stdout);
  }
  StderrProgress progress(opts.quiet);
  try {
    const osc::StudyResult result = osc::RunStudy(study, &progress);
    progress.Finish();
    osc::WriteStudyCsv(opts.outFile, study, result);
    std::printf("Spectra of %zu record(s), %zu damping(s), %zu period(s): %s\n",
                study.records.size(), study.dampingsPct.size(), study.periods.size(),
                opts.outFile.c_str());
    if (opts.statsFile) {
      if (study.records.size() > 1) {
        osc::WriteStatsCsv(*opts.statsFile, study, result);
        std::printf("Statistics over the records: %s\n", opts.statsFile->c_str());
      } else {
        std::fprintf(stderr, "oscilab-spectra: --stats needs more than one record; %s not written\n",
                     opts.statsFile->c_str());
      }
    }
    if (result.unconverged > 0) {
      std::fprintf(stderr,
                   "oscilab-spectra: %zu of %zu constant-ductility rows did not converge (see "
                   "their status column)\n",
                   result.unconverged, result.ductility.size());
      return 3;
    }
    return 0;
  } catch (const osc::Error& e) {
    progress.Finish();
    std::fprintf(stderr, "oscilab-spectra: %s\n", e.what());
    return ExitCodeFor(e);
  }
}
