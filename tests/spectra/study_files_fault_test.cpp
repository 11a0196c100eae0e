// oscilab-spectra against hostile and unlucky command lines: for each case
// the exit status, the message, and the state of every file of the folder
// afterwards (what was there is unchanged unless the case says otherwise,
// nothing else appears, no staging file stays).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"

namespace osc {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::Slurp;

constexpr const char* kRecord =
    "0,0\n0.02,0.5\n0.04,1.2\n0.06,-0.4\n0.08,-1.5\n0.1,0.3\n0.12,1.1\n0.14,-0.2\n0.16,0\n";

// What a folder holds: each name with its kind and contents (a link's
// target), the program's captured output left out.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> s;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name == "prog.out" || name == "prog.err") continue;
    const auto st = fs::symlink_status(e.path());
    if (fs::is_symlink(st)) {
      s[name] = "link to " + fs::read_symlink(e.path()).string();
    } else if (fs::is_regular_file(st)) {
      s[name] = "file " + Slurp(e.path());
    } else if (fs::is_directory(st)) {
      s[name] = "folder";
    } else {
      s[name] = "other";
    }
  }
  return s;
}

struct Case {
  const char* name;
  const char* setup;  // shell commands run in the folder first
  const char* run;    // the environment and arguments of oscilab-spectra
  int status;
  std::vector<const char*> says;  // on standard error
  std::set<std::string> written;  // files the run creates or replaces
  std::set<std::string> gone;     // files the run removes
};

// Runs each case in a folder holding r.txt (a record), s.csv (a suite of it
// and r2.txt) and r2.txt.
void RunTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    osctest::TempDir dir;
    dir.Write("r.txt", kRecord);
    dir.Write("r2.txt", kRecord);
    dir.Write("s.csv", "path,scale\nr.txt,1\nr2.txt,2\n");
    ASSERT_EQ(test::RunIn(dir, std::string("(") + c.setup + ")").status, 0);
    const auto before = Snapshot(dir.path());
    std::string run = c.run;
    run.replace(run.find("SPECTRA"), 7, "'" OSCILAB_SPECTRA_EXE "'");
    const Outcome o = test::RunIn(dir, "(" + run + ")");
    EXPECT_EQ(o.status, c.status) << o.err;
    for (const char* s : c.says) EXPECT_NE(o.err.find(s), std::string::npos) << o.err;
    const auto after = Snapshot(dir.path());
    for (const auto& [name, was] : before) {
      if (c.gone.count(name)) {
        EXPECT_EQ(after.count(name), 0u) << name << " is still there";
      } else if (!c.written.count(name)) {
        ASSERT_EQ(after.count(name), 1u) << name << " was removed";
        EXPECT_EQ(after.at(name), was) << name << " was changed";
      }
    }
    for (const auto& [name, now] : after) {
      if (!before.count(name)) {
        EXPECT_TRUE(c.written.count(name)) << name << " appeared";
      }
    }
    for (const std::string& name : c.written) {
      EXPECT_EQ(after.count(name) ? after.at(name).substr(0, 5) : "", "file ")
          << name << " is not a regular file written by the run";
    }
  }
}

