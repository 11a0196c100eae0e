/*
 * Splits a study into shares, writes one share's rows as a checksummed text file, reads such files
 * back and merges them into one result. The split is not stored as such: ShardTasks recomputes it
 * at merge, and MergeParts compares it with the task numbers each part holds, so writing and
 * merging must order and cost the tasks alike. StudyId is likewise computed on both sides to tie a
 * part to its study. ReadPart checks only the form of one file; whatever needs the study or the
 * other parts is checked in MergeParts.
 */
#include "study/study_part.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <sstream>

#include "data/safe_file.h"
#include "model/error.h"
#include "model/version.h"
#include "model/whole_number.h"
#include "study/csv_writer.h"
#include "study/sha256.h"
#include "study/study_csv.h"
#include "study/task_codec.h"
#include "study/task_rows_check.h"

namespace osc {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPartMagic = "# oscilab-spectra part ";
constexpr const char* kChecksumKey = "checksum: ";
constexpr std::size_t kDigestDigits = 64;

[[noreturn]] void Bad(const fs::path& file, const std::string& msg) {
  throw Error(Error::Kind::File, file.string() + ": " + msg);
}

std::string ShardText(ShardSpec s) {
  return std::to_string(s.index) + " of " + std::to_string(s.count);
}

}  // namespace

// The release version is hashed too, so parts written by another release get another id and do not
// merge. The order of the records counts as well.
std::string StudyId(const Study& study, const std::vector<RecordInfo>& records) {
  std::string text =
      std::string(kSpectraProgram) + " " + ReleaseVersion() + "\n" + StudyCommandLine(study) + "\n";
  for (const RecordInfo& r : records) {
    text += r.sha256 + "\n";
    // The label keeps the hash of a second component from reading as that of a further record.
    if (!r.path2.empty()) text += "component 2: " + r.sha256Of2 + "\n";
  }
  return Sha256Hex(text);
}

// For example, costs 5, 4, 3, 3 for tasks 0 to 3 over two parts: task 0 goes to part 1, task 1 to
// part 2, task 2 to part 2 (4 is less than 5) and task 3 to part 1 (5 is less than 7). Part 1 then
// holds 0 and 3, part 2 holds 1 and 2.
std::vector<std::size_t> ShardTasks(const Study& study, const std::vector<RecordInfo>& records,
                                    ShardSpec shard) {
  const std::vector<std::size_t> order = TasksCostliestFirst(study, records);
  // (load, part index) with the least load, then the lowest index, on top.
  // Parts beyond the number of tasks never receive one: only the first
  // min(N, tasks) parts are kept.
  using Slot = std::pair<double, std::size_t>;
  std::priority_queue<Slot, std::vector<Slot>, std::greater<Slot>> least;
  for (std::size_t i = 0; i < std::min(shard.count, order.size()); ++i) least.push({0.0, i});
  std::vector<std::size_t> mine;
  // The whole split is played through, not just this part's share, because where a task goes
  // depends on the load of every other part.
  for (std::size_t k : order) {
    Slot s = least.top();
    least.pop();
    // Slots count from 0, shard.index from 1.
    if (s.second + 1 == shard.index) mine.push_back(k);
    s.first += StudyTaskCost(study, records, k);
    least.push(s);
  }
  return mine;
}

// The suffix is added to the text of the whole name, so "out.csv" gives "out.csv.part-2-of-8".
// MissingPartName takes the same suffix off again; the two must change together.
fs::path PartPath(const fs::path& out, ShardSpec shard) {
  return fs::path(out.string() + ".part-" + std::to_string(shard.index) + "-of-" +
                  std::to_string(shard.count));
}

void WritePart(const fs::path& file, const Study& study, const std::vector<RecordInfo>& records,
               ShardSpec shard, const std::vector<std::pair<std::size_t, TaskRows>>& tasks) {
  StagedCsvWriter w(file);
  Sha256 digest;
  // Sends each line to the file and to the digest. The digest gets its own "\n" because ReadPart
  // hashes the file's raw bytes, line ends included.
  const auto line = [&](const std::string& text) {
    w.WriteLine(text);
    digest.Update(text);
    digest.Update("\n");
  };
  // ReadPart takes the first four lines by their position, so their order is part of the format.
  line(kPartMagic + ShardText(shard));
  line("study: " + StudyId(study, records));
  line("command: " + StudyCommandLine(study));
  line("tasks: " + std::to_string(tasks.size()));
  // Hex keeps the encoded bytes free of line breaks and spaces, on which ReadPart splits the text.
  for (const RecordInfo& r : records) line("record: " + ToHex(EncodeRecordInfo(r)));
  for (const auto& [k, rows] : tasks)
    line("task: " + std::to_string(k) + " " + ToHex(EncodeTaskRows(rows)));
  line("end: " + std::to_string(tasks.size()));
  // Every byte above, so that a changed digit anywhere is found at merge.
  w.WriteLine(kChecksumKey + digest.FinishHex());
  // Comes last, so that an exception in any step above leaves the file uncommitted.
  w.Commit();
}

