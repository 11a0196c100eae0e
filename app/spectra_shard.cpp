/*
 * Computes one part of a study per job and later joins the parts into the study's files. A job
 * takes its index and count, has them checked against the number of tasks, then computes its tasks
 * and writes a part file, or keeps a matching one that is already there. The merge needs no study
 * options of its own: it splits the command line stored in the first part into words, parses them
 * again and hands the rebuilt study with all the parts to MergeParts.
 */
#include "app/spectra_shard.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/spectra_output.h"
#include "engine/task_scheduler.h"
#include "model/error.h"
#include "model/shown_text.h"
#include "model/whole_number.h"
#include "study/study_part.h"
#include "study/study_task.h"
#include "study/task_pool.h"

namespace osc {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Bad(const std::string& msg) { throw Error(Error::Kind::Input, msg); }

// Array task numbers above this are refused (Slurm's own limit is far lower).
constexpr std::uint64_t kMaxArrayNumber = 1'000'000'000;

// An empty variable counts as unset: it is an error when required and otherwise gives the
// fallback. A value that is set but malformed is an error in both cases.
std::uint64_t EnvNumber(const char* name, bool required, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) {
    if (required)
      Bad(std::string("--shard-from-env: ") + name + " is not set (not in a job array?)");
    return fallback;
  }
  const auto n = ParseWholeNumber(v, kMaxArrayNumber);
  if (!n)
    Bad(std::string("--shard-from-env: ") + name + "=\"" + ShownText(v, 60) +
        "\" is not a whole number from 0 to " + std::to_string(kMaxArrayNumber));
  return *n;
}

}  // namespace

// The index counts from 1 whatever number the array starts at: tasks 5 to 8 have minimum 5 and
// count 4, so task 7 becomes part 3 of 4.
std::pair<std::size_t, std::size_t> ShardFromEnvironment() {
  const std::uint64_t id = EnvNumber("SLURM_ARRAY_TASK_ID", true, 0);
  const std::uint64_t count = EnvNumber("SLURM_ARRAY_TASK_COUNT", true, 0);
  const std::uint64_t min = EnvNumber("SLURM_ARRAY_TASK_MIN", false, 0);
  // All three at most 1e9, so id - min + 1 is computed only when id >= min.
  const std::uint64_t index = id >= min ? id - min + 1 : 0;
  // Index 0 marks an id below the minimum and is refused here too.
  if (count < 1 || index < 1 || index > count)
    Bad("--shard-from-env: task " + std::to_string(id) + " (from " + std::to_string(min) +
        ") is not one of " + std::to_string(count) + " consecutive array tasks");
  return {static_cast<std::size_t>(index), static_cast<std::size_t>(count)};
}

// opts.shard must be set; it is read without a test.
void CheckShardFiles(const SpectraOptions& opts) {
  const std::size_t tasks = StudyTaskCount(opts.study);
  // With more parts than tasks some part would have nothing to compute: 6 tasks allow at most 6
  // parts.
  if (opts.shard->second > tasks)
    Bad("part " + std::to_string(opts.shard->first) + " of " + std::to_string(opts.shard->second) +
        ": the study has only " + std::to_string(tasks) +
        " tasks (record x damping x period); give at most " + std::to_string(tasks) + " parts");
  const ShardSpec shard{opts.shard->first, opts.shard->second};
  CheckSpectraFiles(opts, {{"the part file", PartPath(opts.outFile, shard)}});
}

