// Parts of a study computed as independent jobs (a scheduler's job array):
// part I of N holds the rows of a fixed share of the tasks, with a header
// naming the study, an end line that marks it complete and a last line with
// the SHA-256 of every byte before it; the parts merged give the rows of the
// whole study.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "study/study.h"
#include "study/study_task.h"

namespace osc {

// Part `index` of `count`, counted from 1.
struct ShardSpec {
  std::size_t index = 1;
  std::size_t count = 1;
};

// Names the study: a SHA-256 of the command line that reproduces its numbers
// and of every record file's SHA-256.
std::string StudyId(const Study& study, const std::vector<RecordInfo>& records);

// The tasks of one part, costliest first. Each task, taken costliest first,
// goes to the part with the least estimated work so far (the lowest index on
// a tie): the same split for every part of the same study. Time and memory
// grow with the number of tasks, never with N alone.
std::vector<std::size_t> ShardTasks(const Study& study, const std::vector<RecordInfo>& records,
                                    ShardSpec shard);

// "<out>.part-I-of-N".
std::filesystem::path PartPath(const std::filesystem::path& out, ShardSpec shard);

struct StudyPart {
  std::filesystem::path file;
  std::string studyId;
  ShardSpec shard;
  std::string command;              // the study's command line
  std::vector<RecordInfo> records;  // every record of the study
  std::vector<std::pair<std::size_t, TaskRows>> tasks;
  std::vector<std::size_t> taskLines;  // the line of each task in the file
};

// The largest part file ReadPart reads (checked before reading it).
inline constexpr std::size_t kMaxPartBytes = std::size_t{1} << 31;

// Writes the part through a staging file (so an interrupted job leaves no
// part file). Throws osc::Error naming the file.
void WritePart(const std::filesystem::path& file, const Study& study,
               const std::vector<RecordInfo>& records, ShardSpec shard,
               const std::vector<std::pair<std::size_t, TaskRows>>& tasks);

// Reads a part. Throws osc::Error (Kind::File) naming the file when it is not
// a regular file, not a part file, cut short, without its checksum line or
// with bytes that do not match it, or has a malformed line (naming the line).
StudyPart ReadPart(const std::filesystem::path& file);

// The study's result from its parts: every part must name this study and the
// same part count, each part 1..N must be there once, and each must hold
// exactly its share of the tasks, and every row of a task must be a row of
// that task (indices and counts checked against the study before any row is
// placed). Throws osc::Error naming the part at fault and the line.
StudyResult MergeParts(const Study& study, const std::vector<StudyPart>& parts);

}  // namespace osc
