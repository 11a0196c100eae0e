// oscilab-batch: one analysis from the command line, for scripting.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/batch_options.h"
#include "app/param_listing.h"
#include "data/install_paths.h"
#include "engine/analysis.h"
#include "engine/energy_balance.h"
#include "data/input_file.h"

namespace {

// Reports progress on standard error once the run has lasted a moment.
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
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool quiet_;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
};

// The folder of this program, whose installed records lie beside it.
const char* ModeName(int mode) {
  switch (mode) {
    case 1: return "NONLINEAR time history";
    case 2: return "LINEAR time history";
    case 3: return "NONLINEAR response spectra, LO RES";
    case 4: return "NONLINEAR response spectra, HI RES";
    case 5: return "LINEAR response spectra, LO RES";
    case 6: return "LINEAR response spectra, HI RES";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  osc::BatchOptions opts;
  try {
    opts = osc::ParseBatchOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const osc::Error& e) {
    std::fprintf(stderr, "oscilab-batch: %s\n", e.what());
    return 2;
  }
  if (opts.help) {
    std::fputs(osc::kBatchUsage, stdout);
    return 0;
  }

  StderrProgress progress(opts.quiet);
  try {
    osc::BoxTexts boxes = osc::DefaultBoxTexts();
    if (opts.inputFile) {
      for (const auto& [box, text] : osc::LoadInputFile(*opts.inputFile)) boxes[box] = text;
    }
    osc::ParamSet params = osc::ReadParamSet(boxes);
    params.InCycleAlpha = opts.alpha;
    for (const std::string& s : opts.sets) osc::SetParamByName(params, s);
    if (!opts.quiet) std::fputs(osc::ParamListing(params).c_str(), stdout);

    osc::RunOptions run;
    run.type = opts.type;
    run.sweep = opts.sweep;
    run.record = opts.record;
    run.threads = opts.threads;
    run.recordDirs = osc::CatalogueRecordDirs(osc::ExecutableDir());

    const osc::RunResult r = osc::RunAnalysis(params, run, &progress);
    progress.Finish();

    std::printf("Analysis: %s (mode %d)\n", ModeName(r.ModeCode), r.ModeCode);
    std::printf("Record: %s (%zu points)\n", r.recordFile.string().c_str(), r.recordPoints);
    if (r.ModeCode <= 2) {
      std::printf("Displacement (mm) = %.2f\n", r.RespDisp);
      if (r.Ductility) std::printf("Ductility demand = %.2f\n", *r.Ductility);
      std::printf("T (s) = %.2f\n", r.NatPeriod);
      std::printf("f (Hz) = %.2f\n", r.Frequency);
      std::printf("Cir. f (rad/s) = %.2f\n", r.CircFrequency);
      std::printf("%s\n", osc::EnergyBalanceLine(r.EnergyBalanceError).c_str());
      const std::string warning = osc::CoarseStepWarning(r.EnergyBalanceError, r.params.TimeStep);
      if (!warning.empty()) std::printf("%s\n", warning.c_str());
      std::printf("Result files: dyndisp.dat, dynacc.dat, dynloops.dat, dynenergy.dat\n");
    } else {
      std::printf("%10s %16s %14s\n", "Period (s)", "Spec Disp.(mm)", "Spec Acc.(g)");
      for (const auto& line : r.spectrum)
        std::printf("%10.2f %16.4f %14.6f\n", line.period, line.dispMm, line.accG);
      std::printf("Result files: dispspec.dat, accspec.dat; dyndisp.dat, dynacc.dat, "
                  "dynloops.dat hold the last period\n");
    }
    std::printf("Analysis completed\n");
    return 0;
  } catch (const osc::Error& e) {
    progress.Finish();
    std::fprintf(stderr, "oscilab-batch: %s\n", e.what());
    return 1;
  }
}
