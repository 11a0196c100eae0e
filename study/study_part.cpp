#include "study/study_part.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "model/error.h"
#include "study/csv_writer.h"
#include "study/sha256.h"
#include "study/study_csv.h"
#include "study/task_codec.h"

namespace osc {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPartMagic = "# oscilab-spectra part ";

[[noreturn]] void Bad(const fs::path& file, const std::string& msg) {
  throw Error(Error::Kind::File, file.string() + ": " + msg);
}

std::string ShardText(ShardSpec s) {
  return std::to_string(s.index) + " of " + std::to_string(s.count);
}

}  // namespace

std::string StudyId(const Study& study, const std::vector<RecordInfo>& records) {
  std::string text =
      std::string(kSpectraProgram) + " " + kSpectraVersion + "\n" + StudyCommandLine(study) + "\n";
  for (const RecordInfo& r : records) text += r.sha256 + "\n";
  return Sha256Hex(text);
}

std::vector<std::size_t> ShardTasks(const Study& study, const std::vector<RecordInfo>& records,
                                    ShardSpec shard) {
  std::vector<double> load(shard.count, 0.0);
  std::vector<std::size_t> mine;
  for (std::size_t k : TasksCostliestFirst(study, records)) {
    const std::size_t to =
        static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    load[to] += StudyTaskCost(study, records, k);
    if (to + 1 == shard.index) mine.push_back(k);
  }
  return mine;
}

fs::path PartPath(const fs::path& out, ShardSpec shard) {
  return fs::path(out.string() + ".part-" + std::to_string(shard.index) + "-of-" +
                  std::to_string(shard.count));
}

void WritePart(const fs::path& file, const Study& study, const std::vector<RecordInfo>& records,
               ShardSpec shard, const std::vector<std::pair<std::size_t, TaskRows>>& tasks) {
  StagedCsvWriter w(file);
  w.WriteLine(kPartMagic + ShardText(shard));
  w.WriteLine("study: " + StudyId(study, records));
  w.WriteLine("command: " + StudyCommandLine(study));
  w.WriteLine("tasks: " + std::to_string(tasks.size()));
  for (const RecordInfo& r : records) w.WriteLine("record: " + ToHex(EncodeRecordInfo(r)));
  for (const auto& [k, rows] : tasks)
    w.WriteLine("task: " + std::to_string(k) + " " + ToHex(EncodeTaskRows(rows)));
  w.WriteLine("end: " + std::to_string(tasks.size()));
  w.Commit();
}

StudyPart ReadPart(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Bad(file, "cannot open the part file");
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  if (text.rfind(kPartMagic, 0) != 0) Bad(file, "not a part file of oscilab-spectra --shard");
  if (text.empty() || text.back() != '\n')
    Bad(file, "incomplete: it ends in the middle of a line (was its job stopped?)");

  StudyPart part;
  part.file = file;
  std::istringstream lines(text);
  std::string line;
  std::size_t lineNo = 0;
  std::size_t declared = 0;
  bool ended = false;
  const auto number = [&](const std::string& s) -> std::size_t {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 18)
      Bad(file, "line " + std::to_string(lineNo) + ": \"" + s + "\" is not a count");
    return static_cast<std::size_t>(std::stoull(s));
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
      const std::string s = line.substr(std::string(kPartMagic).size());
      const auto of = s.find(" of ");
      if (of == std::string::npos) Bad(file, "line 1: no \"I of N\"");
      part.shard.index = number(s.substr(0, of));
      part.shard.count = number(s.substr(of + 4));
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
    } else if (line.rfind("end: ", 0) == 0) {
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
  return part;
}

StudyResult MergeParts(const Study& study, const std::vector<StudyPart>& parts) {
  if (parts.empty()) throw Error(Error::Kind::Input, "--merge: no part file given");
  const StudyPart& first = parts.front();
  const std::string id = StudyId(study, first.records);
  const std::size_t n = first.shard.count;
  std::vector<const StudyPart*> byIndex(n + 1, nullptr);
  for (const StudyPart& p : parts) {
    if (p.studyId != id || p.records.size() != study.records.size())
      Bad(p.file, "a part of another study than " + first.file.string() + " (study " +
                      p.studyId.substr(0, 12) + " against " + id.substr(0, 12) + ")");
    if (p.shard.count != n)
      Bad(p.file, "part " + ShardText(p.shard) + ", but " + first.file.string() + " is part " +
                      ShardText(first.shard));
    if (byIndex[p.shard.index])
      Bad(p.file, "part " + ShardText(p.shard) + " given twice (also " +
                      byIndex[p.shard.index]->file.string() + ")");
    byIndex[p.shard.index] = &p;
  }
  for (std::size_t i = 1; i <= n; ++i) {
    if (!byIndex[i])
      throw Error(Error::Kind::File, "part " + ShardText({i, n}) + " is missing (" +
                                         PartPath("<out>", {i, n}).filename().string() + ")");
  }
  StudyResult result;
  result.records = first.records;
  LayOutStudyRows(study, result);
  for (std::size_t i = 1; i <= n; ++i) {
    const StudyPart& p = *byIndex[i];
    std::vector<std::size_t> want = ShardTasks(study, first.records, p.shard);
    std::vector<std::size_t> have;
    for (const auto& t : p.tasks) have.push_back(t.first);
    std::sort(want.begin(), want.end());
    std::sort(have.begin(), have.end());
    if (want != have)
      Bad(p.file, "holds " + std::to_string(have.size()) + " tasks, not the " +
                      std::to_string(want.size()) + " tasks of part " + ShardText(p.shard));
    for (const auto& [k, rows] : p.tasks) PlaceTaskRows(study, k, rows, result);
  }
  for (const auto& row : result.ductility) result.unconverged += row.converged ? 0 : 1;
  return result;
}

}  // namespace osc