TEST(StudyFilesFaults, AnOutputNeverReplacesAnInputOrAnotherOutput) {
  RunTable({
      {"--out the record",
       "true",
       "SPECTRA --record-file r.txt --out r.txt",
       2,
       {"--out r.txt: it is the record file", "an output may not replace an input"},
       {},
       {}},
      {"--out the record spelt otherwise",
       "true",
       "SPECTRA --record-file ./r.txt --out r.txt",
       2,
       {"an output may not replace an input"},
       {},
       {}},
      {"--out a hard link of the record",
       "ln r.txt h.csv",
       "SPECTRA --record-file r.txt --out h.csv",
       2,
       {"it is the record file"},
       {},
       {}},
      {"--out a record of the suite",
       "true",
       "SPECTRA --suite s.csv --out r2.txt",
       2,
       {"it is the record file"},
       {},
       {}},
      {"--out the suite",
       "true",
       "SPECTRA --suite s.csv --out s.csv",
       2,
       {"it is the suite file s.csv"},
       {},
       {}},
      {"--stats the same file as --out",
       "true",
       "SPECTRA --suite s.csv --out x.csv --stats ./x.csv",
       2,
       {"--stats ./x.csv: it is also --out x.csv; each output needs a file of its own"},
       {},
       {}},
      {"--stats the record",
       "true",
       "SPECTRA --suite s.csv --out x.csv --stats r.txt",
       2,
       {"--stats r.txt: it is the record file"},
       {},
       {}},
      {"the part file a record",
       "ln -s r.txt p.csv.part-1-of-2",
       "SPECTRA --record-file p.csv.part-1-of-2 --periods 0.5,1 --shard 1/2 --out p.csv",
       2,
       {"the part file p.csv.part-1-of-2: it is the record file"},
       {},
       {}},
  });
}

TEST(StudyFilesFaults, AnOutputThatIsNotARegularFileIsRefusedOrALinkReplaced) {
  RunTable({
      {"--out a FIFO",
       "mkfifo f.csv",
       "SPECTRA --record-file r.txt --out f.csv",
       2,
       {"--out f.csv: it is a FIFO; the results are written only to a regular file"},
       {},
       {}},
      {"--out a folder",
       "mkdir d.csv",
       "SPECTRA --record-file r.txt --out d.csv",
       2,
       {"--out d.csv: it is a folder"},
       {},
       {}},
      {"--out a name ending in a slash",
       "true",
       "SPECTRA --record-file r.txt --out x/",
       2,
       {"names a folder"},
       {},
       {}},
      {"--out in a missing folder",
       "true",
       "SPECTRA --record-file r.txt --out no/x.csv",
       2,
       {"its folder no cannot be used: no such file or folder"},
       {},
       {}},
      // The link is replaced by the results; the record it points at is kept.
      {"--out a symbolic link to the record",
       "ln -s r.txt l.csv",
       "SPECTRA --quiet --record-file r.txt --out l.csv",
       0,
       {},
       {"l.csv"},
       {}},
  });
}

TEST(StudyFilesFaults, ShardNumbersAreCheckedBeforeAnyWork) {
  RunTable({
      {"more parts than tasks",
       "true",
       "SPECTRA --record-file r.txt --periods 0.5,1 --shard 1/99999999 --out p.csv",
       2,
       {"part 1 of 99999999: the study has only 2 tasks", "give at most 2 parts"},
       {},
       {}},
      {"an array ID beyond 64 bits",
       "true",
       "SLURM_ARRAY_TASK_ID=99999999999999999999 SLURM_ARRAY_TASK_MIN=99999999999999999999 "
       "SLURM_ARRAY_TASK_COUNT=3 SPECTRA --record-file r.txt --shard-from-env --out p.csv",
       2,
       {"SLURM_ARRAY_TASK_ID=\"99999999999999999999\" is not a whole number"},
       {},
       {}},
      {"an array count beyond 32 bits",
       "true",
       "SLURM_ARRAY_TASK_ID=1 SLURM_ARRAY_TASK_COUNT=4000000000 SPECTRA --record-file r.txt "
       "--shard-from-env --out p.csv",
       2,
       {"SLURM_ARRAY_TASK_COUNT=\"4000000000\" is not a whole number"},
       {},
       {}},
      {"an array ID below its minimum",
       "true",
       "SLURM_ARRAY_TASK_ID=3 SLURM_ARRAY_TASK_MIN=4 SLURM_ARRAY_TASK_COUNT=3 SPECTRA "
       "--record-file r.txt --shard-from-env --out p.csv",
       2,
       {"task 3 (from 4) is not one of 3 consecutive array tasks"},
       {},
       {}},
  });
}

