/*
 * Carries a slice of a study's records through a line-based text and back. A shard prepares the
 * whole study, traces its own slice and writes the text to a part file. A merge parses the texts,
 * checks that they form one complete split, parses the study line as options again and prepares
 * that study anew. It then hands the results, in part order, to WriteIdaFiles without tracing
 * anything again. IdaPartText and ParseIdaPart know the fields only by position, so the two must
 * change together.
 */
#include "app/ida_shard.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "app/ida_output.h"
#include "app/ida_study.h"
#include "app/spectra_shard.h"
#include "data/safe_file.h"
#include "model/error.h"
#include "model/number_text.h"
#include "study/csv_writer.h"
#include "study/study_csv.h"  // ShellWord

namespace osc {

namespace {

std::string N(double v) { return FormatShortest(v); }

// One line of text: line breaks would end the part's line.
std::string OneLine(std::string s) {
  // Each break becomes one space, so "a\r\nb" comes back from a part file with two spaces between
  // the letters.
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// Each word is quoted on its own so that SplitShellWords can give the merge the same words back.
// The merge also compares this text as it stands, so parts started with the same options in
// another order count as different studies.
std::string StudyLine(const IdaOptions& o) {
  std::string cmd = "oscilab-ida";
  for (const std::string& a : o.studyArgs) cmd += " " + ShellWord(a);
  return cmd;
}

// The index counts from 1, while first counts records of the whole study from 0. The field records
// is this part's share and of is the study's total.
struct Part {
  std::string file, study;
  std::size_t index = 0, count = 0, first = 0, records = 0, of = 0;
  std::vector<IdaRecordResult> results;
};

[[noreturn]] void BadPart(const std::string& file, const std::string& what) {
  throw Error(Error::Kind::File, file + ": " + what + " (not a complete oscilab-ida part file)");
}

// Reads the lines in the order IdaPartText writes them and throws through BadPart at the first one
// that does not fit.
Part ParseIdaPart(const std::string& file, const std::string& text) {
  std::istringstream in(text);
  Part p;
  p.file = file;
  std::string line;
  // Overwrites the shared line, which the other two lambdas quote in their messages. The free
  // texts are cut from line itself rather than read from the stream, since they may hold spaces.
  const auto next = [&](const char* what) {
    if (!std::getline(in, line)) BadPart(file, std::string("ends before ") + what);
    return std::istringstream(line);
  };
  const auto number = [&](std::istringstream& s) {
    std::string w;
    s >> w;
    const auto v = ParseNumber(w);
    if (!v) BadPart(file, "\"" + w + "\" is not a number in \"" + line + "\"");
    return *v;
  };
  const auto word = [&](std::istringstream& s, const std::string& want) {
    std::string w;
    s >> w;
    if (w != want) BadPart(file, "\"" + want + "\" expected in \"" + line + "\"");
  };
  auto h = next("its first line");
  word(h, "oscilab-ida");
  word(h, "part");
  p.index = static_cast<std::size_t>(number(h));
  word(h, "of");
  p.count = static_cast<std::size_t>(number(h));
  next("its study");
  if (line.rfind("study: ", 0) != 0) BadPart(file, "no study line");
  p.study = line.substr(7);
  auto r = next("its records");
  word(r, "records:");
  p.first = static_cast<std::size_t>(number(r));
  p.records = static_cast<std::size_t>(number(r));
  word(r, "of");
  p.of = static_cast<std::size_t>(number(r));
  for (std::size_t k = 0; k < p.records; ++k) {
    IdaRecordResult res;
    auto s = next("a record");
    word(s, "record");
    // Records carry their index in the whole study: a part with first 3 must list 3, 4, 5 and so
    // on, which shows up a lost or repeated record.
    if (static_cast<std::size_t>(number(s)) != p.first + k) BadPart(file, "records out of order");
    res.imFile = number(s);
    res.im1 = number(s);
    res.imMax = number(s);
    const int end = static_cast<int>(number(s));
    // The range is checked before the cast to TraceEnd. The file stores the bare integer, so
    // renumbering that enum would change the meaning of part files already written.
    if (end < 0 || end > 2) BadPart(file, "a record's end is not 0, 1 or 2");
    RecordTrace& t = res.trace;
    t.end = static_cast<TraceEnd>(end);
    t.imCollapse = number(s);
    t.imNonCollapse = number(s);
    t.imHighest = number(s);
    t.resurrection = number(s) != 0;
    // The last field of the record line tells how many pairs of run and message lines follow the
    // failure line.
    const std::size_t runs = static_cast<std::size_t>(number(s));
    next("a record's failure");
    if (line.rfind("failure: ", 0) != 0) BadPart(file, "no failure line");
    t.failure = line.substr(9);
    for (std::size_t j = 0; j < runs; ++j) {
      TraceRun run;
      auto u = next("a run");
      word(u, "run");
      run.im = number(u);
      run.outcome.failed = number(u) != 0;
      run.outcome.collapsed = number(u) != 0;
      run.outcome.collapseTimeS = number(u);
      run.outcome.mu = number(u);
      run.outcome.umMm = number(u);
      const bool hasResidual = number(u) != 0;
      // Read even when the flag is 0, because the writer then puts "0 0" to keep the number of
      // fields fixed. The flag keeps an absent residual apart from a residual of zero.
      const double residual = number(u);
      if (hasResidual) run.outcome.residualMm = residual;
      run.resurrection = number(u) != 0;
      next("a run's message");
      if (line.rfind("message: ", 0) != 0) BadPart(file, "no message line");
      run.outcome.message = line.substr(9);
      t.runs.push_back(run);
    }
    p.results.push_back(std::move(res));
  }
  next("its end");
  // Without this line a file cut off just after its last message would pass as complete.
  if (line != "end") BadPart(file, "no end line");
  return p;
}

}  // namespace

std::string IdaPartText(const IdaOptions& opts, std::size_t i, std::size_t n, std::size_t first,
                        std::size_t m, const std::vector<IdaRecordResult>& results) {
  std::string text = "oscilab-ida part " + std::to_string(i) + " of " + std::to_string(n) +
                     "\nstudy: " + OneLine(StudyLine(opts)) +
                     "\nrecords: " + std::to_string(first) + " " + std::to_string(results.size()) +
                     " of " + std::to_string(m) + "\n";
  for (std::size_t k = 0; k < results.size(); ++k) {
    const IdaRecordResult& res = results[k];
    const RecordTrace& t = res.trace;
    text += "record " + std::to_string(first + k) + " " + N(res.imFile) + " " + N(res.im1) + " " +
            N(res.imMax) + " " + std::to_string(static_cast<int>(t.end)) + " " + N(t.imCollapse) +
            " " + N(t.imNonCollapse) + " " + N(t.imHighest) + " " + (t.resurrection ? "1" : "0") +
            " " + std::to_string(t.runs.size()) + "\n";
    text += "failure: " + OneLine(t.failure) + "\n";
    for (const TraceRun& r : t.runs) {
      const RunOutcome& o = r.outcome;
      text += "run " + N(r.im) + " " + (o.failed ? "1" : "0") + " " + (o.collapsed ? "1" : "0") +
              " " + N(o.collapseTimeS) + " " + N(o.mu) + " " + N(o.umMm) + " " +
              (o.residualMm ? "1 " + N(*o.residualMm) : std::string("0 0")) + " " +
              (r.resurrection ? "1" : "0") + "\nmessage: " + OneLine(o.message) + "\n";
    }
  }
  text += "end\n";
  return text;
}

// The study line, part number and split are parsed but not handed back, so a caller that needs
// them compared has to do it elsewhere, as MergeIdaParts does.
std::pair<std::size_t, std::vector<IdaRecordResult>> ReadIdaPartRecords(const std::string& name,
                                                                        const std::string& text) {
  Part p = ParseIdaPart(name, text);
  return {p.first, std::move(p.results)};
}

// Needs opts.shard to be set. The part number in the name keeps tasks that share one --out from
// writing the same file.
std::string IdaPartPath(const IdaOptions& opts) {
  return opts.outFile + ".part-" + std::to_string(opts.shard->first) + "-of-" +
         std::to_string(opts.shard->second);
}

// Takes i from 1 to n. With 10 records in 3 parts the bounds are 0, 3, 6 and 10, giving counts of
// 3, 3 and 4. Each part ends where the next begins, so no record is lost or traced twice, and
// multiplying before dividing keeps the counts within one of each other.
std::pair<std::size_t, std::size_t> IdaShardRecords(std::size_t m, std::size_t i, std::size_t n) {
  const std::size_t first = (i - 1) * m / n, last = i * m / n;
  return {first, last - first};
}

int RunIdaShard(const IdaOptions& opts, StderrProgress& progress, const char* program) {
  const auto [i, n] = *opts.shard;
  const IdaStudy study = PrepareIdaStudy(opts);
  const std::size_t m = study.records.size();
  // More parts than records would leave some empty. This check also keeps count above zero for the
  // division in the progress callback.
  if (n > m)
    throw Error(Error::Kind::Input, "--shard " + std::to_string(i) + "/" + std::to_string(n) +
                                        ": the study has only " + std::to_string(m) +
                                        " records; give at most " + std::to_string(m) + " parts");
  const auto [first, count] = IdaShardRecords(m, i, n);
  const std::vector<IdaRecord> mine(study.records.begin() + first,
                                    study.records.begin() + first + count);
  const std::vector<IdaRecordResult> results = RunIda(
      study.setup, mine, [&progress] { return progress.ShouldStop(); },
      [&](std::size_t done) {
        progress.OnProgress(static_cast<double>(done) / static_cast<double>(count));
      });
  progress.Finish();
  const std::string text = IdaPartText(opts, i, n, first, m, results);
  const std::string file = IdaPartPath(opts);
  StagedCsvWriter w(file);
  // The text goes out as a single WriteLine call, with its inner line breaks kept and only the
  // last one cut off.
  w.WriteLine(std::string_view(text).substr(0, text.size() - 1));
  w.Commit();
  if (!opts.quiet)
    std::printf("The part %zu of %zu (%zu of %zu records): %s\n", i, n, count, m, file.c_str());
  (void)program;
  return 0;
}

int RunIdaMerge(const IdaOptions& opts, const char* program) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const std::string& f : opts.parts) texts.emplace_back(f, ReadWholeFile(f));
  return MergeIdaParts(opts, texts, program);
}

