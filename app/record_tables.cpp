// The CSV tables of oscilab-record: measures, Fourier spectra, histories.
#include <cmath>

#include "app/record_files.h"
#include "model/error.h"
#include "motion/fourier.h"
#include "motion/integration.h"
#include "motion/intensity_measures.h"
#include "motion/konno_ohmachi.h"
#include "study/csv_writer.h"

namespace osc {

namespace {

// Comment block and rows through one staging file.
class Table {
 public:
  Table(const std::string& path, const std::string& comments, const std::string& header)
      : w_(path) {
    // The comment block ends in a newline. It is cut off because WriteLine is given its lines
    // without one, as the rows are; otherwise a blank line would stand before the header.
    w_.WriteLine(std::string_view(comments).substr(0, comments.size() - 1));
    w_.WriteLine(header);
  }
  void Row(const std::string& line) { w_.WriteLine(line); }
  void Commit() { w_.Commit(); }

 private:
  StagedCsvWriter w_;
};

}  // namespace

void WriteMeasuresFile(const RecordOptions& o, const std::vector<LoadedRecord>& recs) {
  // Every row is computed before the file is opened: a record that fails
  // leaves no file behind.
  std::vector<std::string> rows;
  for (const LoadedRecord& r : recs) {
    const RawRecord& rec = r.processed.record;
    IntensityMeasures m;
    try {
      m = ComputeMeasures(rec, o.thresholdG);
    } catch (const Error& e) {
      // The kind is kept, so the exit status still follows from it; only the record's name is put
      // in front of the message.
      throw Error(e.kind(), r.source.given + ": " + e.what());
    }
    std::string row;
    AppendCsvText(row, r.source.given);
    AppendCsvNumber(row, r.source.scale);
    AppendCsvNumber(row, static_cast<double>(rec.time.size()));
    // Needs a record of at least two points. Times 0, 0.01, ... 2 give 201 points, a dt_s of 0.01
    // taken from the first pair alone, and a duration_s of 2, which is 200 steps and not 201.
    AppendCsvNumber(row, rec.time[1] - rec.time[0]);
    AppendCsvNumber(row, rec.time.back() - rec.time.front());
    // MeasureValues must give its numbers in the order of the names from MeasureColumns, since
    // only the position ties a value to its column.
    for (double v : MeasureValues(m)) AppendCsvNumber(row, v);
    rows.push_back(std::move(row));
  }
  std::string header = "record,scale,points,dt_s,duration_s";
  for (const std::string& c : MeasureColumns()) header += "," + c;
  Table t(o.outFile, RecordCommentBlock(o, recs), header);
  for (const std::string& row : rows) t.Row(row);
  t.Commit();
}

void WriteFourierFile(const RecordOptions& o, const std::vector<LoadedRecord>& recs) {
  // Both lists run parallel to recs. Without smoothB the second stays empty, so it may be indexed
  // only under that condition.
  std::vector<FourierSpectrum> spectra;
  std::vector<std::vector<double>> smoothed;
  for (const LoadedRecord& r : recs) {
    try {
      spectra.push_back(FourierAmplitude(r.processed.record, o.padToPowerOfTwo));
      if (o.smoothB)
        smoothed.push_back(
            KonnoOhmachiSmooth(spectra.back().frequencyHz, spectra.back().amplitude, *o.smoothB));
    } catch (const Error& e) {
      throw Error(e.kind(), r.source.given + ": " + e.what());
    }
  }
  std::string comments = RecordCommentBlock(o, recs);
  comments +=
      "# fas = |FFT(a)| dt at f_k = k / (N dt)" +
      std::string(o.padToPowerOfTwo ? ", N padded with zeros to a power of two" : "") +
      (o.smoothB ? "; smoothed with the Konno-Ohmachi window, b = " + FormatShortest(*o.smoothB) +
                       " (0 Hz kept as it is)"
                 : "") +
      "\n";
  Table t(o.outFile, comments,
          std::string("record,frequency_hz,fas_m_s") + (o.smoothB ? ",fas_smoothed_m_s" : ""));
  std::string row;
  for (size_t i = 0; i < recs.size(); ++i) {
    const FourierSpectrum& s = spectra[i];
    // Rows are written record after record, each with its own frequencies, so records of different
    // length or spacing can share one table.
    for (size_t k = 0; k < s.frequencyHz.size(); ++k) {
      row.clear();
      AppendCsvText(row, recs[i].source.given);
      AppendCsvNumber(row, s.frequencyHz[k]);
      AppendCsvNumber(row, s.amplitude[k]);
      if (o.smoothB) AppendCsvNumber(row, smoothed[i][k]);
      t.Row(row);
    }
  }
  t.Commit();
}

void WriteHistoriesFile(const RecordOptions& o, const std::vector<LoadedRecord>& recs) {
  Table t(o.outFile, RecordCommentBlock(o, recs), "record,time_s,acc_m_s2,vel_m_s,disp_m");
  std::string row;
  for (const LoadedRecord& r : recs) {
    const RawRecord& rec = r.processed.record;
    // One record is integrated at a time, so only its histories are held in memory. vel and disp
    // need one value per time point, as the columns share the index i.
    const GroundHistories h = Integrate(rec);
    for (size_t i = 0; i < rec.time.size(); ++i) {
      row.clear();
      AppendCsvText(row, r.source.given);
      AppendCsvNumber(row, rec.time[i]);
      AppendCsvNumber(row, rec.acc[i]);
      AppendCsvNumber(row, h.vel[i]);
      AppendCsvNumber(row, h.disp[i]);
      t.Row(row);
    }
  }
  t.Commit();
}

}  // namespace osc