TEST(StudyFilesFaults, MergeReadsOnlyRegularPartFiles) {
  RunTable({
      {"a device",
       "true",
       "SPECTRA --merge /dev/zero --out m.csv",
       1,
       {"cannot read /dev/zero: it is a device, not a regular file"},
       {},
       {}},
      {"a folder",
       "mkdir d",
       "SPECTRA --merge d --out m.csv",
       1,
       {"cannot open d: it is a folder"},
       {},
       {}},
      {"a FIFO", "mkfifo f", "SPECTRA --merge f --out m.csv", 1, {"it is a FIFO"}, {}, {}},
  });
}

TEST(StudyFilesFaults, SuiteRecordsAreNamedWithTheirSuiteLine) {
  RunTable({
      {"a record that cannot be opened",
       "printf 'path,scale\\nr.txt,1\\n\\nmissing.txt,1\\n' >m.csv",
       "SPECTRA --suite m.csv --out x.csv",
       1,
       {"m.csv line 4: cannot open ", "/missing.txt: no such file or folder"},
       {},
       {}},
      {"a malformed record",
       "printf '0,0\\nzero,1\\n' >bad.txt; printf 'path,scale\\nbad.txt,1\\n' >b.csv",
       "SPECTRA --suite b.csv --out x.csv",
       1,
       {"b.csv line 2: ", "bad.txt"},
       {},
       {}},
      // Kept (a user may mean it), said, and noted in both files.
      {"a record listed twice",
       "printf 'path,scale\\nr.txt,1\\nr2.txt,1\\nr.txt,1\\n' >t.csv",
       "SPECTRA --quiet --suite t.csv --out x.csv --stats y.csv && grep -c '^# note: records 1 "
       "and 3 are the same record with the same scale' x.csv y.csv >&2",
       0,
       {"warning: t.csv line 2 and t.csv line 4 list the same record ", "x.csv:1", "y.csv:1"},
       {"x.csv", "y.csv"},
       {}},
  });
}

TEST(StudyFilesFaults, DampingOutsideItsRangeIsRefusedWithTheBoxMessage) {
  RunTable({
      {"--set damping=150",
       "true",
       "SPECTRA --record-file r.txt --oscillator linear --set damping=150 --out x.csv",
       2,
       {"Damping Ratio (%): 150 must be at least 0 and less than 100"},
       {},
       {}},
      {"--set damping=-5",
       "true",
       "SPECTRA --record-file r.txt --oscillator nonlinear --set damping=-5 --out x.csv",
       2,
       {"Damping Ratio (%): -5 must be at least 0 and less than 100"},
       {},
       {}},
      {"--damping 100",
       "true",
       "SPECTRA --record-file r.txt --damping 100 --out x.csv",
       2,
       {"--damping: 100 % is outside 0 to 100 %"},
       {},
       {}},
  });
}