// Needs at least one text, since the first part is the one the others are compared with.
int MergeIdaParts(const IdaOptions& opts,
                  const std::vector<std::pair<std::string, std::string>>& texts,
                  const char* program) {
  std::vector<Part> parts;
  for (const auto& [name, text] : texts) parts.push_back(ParseIdaPart(name, text));
  const Part& head = parts.front();
  for (const Part& p : parts) {
    if (p.study != head.study || p.count != head.count || p.of != head.of)
      throw Error(Error::Kind::File,
                  p.file + " is a part of another study than " + head.file + " (or another split)");
  }
  // Sorts the parts by number, so files may be given in any order: parts 3, 1, 2 land in slots 2,
  // 0, 1. The pointers refer into parts, which must not grow from here on.
  std::vector<const Part*> byIndex(head.count, nullptr);
  for (const Part& p : parts) {
    if (p.index < 1 || p.index > head.count)
      BadPart(p.file, "part " + std::to_string(p.index) + " of " + std::to_string(head.count));
    if (byIndex[p.index - 1])
      throw Error(Error::Kind::Input, "part " + std::to_string(p.index) + " is given twice (" +
                                          byIndex[p.index - 1]->file + ", " + p.file + ")");
    byIndex[p.index - 1] = &p;
  }
  for (std::size_t k = 0; k < head.count; ++k)
    if (!byIndex[k])
      throw Error(Error::Kind::Input, "--merge: part " + std::to_string(k + 1) + " of " +
                                          std::to_string(head.count) + " is missing");
  std::vector<std::string> words = SplitShellWords(head.study);
  if (words.empty() || words.front() != "oscilab-ida")
    BadPart(head.file, "no oscilab-ida command line");
  words.erase(words.begin());
  IdaOptions study;
  try {
    // The words come from a part file and not from the user's command line, so an error in them is
    // thrown again as a file error naming that part.
    study = ParseIdaOptions(words);
  } catch (const Error& e) {
    throw Error(Error::Kind::File, head.file + ": its command line: " + e.what());
  }
  // Only the output names, quiet and the list of parts come from the merge's own options; the
  // records, oscillator and rules stay those of the shards. This must precede CheckRunFiles, which
  // is given the lists made from these fields.
  study.outFile = opts.outFile;
  study.capacitiesFile = opts.capacitiesFile;
  study.fragilityFile = opts.fragilityFile;
  study.curvesFile = opts.curvesFile;
  study.quiet = opts.quiet;
  study.parts = opts.parts;
  CheckRunFiles(IdaInputs(study), IdaOutputs(study));
  const IdaStudy prepared = PrepareIdaStudy(study);
  if (prepared.records.size() != head.of)
    BadPart(head.file, "its study has " + std::to_string(prepared.records.size()) +
                           " records, the part says " + std::to_string(head.of));
  IdaReport report;
  // The report only points at study and prepared, so both must live until WriteIdaFiles returns.
  report.opts = &study;
  report.setup = &prepared.setup;
  report.info = prepared.info;
  for (const Part* p : byIndex) {
    // The slice is computed again from the part number. Appending matching slices in order puts
    // each result at the same position as its record's entry in report.info.
    const auto [first, count] = IdaShardRecords(head.of, p->index, head.count);
    if (p->first != first || p->records != count)
      BadPart(p->file, "its records are not those of part " + std::to_string(p->index));
    for (const IdaRecordResult& r : p->results) report.results.push_back(r);
  }
  return WriteIdaFiles(report, program);
}

}  // namespace osc
