// Sliding-block spectra of a study's records: the permanent displacement of
// a rigid block for each record and yield coefficient, as CSV rows
//   record,scale,ky_g,displacement_mm,sliding_time_s
// (sliding_time_s: when the last slide ended, in the record's time; empty
// when the block never slid).
#pragma once

#include <string>
#include <vector>

#include "spectra/sliding_block.h"
#include "study/study.h"

namespace osc {

struct SlidingStudy {
  std::vector<double> yieldCoefficients;  // k_y (g), each > 0
  bool oneWay = false;
};

struct SlidingRows {
  std::vector<RecordInfo> records;
  std::vector<SlidingResult> rows;  // record x yield coefficient
};

// Reads every record first (a bad one stops the run before any work), then
// computes the rows. Throws osc::Error naming the record.
SlidingRows RunSlidingStudy(const Study& study, const SlidingStudy& sliding);

// The "# " block: program, command line, the records (as in the spectra
// files), the model and its conventions.
std::string SlidingCommentBlock(const Study& study, const SlidingStudy& sliding,
                                const SlidingRows& rows);
// The header row and one line per row.
std::string SlidingRowsCsv(const Study& study, const SlidingStudy& sliding,
                           const SlidingRows& rows);

}  // namespace osc
