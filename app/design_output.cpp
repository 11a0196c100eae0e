/*
 * Produces the results of the design options once the command line is checked: the records'
 * scales, the texts of the target files, the extended statistics, and the sliding-block run.
 * PrepareScaling fills opts.design.scaling, which the functions for files, statistics and summary
 * then only read; it has to run before them, or the scales are left out. DesignFiles and
 * DesignStatsText return text and write nothing themselves, whereas RunSliding computes, writes
 * and reports in one go.
 */
#include "app/design_output.h"

#include <cstdio>

#include "model/number_text.h"
#include "study/csv_writer.h"
#include "study/study_csv.h"

namespace osc {

void PrepareScaling(SpectraOptions& opts, const char* program) {
  DesignOptions& d = opts.design;
  // A second call returns here, so the scaling is not recomputed and the warnings are not
  // repeated. The last test covers a TargetFit that holds only a rule or a cap.
  if (!d.target || !d.fit || d.scaling || !(d.fit->atS || d.fit->loS)) return;
  // The records' 5 % elastic spectra are fitted; a study of rotated spectra
  // of two components fits the first percentile asked for (FitSpectrumOf).
  d.scaling = ScaleSuite(opts.study, *d.target, *d.fit);
  // The same index is used for the scales and the study's records, so ScaleSuite must keep their
  // order and number.
  for (std::size_t i = 0; i < d.scaling->records.size(); ++i) {
    const RecordScale& r = d.scaling->records[i];
    // The factor shown is the product of both parts: a fit factor of 8 and a suite factor of 1.3
    // are reported as 10.4. It is a warning only; the record stays in the suite.
    if (r.overCap)
      std::fprintf(stderr, "%s: warning: %s is scaled by %s, above --max-scale %s\n", program,
                   opts.study.records[i].given.c_str(),
                   FormatNumber(r.fitFactor * r.suiteFactor).c_str(),
                   FormatNumber(d.fit->maxScale).c_str());
  }
}

std::vector<std::pair<std::string, std::string>> DesignFiles(const SpectraOptions& opts,
                                                             const Study& study,
                                                             const StudyResult& result) {
  const DesignOptions& d = opts.design;
  std::vector<std::pair<std::string, std::string>> files;
  if (!d.target) return files;
  // Null means no scaling was computed. The fit is passed on only together with a scaling, so a
  // TargetFit without periods does not reach the comment lines. Both pointers refer into opts.
  const SuiteScaling* scaling = d.scaling ? &*d.scaling : nullptr;
  const TargetFit* fit = scaling ? &*d.fit : nullptr;
  const std::string comments =
      StudyCommentBlock(study, result) + TargetCommentLines(*d.target, fit, scaling);
  if (d.targetOut) files.emplace_back(*d.targetOut, comments + TargetCsv(study, *d.target));
  if (d.scalesFile && scaling)
    files.emplace_back(*d.scalesFile, comments + ScalesCsv(opts.study, *scaling));
  return files;
}

std::string DesignStatsText(const SpectraOptions& opts, const std::string& comments,
                            const std::string& statsCsv) {
  const DesignOptions& d = opts.design;
  if (!d.target) return comments + statsCsv;
  // Same pairing as in DesignFiles: fit and scaling are both set or both null.
  const TargetFit* fit = d.scaling ? &*d.fit : nullptr;
  const SuiteScaling* scaling = d.scaling ? &*d.scaling : nullptr;
  return comments + TargetCommentLines(*d.target, fit, scaling) +
         "# target_psa_g: the target at the row's period\n" + WithTargetColumn(statsCsv, *d.target);
}

void PrintDesignSummary(const SpectraOptions& opts) {
  const DesignOptions& d = opts.design;
  if (d.targetOut) std::printf("Target spectrum on the grid: %s\n", d.targetOut->c_str());
  if (d.scalesFile && d.scaling)
    std::printf("Scales of %zu record(s) to the target (suite factor %s): %s\n",
                d.scaling->records.size(), FormatNumber(d.scaling->suiteFactor).c_str(),
                d.scalesFile->c_str());
}

int RunSliding(const SpectraOptions& opts) {
  const Study& study = opts.study;
  const SlidingStudy& sliding = opts.design.slidingStudy;
  // Computed before the writer is created, so a record that cannot be used throws before any
  // output is begun.
  const SlidingRows rows = RunSlidingStudy(study, sliding);
  StagedCsvWriter w(opts.outFile);
  std::string all =
      SlidingCommentBlock(study, sliding, rows) + SlidingRowsCsv(study, sliding, rows);
  // Relies on the text ending in a line feed; without one this would cut off the last character of
  // the data.
  all.pop_back();  // WriteLine adds the last line feed
  w.WriteLine(all);
  // Comes after the whole text is written, and the report follows it, so success is not announced
  // for a file that failed to commit.
  w.Commit();
  std::printf("Sliding block, %zu record(s), %zu yield coefficient(s): %s\n", study.records.size(),
              sliding.yieldCoefficients.size(), opts.outFile.c_str());
  return 0;
}

}  // namespace osc