int RunShard(const SpectraOptions& opts, StderrProgress& progress) {
  const Study& study = opts.study;
  const ShardSpec shard{opts.shard->first, opts.shard->second};
  std::vector<RecordInfo> records;
  // The records are inspected first because the study's id, the choice of tasks and the part file
  // all depend on them.
  for (const auto& r : study.records) records.push_back(InspectRecord(r, study));
  const fs::path file = PartPath(opts.outFile, shard);
  const std::string id = StudyId(study, records);
  const std::string name =
      "part " + std::to_string(shard.index) + " of " + std::to_string(shard.count);
  if (fs::exists(file)) {
    try {
      const StudyPart old = ReadPart(file);
      // The same study split another way holds other tasks, so index and count must match as well
      // as the id.
      if (old.studyId == id && old.shard.index == shard.index && old.shard.count == shard.count) {
        std::printf("The %s is already complete, not recomputed: %s\n", name.c_str(),
                    file.string().c_str());
        return 0;
      }
      std::fprintf(stderr, "oscilab-spectra: %s holds another study; computing it again\n",
                   file.string().c_str());
    } catch (const Error& e) {
      std::fprintf(stderr, "oscilab-spectra: %s; computing it again\n", e.what());
    }
  }
  const std::vector<std::size_t> tasks = ShardTasks(study, records, shard);
  const unsigned threads = study.threads ? study.threads : HardwareThreads();
  // Cancelling throws out of the callback, so WritePart below is not reached and no part file is
  // written for unfinished work.
  const auto rows = ComputeTasks(study, tasks, threads, [&](std::size_t done, std::size_t total) {
    progress.OnProgress(static_cast<double>(done) / static_cast<double>(total));
    if (progress.ShouldStop()) throw Error(Error::Kind::Cancelled, "cancelled");
  });
  progress.Finish();
  WritePart(file, study, records, shard, rows);
  std::printf("The %s (%zu of %zu tasks): %s\n", name.c_str(), tasks.size(), StudyTaskCount(study),
              file.string().c_str());
  return 0;
}

// Undoes the quoting one character at a time. inWord is kept apart from w so that '' still gives
// an empty word. For 'a b'\''c' the first quotes keep the space, the backslash adds a plain quote
// and the last quotes add c, all in one word: a b'c. Only a space outside quotes ends a word, and
// a backslash inside quotes is an ordinary character.
std::vector<std::string> SplitShellWords(const std::string& line) {
  std::vector<std::string> words;
  std::string w;
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '\'') quoted = false;
      else w += c;
    } else if (c == '\'') {
      quoted = inWord = true;
    } else if (c == '\\' && i + 1 < line.size()) {
      w += line[++i];
      inWord = true;
    } else if (c == ' ') {
      if (inWord) words.push_back(w);
      w.clear();
      inWord = false;
    } else {
      w += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(w);
  return words;
}

// opts.parts must not be empty, since the first part supplies the command line.
int RunMerge(const SpectraOptions& opts) {
  std::vector<StudyPart> parts;
  for (const std::string& p : opts.parts) parts.push_back(ReadPart(p));
  const StudyPart& first = parts.front();
  std::vector<std::string> words = SplitShellWords(first.command);
  if (words.empty() || words.front() != "oscilab-spectra")
    throw Error(Error::Kind::File, first.file.string() + ": no oscilab-spectra command line");
  words.erase(words.begin());
  SpectraOptions study;
  try {
    study = ParseSpectraOptions(words);
    // Parsing only collects the NAME=VALUE settings, so they are applied here. A fault in them or
    // in the words is reported as a fault of the part file, not of the user's command line, which
    // changes the exit code from 2 to 1.
    for (const std::string& s : study.sets) SetParamByName(study.study.params, s);
  } catch (const Error& e) {
    throw Error(Error::Kind::File, first.file.string() + ": its command line: " + e.what());
  }
  // Output names and design options come from the merge command and replace those the part was
  // computed with. The list of parts is copied so that the file check below can refuse an output
  // that would overwrite one of them.
  study.outFile = opts.outFile;
  study.statsFile = opts.statsFile;
  study.plotFile = opts.plotFile;
  study.parts = opts.parts;
  study.design = opts.design;  // a target and its outputs, given with the merge
  CheckDesignOptions(study);
  CheckSpectraFiles(study, StudyOutputs(study));
  const StudyResult result = MergeParts(study.study, parts);
  return WriteStudyFiles(study, study.study, result, "oscilab-spectra");
}

}  // namespace osc