// The checksum is compared before any line is parsed, so a damaged file is reported as such and
// not as some odd malformed line.
StudyPart ReadPart(const fs::path& file) {
  // A folder, a device or a FIFO is refused before anything is read.
  const std::string whole = ReadWholeFile(file, kMaxPartBytes);
  // A match also shows that the file is not empty, which back() below relies on.
  if (whole.rfind(kPartMagic, 0) != 0) Bad(file, "not a part file of oscilab-spectra --shard");
  if (whole.back() != '\n')
    Bad(file, "incomplete: it ends in the middle of a line (was its job stopped?)");
  // The last line: the checksum of all bytes before it.
  const std::size_t lastStart = whole.rfind('\n', whole.size() - 2) + 1;
  // The search for lastStart begins before the final newline. In "ab\ncd\n" it finds the newline
  // at 2 and gives 3; with a single line it finds nothing, and npos + 1 wraps to 0, the start of
  // the file.
  const std::string_view last = std::string_view(whole).substr(lastStart);
  const bool hasChecksum = last.starts_with(kChecksumKey);
  if (hasChecksum) {
    const std::string_view digest = last.substr(std::string_view(kChecksumKey).size());
    // The line must be exactly 64 digits and its newline, 65 characters, so extra text after the
    // digest fails too.
    if (digest.size() != kDigestDigits + 1 ||
        Sha256Hex(std::string_view(whole).substr(0, lastStart)) != digest.substr(0, kDigestDigits))
      Bad(file, "its contents do not match its checksum (line " +
                    std::to_string(std::count(whole.begin(), whole.end(), '\n')) +
                    "): the file was changed or damaged after it was written; compute the part "
                    "again");
  }
  // A file without a checksum is still parsed, so that one cut short gets the more telling message
  // about its missing end line or tasks; it is refused at the end in any case.
  const std::string text = hasChecksum ? whole.substr(0, lastStart) : whole;

  StudyPart part;
  part.file = file;
  std::istringstream lines(text);
  std::string line;
  std::size_t lineNo = 0;
  std::size_t declared = 0;
  bool ended = false;
  // Both helpers capture by reference and so work on the current line and its number.
  const auto number = [&](const std::string& s) -> std::size_t {
    const auto v = ParseWholeNumber(s, std::uint64_t{1} << 53);
    if (!v) Bad(file, "line " + std::to_string(lineNo) + ": \"" + s + "\" is not a count");
    return static_cast<std::size_t>(*v);
  };
  const auto value = [&](const std::string& key) -> std::string {
    if (line.rfind(key, 0) != 0)
      Bad(file, "line " + std::to_string(lineNo) + ": expected \"" + key + "\"");
    return line.substr(key.size());
  };
  while (std::getline(lines, line)) {
    ++lineNo;
    const std::string where = file.string() + ": line " + std::to_string(lineNo);
    if (ended) Bad(file, "line " + std::to_string(lineNo) + ": text after the end line");
    if (lineNo == 1) {
      // The magic was matched at the start of the file, so the cut is within the line. "2 of 8"
      // then gives index 2 and count 8.
      const std::string s = line.substr(std::string(kPartMagic).size());
      const auto of = s.find(" of ");
      if (of == std::string::npos) Bad(file, "line 1: no \"I of N\"");
      part.shard.index = number(s.substr(0, of));
      part.shard.count = number(s.substr(of + 4));
      // Also refuses a count of 0, as no index from 1 up fits it. MergeParts uses the index as a
      // subscript on the strength of this.
      if (part.shard.index < 1 || part.shard.index > part.shard.count)
        Bad(file, "line 1: part " + ShardText(part.shard) + " is not a part of the study");
    } else if (lineNo == 2) {
      part.studyId = value("study: ");
    } else if (lineNo == 3) {
      part.command = value("command: ");
    } else if (lineNo == 4) {
      declared = number(value("tasks: "));
    } else if (line.rfind("record: ", 0) == 0) {
      part.records.push_back(DecodeRecordInfo(FromHex(value("record: "), where), where));
    } else if (line.rfind("task: ", 0) == 0) {
      const std::string s = value("task: ");
      const auto sp = s.find(' ');
      if (sp == std::string::npos) Bad(file, "line " + std::to_string(lineNo) + ": no rows");
      part.tasks.emplace_back(number(s.substr(0, sp)),
                              DecodeTaskRows(FromHex(s.substr(sp + 1), where), where));
      part.taskLines.push_back(lineNo);
    } else if (line.rfind("end: ", 0) == 0) {
      // Three numbers must agree: the count in the header, the one in the end line and the tasks
      // read.
      if (number(value("end: ")) != part.tasks.size() || declared != part.tasks.size())
        Bad(file, "incomplete: " + std::to_string(part.tasks.size()) + " of " +
                      std::to_string(declared) + " tasks");
      ended = true;
    } else {
      Bad(file, "line " + std::to_string(lineNo) + ": not a line of a part file");
    }
  }
  if (!ended)
    Bad(file, "incomplete: no end line, " + std::to_string(part.tasks.size()) + " of " +
                  std::to_string(declared) + " tasks (was its job stopped?)");
  if (!hasChecksum)
    Bad(file,
        "no checksum line after its end line, so its rows cannot be trusted; compute the "
        "part again");
  return part;
}

