// oscilab-batch: one analysis from the command line, for scripting.
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "app/batch_options.h"
#include "app/cli_common.h"
#include "app/param_listing.h"
#include "app/stderr_progress.h"
#include "app/stop_signals.h"
#include "data/input_file.h"
#include "data/install_paths.h"
#include "data/safe_file.h"
#include "engine/analysis.h"
#include "engine/energy_balance.h"
#include "model/envelope_check.h"
#include "model/number_text.h"

namespace {

// The name the summary gives an analysis.
std::string AnalysisName(osc::AnalysisType type, osc::SpectrumSweep sweep) {
  // Everything but Linear gets the nonlinear wording, so another AnalysisType would need its own
  // case here.
  const std::string oscillator =
      type == osc::AnalysisType::Linear ? "LINEAR oscillator" : "NONLINEAR (degrading) oscillator";
  // There is no default label, which lets a compiler warn about an enumerator without a case; the
  // "?" below is for a value that matches none of them.
  switch (sweep) {
    case osc::SpectrumSweep::None: return "time history of the " + oscillator;
    case osc::SpectrumSweep::LoRes:
      return "response spectra of the " + oscillator + ", LO RES (20 periods, 0.1 to 2 s)";
    case osc::SpectrumSweep::HiRes:
      return "response spectra of the " + oscillator + ", HI RES (100 periods, 0.05 to 5 s)";
  }
  return "?";
}

}  // namespace

// The command line is settled first, with status 2 for a fault in it; from then on the run sits in
// one try block whose handlers turn failures into status 1 or, after a stop signal, 128 plus its
// number.
int main(int argc, char** argv) {
  osc::BatchOptions opts;
  try {
    opts = osc::ParseBatchOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const osc::Error& e) {
    std::fprintf(stderr, "oscilab-batch: %s\n", e.what());
    return 2;
  }
  // Help and version end the program before signals are blocked or an analysis starts. Help is
  // tested first, in the order TakeHelpOrVersion uses.
  if (opts.help) {
    std::fputs(osc::kBatchUsage, stdout);
    return 0;
  }
  if (opts.version) {
    std::printf("%s\n", osc::cli::VersionLine("oscilab-batch").c_str());
    return 0;
  }

  // Before any thread starts, so that every thread inherits the mask.
  osc::BlockStopSignals();

  // Declared outside the try block because the osc::Error handler still needs it, to end the
  // report and to ask which signal arrived.
  osc::StderrProgress progress(opts.quiet);
  try {
    // Parameters are built in layers, and a later layer wins: default texts, then the input file's
    // texts by name, then alpha, then the --set values in the order given. With --alpha 0.01 --set
    // alpha=0.02 the run uses 0.02.
    osc::ParamTexts texts = osc::DefaultParamTexts();
    if (opts.inputFile) {
      for (const auto& [name, text] : osc::LoadInputFile(*opts.inputFile)) texts[name] = text;
    }
    osc::ParamSet params = osc::ReadParamSet(texts);
    // Assigned on every run, so without --alpha the 5e-3 default of BatchOptions replaces whatever
    // ReadParamSet left here.
    params.InCycleAlpha = opts.alpha;
    for (const std::string& s : opts.sets) osc::SetParamByName(params, s);
    if (!opts.quiet) std::fputs(osc::ParamListing(params).c_str(), stdout);
    // Checked on the final parameters, after the --set values. The warning goes to standard error
    // even with --quiet and does not stop the run.
    const std::string envelope = osc::EnvelopeWarning(params);
    if (!envelope.empty()) std::fprintf(stderr, "oscilab-batch: warning: %s\n", envelope.c_str());

    osc::RunOptions run;
    run.type = opts.type;
    run.sweep = opts.sweep;
    run.record = opts.record;
    run.threads = opts.threads;
    run.muCap = opts.muCap;
    run.recordDirs = osc::CatalogueRecordDirs(osc::ExecutableDir());

    const osc::RunResult r = osc::RunAnalysis(params, run, &progress);
    // Ends the progress report before the summary starts; a failed run ends it in the osc::Error
    // handler with false instead.
    progress.Finish(true);

    std::printf("Analysis: %s\n", AnalysisName(r.type, r.sweep).c_str());
    std::printf("Record: %s (%zu points)\n", r.recordFile.string().c_str(), r.recordPoints);
    // The comparison is exact on purpose: a factor of precisely 1 leaves the line out, while 1.001
    // prints it.
    if (opts.record.scale != 1.0)
      std::printf("Record scale factor: %s\n", osc::FormatNumber(opts.record.scale).c_str());
    if (r.IsTimeHistory()) {
      std::printf("Displacement (mm) = %.2f\n", r.RespDisp);
      // A result may carry no ductility; the line is then dropped rather than printed as zero.
      if (r.Ductility) std::printf("Ductility demand = %.2f\n", *r.Ductility);
      if (r.type == osc::AnalysisType::Nonlinear) {
        // CollapseTimeS is read only when collapsed is set.
        if (r.collapsed) std::printf("Collapse: yes (t = %.3f s)\n", r.CollapseTimeS);
        else std::printf("Collapse: no\n");
      }
      std::printf("T (s) = %.2f\n", r.NatPeriod);
      std::printf("f (Hz) = %.2f\n", r.Frequency);
      std::printf("Cir. f (rad/s) = %.2f\n", r.CircFrequency);
      std::printf("%s\n", osc::EnergyBalanceLine(r.EnergyBalanceError).c_str());
      // Judged by the time step in the result's own parameters. Unlike the envelope warning it is
      // printed on standard output, as part of the summary.
      const std::string warning = osc::CoarseStepWarning(r.EnergyBalanceError, r.params.TimeStep);
      if (!warning.empty()) std::printf("%s\n", warning.c_str());
      std::printf("Result files: dyndisp.dat, dynacc.dat, dynloops.dat, dynenergy.dat\n");
    } else {
      // The widths 10, 16 and 14 are repeated in the row format below; change both together or the
      // columns no longer line up.
      std::printf("%10s %16s %14s\n", "Period (s)", "Spec Disp.(mm)", "Spec Acc.(g)");
      for (const auto& line : r.spectrum)
        std::printf("%10.2f %16.4f %14.6f\n", line.period, line.dispMm, line.accG);
      std::printf(
          "Result files: dispspec.dat, accspec.dat; dyndisp.dat, dynacc.dat, "
          "dynloops.dat hold the last period\n");
    }
    // The printf calls above are not checked one by one. The flush below forces out what is still
    // buffered, and ferror remembers an earlier failed write, so a full disk gives status 1.
    std::printf("Analysis completed\n");
    // A summary that could not be written is a failure too.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "oscilab-batch: cannot write the summary to standard output: %s\n",
                   osc::OsCause(errno).c_str());
      return 1;
    }
    return 0;
  } catch (const osc::Error& e) {
    progress.Finish(false);
    std::fprintf(stderr, "oscilab-batch: %s\n", e.what());
    // Both tests are needed: a cancelled run without a recorded signal returns 1. SIGINT is 2,
    // giving 130; SIGTERM is 15, giving 143.
    if (e.kind() == osc::Error::Kind::Cancelled && progress.Signal() != 0) {
      return 128 + progress.Signal();  // as a shell reports a process ended by the signal
    }
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "oscilab-batch: out of memory\n");
    return 1;
  } catch (const std::exception& e) {
    // Must stay after the bad_alloc handler: bad_alloc derives from std::exception and would
    // otherwise be caught here.
    std::fprintf(stderr, "oscilab-batch: %s\n", osc::ShownText(e.what()).c_str());
    return 1;
  }
}
