// Parts of a study computed as independent jobs (a scheduler's job array):
// part I of N holds the rows of a fixed share of the tasks, with a header
// naming the study and a last line that marks it complete; the parts merged
// give the rows of the whole study.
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
// a tie): the same split for every part of the same study.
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
};

// Writes the part through a staging file (so an interrupted job leaves no
// part file). Throws osc::Error naming the file.
void WritePart(const std::filesystem::path& file, const Study& study,
               const std::vector<RecordInfo>& records, ShardSpec shard,
               const std::vector<std::pair<std::size_t, TaskRows>>& tasks);

// Reads a part. Throws osc::Error (Kind::File) naming the file when it is not
// a part file, is cut short or has a malformed line.
StudyPart ReadPart(const std::filesystem::path& file);

// The study's result from its parts: every part must name this study and the
// same part count, each part 1..N must be there once, and each must hold
// exactly its share of the tasks. Throws osc::Error naming the part at fault.
StudyResult MergeParts(const Study& study, const std::vector<StudyPart>& parts);

}  // namespace osc