TEST(StudyFilesFaults, StagingFilesOfEndedRunsAreRemovedAndLiveOnesKept) {
  // The shell's child has ended by the time the run starts: its number names
  // a process that no longer runs. Process 1 always runs. A staging file of
  // another computer sharing the folder cannot be judged and is kept.
  osctest::TempDir dir;
  dir.Write("r.txt", kRecord);
  ASSERT_EQ(test::RunIn(dir, "sh -c 'echo $$ >dead'").status, 0);
  const std::string dead =
      Slurp(dir.path() / "dead").substr(0, Slurp(dir.path() / "dead").size() - 1);
  char hostName[256] = {};
  ASSERT_EQ(::gethostname(hostName, sizeof hostName - 1), 0);
  const std::string host = hostName;
  dir.Write(".x.csv.staging-" + dead, "half");
  dir.Write(".x.csv.staging-" + dead + "." + host, "half, named with this computer");
  dir.Write(".x.csv.staging-" + dead + ".another-computer", "of a process elsewhere");
  dir.Write(".x.csv.staging-1", "in use");
  dir.Write(".y.csv.staging-" + dead, "another target's");
  const Outcome o =
      test::RunIn(dir, "'" OSCILAB_SPECTRA_EXE "' --quiet --record-file r.txt --out x.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_FALSE(fs::exists(dir.path() / (".x.csv.staging-" + dead)));
  if (host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") ==
      std::string::npos) {
    EXPECT_FALSE(fs::exists(dir.path() / (".x.csv.staging-" + dead + "." + host)));
  }
  EXPECT_TRUE(fs::exists(dir.path() / (".x.csv.staging-" + dead + ".another-computer")));
  EXPECT_EQ(Slurp(dir.path() / ".x.csv.staging-1"), "in use");
  EXPECT_TRUE(fs::exists(dir.path() / (".y.csv.staging-" + dead)));
}

TEST(StudyFilesFaults, AFailedStatsWriteLeavesBothOldFiles) {
  osctest::TempDir dir;
  dir.Write("r.txt", kRecord);
  dir.Write("s.csv", "path,scale\nr.txt,1\nr.txt,2\nr.txt,3\n");
  const std::string study = "--quiet --suite s.csv --periods hi --out x.csv --stats y.csv";
  ASSERT_EQ(test::RunIn(dir, "'" OSCILAB_SPECTRA_EXE "' " + study).status, 0);
  const auto outSize = fs::file_size(dir.path() / "x.csv");
  const auto statsSize = fs::file_size(dir.path() / "y.csv");
  // Five statistics lines a period against three record lines: the stats file
  // is the larger, and a file size limit between the two lets the results be
  // written and the statistics fail (as a full disk would).
  ASSERT_GT(statsSize, outSize + 1024);
  dir.Write("x.csv", "old results\n");
  dir.Write("y.csv", "old statistics\n");
  const std::string limitBlocks = std::to_string((outSize + 512) / 512 + 1);
  const Outcome o = test::RunIn(
      dir, "trap '' XFSZ; ulimit -f " + limitBlocks + "; '" OSCILAB_SPECTRA_EXE "' " + study);
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.err.find("y.csv: cannot be written"), std::string::npos) << o.err;
  EXPECT_EQ(Slurp(dir.path() / "x.csv"), "old results\n");
  EXPECT_EQ(Slurp(dir.path() / "y.csv"), "old statistics\n");
  EXPECT_TRUE(test::NoStagingFiles(dir));
}

TEST(StudyFilesFaults, SigintEndsARunWithCancelledOnALineOfItsOwn) {
  // A study of several seconds, interrupted once its progress line shows:
  // the whole run, and one part of a sharded run.
  for (const char* mode : {"--out x.csv", "--out x.csv --shard 1/2"}) {
    SCOPED_TRACE(mode);
    osctest::TempDir dir;
    dir.Write("x.csv", "old results\n");
    const Outcome o = test::RunIn(
        dir, "('" OSCILAB_SPECTRA_EXE
             "' --record MEXCIT1-10 --oscillator linear --set time-step=0.002 --damping 2,5 "
             "--periods 0.05:5:400 --threads 1 " +
                 std::string(mode) + " & p=$!; sleep 1.5; kill -INT $p; wait $p)");
    EXPECT_EQ(o.status, 130) << o.err;  // 128 + SIGINT
    // The progress line (which may end in blanks that wipe a longer line) is
    // ended before the message, so the message starts a line of its own.
    const std::size_t said = o.err.find("\noscilab-spectra: cancelled; no file was written");
    ASSERT_NE(said, std::string::npos) << o.err;
    EXPECT_NE(o.err.rfind("Progress:", said), std::string::npos) << o.err;
    EXPECT_EQ(Slurp(dir.path() / "x.csv"), "old results\n");
    EXPECT_FALSE(fs::exists(dir.path() / "x.csv.part-1-of-2"));
    EXPECT_TRUE(test::NoStagingFiles(dir));
  }
}

}  // namespace
}  // namespace osc
