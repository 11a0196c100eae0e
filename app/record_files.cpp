/*
 * Loads the records named by the options, processes them and writes a processed record as
 * commented pairs or as AT2 text. LoadRecords keeps the raw and the processed form side by side:
 * the comment block takes its points, step and duration from the raw one, while
 * WriteProcessedRecord writes the data of the processed one. Either output is built whole in
 * memory before WriteAll opens the writer, so an error while building it comes before any output.
 */
#include "app/record_files.h"

#include <cmath>

#include "app/cli_common.h"
#include "data/install_paths.h"
#include "model/error.h"
#include "model/params.h"  // kGravity
#include "motion/uniform_step.h"
#include "study/csv_writer.h"

namespace osc {

std::vector<LoadedRecord> LoadRecords(const RecordOptions& o) {
  Study where;
  where.workDir = std::filesystem::current_path();
  where.recordDirs = CatalogueRecordDirs(ExecutableDir());
  std::vector<LoadedRecord> out;
  for (const StudyRecord& r : o.records) {
    LoadedRecord l;
    l.source = r;
    l.path = StudyRecordPath(r, where);
    l.raw = ReadScaledRecord(r, l.path, &l.sha256);
    try {
      l.processed = ApplyProcessing(l.raw, o.processing);
    } catch (const Error& e) {
      throw Error(e.kind(), (r.origin.empty() ? "" : r.origin + ": ") + r.given + ": " + e.what());
    }
    out.push_back(std::move(l));
  }
  return out;
}

std::string RecordCommentBlock(const RecordOptions& o, const std::vector<LoadedRecord>& recs) {
  std::string b;
  const auto line = [&b](const std::string& s) { b += "# " + s + "\n"; };
  const auto num = [](double x) { return FormatShortest(x); };
  line(cli::VersionLine("oscilab-record") + ", ground-motion processing and measures");
  line("command: " + RecordCommandLine(o));
  for (size_t i = 0; i < recs.size(); ++i) {
    const LoadedRecord& r = recs[i];
    const RawRecord& raw = r.raw;
    const auto dt = UniformStep(raw);
    line("record " + std::to_string(i + 1) + ": " + r.source.given);
    line("  path: " + r.path.string());
    line("  sha256: " + r.sha256);
    // Needs at least two points in the raw record, as time[1] is read without a check.
    line("  scale: " + num(r.source.scale) + ", points: " + std::to_string(raw.time.size()) +
         ", dt: " + num(raw.time[1] - raw.time[0]) + " s" +
         (dt ? "" : " (first interval; the spacing varies)") +
         ", duration: " + num(raw.time.back() - raw.time.front()) + " s");
    if (r.processed.steps.empty()) line("  processing: none (the record as read)");
    for (const std::string& s : r.processed.steps) line("  " + s);
  }
  line(
      "units: g = 9.81 m/s^2; the record is taken linear between its points, at rest at its "
      "first point");
  return b;
}

namespace {

void WriteAll(const std::string& path, const std::string& text) {
  StagedCsvWriter w(path);
  // Drops the last character, which is a newline in the text of both callers; text ending
  // otherwise would lose a real character.
  w.WriteLine(std::string_view(text).substr(0, text.empty() ? 0 : text.size() - 1));
  w.Commit();
}

}  // namespace

std::string At2Text(const RawRecord& rec, double dt, const std::string& title) {
  std::string s = "PEER NGA format, processed by oscilab-record\n";
  s += title + "\n";
  s += "ACCELERATION TIME SERIES IN UNITS OF G\n";
  s += "NPTS= " + std::to_string(rec.acc.size()) + ", DT= " + FormatShortest(dt) + " SEC\n";
  for (size_t i = 0; i < rec.acc.size(); ++i) {
    if (i % 5 != 0) s += "  ";
    s += FormatShortest(rec.acc[i] / kGravity);
    // Breaks after each fifth value and after the last: 7 values give lines of 5 and 2, and 10
    // values give two full lines with no empty one after them.
    if (i % 5 == 4 || i + 1 == rec.acc.size()) s += "\n";
  }
  return s;
}

void WriteProcessedRecord(const RecordOptions& o, const LoadedRecord& r) {
  const RawRecord& rec = r.processed.record;
  if (o.at2) {
    // Tested on the processed record, since resampling can make an uneven record even. The header
    // has room for one DT only.
    const auto dt = UniformStep(rec);
    if (!dt)
      throw Error(Error::Kind::Input,
                  "--format at2 needs evenly spaced points; the processed record's spacing "
                  "varies (give --resample DT)");
    std::string title = r.source.given;
    for (const std::string& s : r.processed.steps) title += "; " + s;
    WriteAll(o.outFile, At2Text(rec, *dt, title));
    return;
  }
  std::string text = RecordCommentBlock(o, {r});
  text += "# columns: time (s), acceleration (m/s^2)\n";
  std::string row;
  for (size_t i = 0; i < rec.time.size(); ++i) {
    row.clear();
    AppendCsvNumber(row, rec.time[i]);
    AppendCsvNumber(row, rec.acc[i]);
    text += row + "\n";
  }
  WriteAll(o.outFile, text);
}

}  // namespace osc
