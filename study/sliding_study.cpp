/*
 * Runs a sliding block for every pair of record and yield coefficient, and turns the results into
 * a comment block and CSV rows. Results are stored record by record, with the coefficients in
 * order inside each record. SlidingRowsCsv finds them by position alone, so it must be given the
 * same study and sliding settings as RunSlidingStudy.
 */
#include "study/sliding_study.h"

#include "model/error.h"
#include "model/version.h"
#include "study/csv_writer.h"
#include "study/study_csv.h"

namespace osc {

namespace {

std::string List(const std::vector<double>& values) {
  std::string s;
  for (double v : values) s += (s.empty() ? "" : ",") + FormatShortest(v);
  return s;
}

}  // namespace

SlidingRows RunSlidingStudy(const Study& study, const SlidingStudy& sliding) {
  SlidingRows out;
  // Filled in the order of study.records, because SlidingRowsCsv uses one index for both the
  // description and the scale.
  for (const StudyRecord& r : study.records) out.records.push_back(InspectRecord(r, study));
  for (const StudyRecord& r : study.records) {
    const RawRecord raw = ReadScaledRecord(r, StudyRecordPath(r, study), nullptr);
    for (double ky : sliding.yieldCoefficients)
      out.rows.push_back(SlidingBlockResponse(raw, 1.0, ky, sliding.oneWay));
  }
  return out;
}

std::string SlidingCommentBlock(const Study& study, const SlidingStudy& sliding,
                                const SlidingRows& rows) {
  // The records' lines and the command's record options are those of the
  // spectra files: taken from their block and command line.
  StudyResult described;
  // Only the records are filled in, since only the record lines are taken from the block built
  // from this.
  described.records = rows.records;
  const std::string block = StudyCommentBlock(study, described);
  const std::string command = StudyCommandLine(study);
  std::string b;
  const auto line = [&b](const std::string& s) { b += "# " + s + "\n"; };
  line(std::string(kSpectraProgram) + " " + BuildVersion() + " (OSCILAB sliding block)");
  // Everything from the last " --oscillator " on is replaced by the sliding options, so spectra
  // options placed after it do not appear. With coefficients 0.1 and 0.2 the new ending is
  // "--oscillator sliding --yield-coefficients 0.1,0.2". If the text is not found, the whole
  // command is kept and the options are added to it.
  line("command: " + command.substr(0, command.rfind(" --oscillator ")) +
       " --oscillator sliding --yield-coefficients " + List(sliding.yieldCoefficients) +
       (sliding.oneWay ? " --one-way" : ""));
  const std::size_t first = block.find("# record 1:");
  const std::size_t last = block.find("# oscillator:");
  // Copies the text from the first record's line up to, but not including, the oscillator line.
  // Both markers must match the wording of StudyCommentBlock: if one is missing or they are out of
  // order, the record lines are left out without an error.
  if (first != std::string::npos && last != std::string::npos && first < last)
    b += block.substr(first, last - first);
  line(std::string("oscillator: rigid block on a horizontal plane, yield acceleration k_y g; ") +
       (sliding.oneWay ? "one-way (slides only while the ground acceleration exceeds +k_y g)"
                       : "sliding both ways") +
       "; ground acceleration linear between samples and 0 after the last; slides start and "
       "stop at the exact instants within each interval");
  line(
      "displacement_mm: |relative displacement| once the block is at rest; sliding_time_s: "
      "when the last slide ended (record time; empty without sliding)");
  line("g = 9.81 m/s^2");
  return b;
}

std::string SlidingRowsCsv(const Study& study, const SlidingStudy& sliding,
                           const SlidingRows& rows) {
  std::string out = "record,scale,ky_g,displacement_mm,sliding_time_s\n";
  const std::size_t K = sliding.yieldCoefficients.size();
  for (std::size_t r = 0; r < rows.records.size(); ++r)
    for (std::size_t k = 0; k < K; ++k) {
      // With K = 3 coefficients, the second record (r = 1) and third coefficient (k = 2) are at 1
      // * 3 + 2 = 5, the sixth row.
      const SlidingResult& s = rows.rows[r * K + k];
      std::string l;
      AppendCsvText(l, rows.records[r].given);
      AppendCsvNumber(l, study.records[r].scale);
      AppendCsvNumber(l, sliding.yieldCoefficients[k]);
      AppendCsvNumber(l, s.displacementM * 1000);
      l += ",";
      // A negative end time is still written when the sliding duration is positive. The comma is
      // added in either case, so a block that never slid keeps its empty last field.
      if (s.lastSlideEndS >= 0 || s.slidingDurationS > 0) l += FormatShortest(s.lastSlideEndS);
      out += l + "\n";
    }
  return out;
}

}  // namespace osc