namespace {

// The file part I of N would have, named as the given part's file is (the
// parts of one study are written as "<out>.part-I-of-N"), or nothing when
// that file is named otherwise.
std::string MissingPartName(const StudyPart& given, ShardSpec missing) {
  const std::string name = given.file.string();
  const std::string suffix =
      ".part-" + std::to_string(given.shard.index) + "-of-" + std::to_string(given.shard.count);
  // An empty name tells MergeParts to word its message without a file name.
  if (!name.ends_with(suffix)) return {};
  return PartPath(name.substr(0, name.size() - suffix.size()), missing).string();
}

}  // namespace

StudyResult MergeParts(const Study& study, const std::vector<StudyPart>& parts) {
  if (parts.empty()) throw Error(Error::Kind::Input, "--merge: no part file given");
  const StudyPart& first = parts.front();
  // Computed from the study given now and the records of the first part, not copied from that
  // part, so the first part is tested in the loop below like the others.
  const std::string id = StudyId(study, first.records);
  const std::size_t n = first.shard.count;
  const std::size_t taskCount = StudyTaskCount(study);
  // Checked before anything of size N is made.
  if (n > taskCount)
    Bad(first.file, "part " + ShardText(first.shard) + ", but the study has only " +
                        std::to_string(taskCount) + " tasks");
  std::vector<const StudyPart*> byIndex(n + 1, nullptr);
  for (const StudyPart& p : parts) {
    if (p.studyId != id || p.records.size() != study.records.size())
      Bad(p.file, "a part of another study than " + first.file.string() + " (study " +
                      p.studyId.substr(0, 12) + " against " + id.substr(0, 12) + ")");
    // Must come before the lookup below: with the count equal to n, an index within its own count
    // is within byIndex too.
    if (p.shard.count != n)
      Bad(p.file, "part " + ShardText(p.shard) + ", but " + first.file.string() + " is part " +
                      ShardText(first.shard));
    if (byIndex[p.shard.index])
      Bad(p.file, "part " + ShardText(p.shard) + " given twice (also " +
                      byIndex[p.shard.index]->file.string() + ")");
    byIndex[p.shard.index] = &p;
  }
  for (std::size_t i = 1; i <= n; ++i) {
    if (byIndex[i]) continue;
    const std::string name = MissingPartName(first, {i, n});
    throw Error(Error::Kind::File,
                "part " + ShardText({i, n}) + " is missing" +
                    (name.empty() ? std::string(" (none of the files given holds it)")
                                  : " (" + name + " was not given)"));
  }
  StudyResult result;
  result.records = first.records;
  // Sizes the result's rows, which PlaceTaskRows then fills in place.
  LayOutStudyRows(study, result);
  for (std::size_t i = 1; i <= n; ++i) {
    const StudyPart& p = *byIndex[i];
    std::vector<std::size_t> want = ShardTasks(study, first.records, p.shard);
    std::vector<std::size_t> have;
    for (const auto& t : p.tasks) have.push_back(t.first);
    // Both lists are sorted since the order of tasks in a file does not matter. A task held twice
    // stays twice in the list and makes the comparison fail.
    std::sort(want.begin(), want.end());
    std::sort(have.begin(), have.end());
    if (want != have)
      Bad(p.file, "holds " + std::to_string(have.size()) + " tasks, not the " +
                      std::to_string(want.size()) + " tasks of part " + ShardText(p.shard));
    // Every index and count checked before a row is placed.
    for (std::size_t j = 0; j < p.tasks.size(); ++j) {
      const std::string fault = TaskRowsFault(study, p.tasks[j].first, p.tasks[j].second);
      if (!fault.empty())
        Bad(p.file,
            "line " + std::to_string(j < p.taskLines.size() ? p.taskLines[j] : 0) + ": " + fault);
    }
    for (const auto& [k, rows] : p.tasks) PlaceTaskRows(study, k, rows, result);
  }
  // Counted over the merged rows, as the parts carry no such total. Without ductility rows nothing
  // is added.
  for (const auto& row : result.ductility) result.unconverged += row.converged ? 0 : 1;
  return result;
}

}  // namespace osc
