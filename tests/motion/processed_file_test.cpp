// A processed record written by oscilab-record read back by every record
// reader: the "# " lines are skipped and the numbers are the processing's.
#include <gtest/gtest.h>

#include <cmath>

#include "data/record.h"
#include "motion/processing.h"
#include "program_run.h"
#include "records.h"
#include "study/study.h"

namespace osc {
namespace {

using test::Outcome;

TEST(ProcessedFile, EveryReaderReadsTheNumbersTheProcessingGave) {
  osctest::TempDir dir;
  const osctest::Pairs pts = osctest::SineRecord(400, 0.01, 2.0, 1.5, 6.0);
  osctest::WriteRecord(dir.path(), "in.txt", pts);
  const Outcome o = test::RunIn(dir, "'" OSCILAB_RECORD_EXE
                                     "' process in.txt --baseline 1 --bandpass 0.2,15 "
                                     "--out p.txt && '" OSCILAB_RECORD_EXE
                                     "' process in.txt --baseline 1 --bandpass 0.2,15 "
                                     "--format at2 --out p.at2");
  ASSERT_EQ(o.status, 0) << o.err;

  // The same steps in this process.
  Processing p;
  p.baselineOrder = 1;
  p.filter.kind = FilterKind::BandPass;
  p.filter.highPassHz = 0.2;
  p.filter.lowPassHz = 15;
  const RawRecord expected = ApplyProcessing(osctest::RawRecordOf(pts), p).record;

  const std::string pairsText = test::Slurp(dir.path() / "p.txt");
  ASSERT_EQ(pairsText.rfind("# ", 0), 0u);  // the steps come first, as comments
  ASSERT_NE(pairsText.find("#   filter: Butterworth band-pass"), std::string::npos);
  StudyRecord asStudy(dir.path() / "p.txt", false, 1.0);
  const RawRecord readers[] = {
      ReadRecordFile(dir.path() / "p.txt"),
      ParseRecordText(pairsText, "p.txt"),
      ReadScaledRecord(asStudy, dir.path() / "p.txt", nullptr),
  };
  for (const RawRecord& r : readers) {
    EXPECT_EQ(r.time, expected.time);  // shortest round-trip text: every bit
    EXPECT_EQ(r.acc, expected.acc);
  }

  // AT2 in g: the division by 9.81 and the reader's product give the value
  // back to a rounding or two.
  const RawRecord at2 = ReadRecordFile(dir.path() / "p.at2");
  ASSERT_EQ(at2.acc.size(), expected.acc.size());
  for (size_t i = 0; i < at2.acc.size(); ++i) {
    EXPECT_NEAR(at2.acc[i], expected.acc[i], 1e-15 * (1 + std::fabs(expected.acc[i])));
    EXPECT_NEAR(at2.time[i], expected.time[i], 1e-12);
  }
}

TEST(ProcessedFile, CommentLinesAnywhereAreSkippedByThePairsReader) {
  const RawRecord r = ParseRecordText("# head\n0,1\n  # between\n0.1 2 # after a point\n", "x");
  EXPECT_EQ(r.time, (std::vector<double>{0, 0.1}));
  EXPECT_EQ(r.acc, (std::vector<double>{1, 2}));
  EXPECT_EQ(r.line, (std::vector<std::uint32_t>{2, 4}));
}

TEST(ProcessedFile, TheOtherProgramsRunOnIt) {
  osctest::TempDir dir;
  osctest::WriteRecord(dir.path(), "in.txt", osctest::SineRecord(300, 0.01, 2.0, 1.5, 6.0));
  const Outcome o =
      test::RunIn(dir, "'" OSCILAB_RECORD_EXE
                       "' process in.txt --highpass 0.5 --out p.txt && '" OSCILAB_SPECTRA_EXE
                       "' --record-file p.txt --periods 0.2,0.5 --out s.csv");
  EXPECT_EQ(o.status, 0) << o.err;
}

}  // namespace
}  // namespace osc
