// Part files that were damaged or edited after they were written: every
// merge of them either refuses the part, naming it, or gives exactly the
// study's rows, and no edited index or count reaches the study's tables,
// even in a part whose checksum line was written again to match.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/safe_file.h"
#include "model/error.h"
#include "study/sha256.h"
#include "study/study_csv.h"
#include "study/study_part.h"
#include "study/task_codec.h"
#include "study/task_pool.h"
#include "study_of.h"
#include "temp_dir.h"

namespace osc {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRecord =
    "0,0\n0.02,0.5\n0.04,1.2\n0.06,-0.4\n0.08,-1.5\n0.1,0.3\n0.12,1.1\n0.14,-0.2\n0.16,0\n";

std::string Slurp(const fs::path& p) { return ReadWholeFile(p); }

// A study split in two parts, written to p.part-1-of-2 and p.part-2-of-2.
struct TwoParts {
  osctest::TempDir dir;
  Study study;
  std::vector<RecordInfo> records;
  std::string reference;  // the rows merged from the undamaged parts

  explicit TwoParts(bool ductility) {
    dir.Write("rec.txt", kRecord);
    study =
        StudyOf(dir, ductility ? OscillatorKind::Nonlinear : OscillatorKind::Elastic, "0.2,0.5,1");
    if (ductility) study.ductilityTargets = {2, 4};
    for (const auto& r : study.records) records.push_back(InspectRecord(r, study));
    for (std::size_t i = 1; i <= 2; ++i) {
      const ShardSpec s{i, 2};
      WritePart(Path(i), study, records, s, ComputeTasks(study, ShardTasks(study, records, s), 1));
    }
    reference = Merged(Slurp(Path(1)));
  }
  fs::path Path(std::size_t i) const {
    return dir.path() / ("p.part-" + std::to_string(i) + "-of-2");
  }
  // The rows of a merge with `first` as part 1; throws what the merge throws.
  std::string Merged(const std::string& first) const {
    const fs::path f = dir.Write("edited.part", first);
    const StudyResult r = MergeParts(study, {ReadPart(f), ReadPart(Path(2))});
    return StudyCommentBlock(study, r) + StudyRowsCsv(study, r);
  }
};

// The text with its checksum line made to match its other bytes again, as an
// editor who knew the format would.
std::string Resealed(const std::string& text) {
  const std::size_t last = text.rfind("\nchecksum: ") + 1;
  return text.substr(0, last) + "checksum: " + Sha256Hex(text.substr(0, last)) + "\n";
}

TEST(PartFileDamage, EveryFlippedBitIsRefusedOrChangesNothing) {
  const TwoParts t(false);
  const std::string part = Slurp(t.Path(1));
  ASSERT_GT(part.size(), 200u);
  std::size_t refused = 0;
  for (std::size_t i = 0; i < part.size(); ++i) {
    for (unsigned char bit : {0x01, 0x20, 0x80}) {
      std::string damaged = part;
      damaged[i] = static_cast<char>(damaged[i] ^ bit);
      try {
        EXPECT_EQ(t.Merged(damaged), t.reference) << "byte " << i << " bit " << int(bit);
      } catch (const Error& e) {
        ++refused;
        EXPECT_NE(std::string(e.what()).find("edited.part"), std::string::npos) << e.what();
      }
    }
  }
  // Every byte is under the checksum or the format: no flip goes unnoticed.
  EXPECT_EQ(refused, 3 * part.size());
}

TEST(PartFileDamage, AnEditedRowIsRefusedByItsChecksum) {
  const TwoParts t(false);
  std::string part = Slurp(t.Path(1));
  // A digit of the first row's SD: after the task number and a space come
  // the row count (16 hex digits) and the row's three indices (48), then
  // its SD.
  const std::size_t rows = part.find(' ', part.find("\ntask: ") + 7) + 1;
  const std::size_t sd = rows + 16 + 48 + 10;
  part[sd] = part[sd] == '0' ? '1' : '0';
  try {
    t.Merged(part);
    FAIL() << "merged";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("do not match its checksum"), std::string::npos)
        << e.what();
  }
  // Without the checksum line the part is refused too: its rows cannot be
  // told from edited ones.
  const std::string unsealed = part.substr(0, part.rfind("checksum: "));
  try {
    t.Merged(unsealed);
    FAIL() << "merged";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("no checksum line"), std::string::npos) << e.what();
  }
}

// Re-encodes the first task line of a part after `edit` changed its rows.
template <class Edit>
std::string WithFirstTaskEdited(const std::string& part, Edit edit) {
  const std::size_t start = part.find("\ntask: ") + 1;
  const std::size_t end = part.find('\n', start);
  const std::string line = part.substr(start, end - start);
  const std::size_t sp = line.find(' ', 6);
  TaskRows rows = DecodeTaskRows(FromHex(line.substr(sp + 1), "test"), "test");
  edit(rows);
  return Resealed(part.substr(0, start) + line.substr(0, sp + 1) + ToHex(EncodeTaskRows(rows)) +
                  part.substr(end));
}

TEST(PartFileDamage, EditedIndicesAndCountsAreRefusedNamingTheLine) {
  constexpr std::size_t kHuge = std::size_t{1} << 62;
  const struct {
    const char* name;
    bool ductility;
    void (*edit)(TaskRows&);
    const char* needle;
  } cases[] = {
      {"record index", false, [](TaskRows& r) { r.spectrum[0].record = 1; }, "a row of record 2"},
      {"huge record index", false, [](TaskRows& r) { r.spectrum[0].record = kHuge; },
       "in the task of"},
      {"damping index", false, [](TaskRows& r) { r.spectrum[0].damping = 3; }, "damping 4, period"},
      {"period index", false, [](TaskRows& r) { r.spectrum[0].period = 99; }, "period 100"},
      {"a second spectrum row", false, [](TaskRows& r) { r.spectrum.push_back(r.spectrum[0]); },
       "holds 2 spectrum and 0 constant-ductility rows, not 1 and 0"},
      {"no row", false, [](TaskRows& r) { r.spectrum.clear(); }, "holds 0 spectrum"},
      {"ductility target index", true, [](TaskRows& r) { r.ductility[1].target = 7; },
       "ductility target 8 of 2"},
      {"a target twice", true, [](TaskRows& r) { r.ductility[1].target = 0; },
       "ductility target 1 twice"},
      {"ductility period", true, [](TaskRows& r) { r.ductility[0].period = kHuge; },
       "in the task of"},
      {"a spectrum row in a ductility study", true,
       [](TaskRows& r) { r.spectrum.push_back(SpectrumRow{}); }, "holds 1 spectrum"},
  };
  const TwoParts elastic(false), ductility(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TwoParts& t = c.ductility ? ductility : elastic;
    const std::string part = Slurp(t.Path(1));
    // The first task is on line 6: the header, one record line, then tasks.
    try {
      t.Merged(WithFirstTaskEdited(part, c.edit));
      FAIL() << "merged";
    } catch (const Error& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("edited.part: line 6: "), std::string::npos) << m;
      EXPECT_NE(m.find(c.needle), std::string::npos) << m;
    }
  }
}

TEST(PartFileDamage, APartCountBeyondTheTasksIsRefusedWithoutMakingRoomForIt) {
  const TwoParts t(false);
  const std::string part = Slurp(t.Path(1));
  // "part 1 of 2" made "part 1 of 4000000000000000" (a 3-period study).
  const std::string edited =
      Resealed("# oscilab-spectra part 1 of 4000000000000000" + part.substr(part.find('\n')));
  try {
    t.Merged(edited);
    FAIL() << "merged";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("the study has only 3 tasks"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace osc
