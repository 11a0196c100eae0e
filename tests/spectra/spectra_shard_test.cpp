// oscilab-spectra --shard / --merge: parts that merge into the files of a
// single run, byte for byte, and the parts --merge must refuse.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "program_run.h"
#include "temp_dir.h"

namespace osc {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::Slurp;

// Runs the real program through a shell in a temporary folder and judges it by exit status,
// messages and the files it leaves. WriteSuite must come first, since both study strings name
// files it writes; RunShards then leaves numbered part files, which the tests merge, damage, mix
// or compute again. The reference is a single run of the same study in the same folder, compared
// with the merged files as whole texts. Refusals are tables of cases, each with a fragment that
// standard error must contain.
constexpr const char* kRecord =
    "0,0\n0.02,0.5\n0.04,1.2\n0.06,-0.4\n0.08,-1.5\n0.1,0.3\n0.12,1.1\n0.14,-0.2\n0.16,0\n";

// The arguments reach the shell as they stand, so a caller must quote a name holding blanks or
// quotes itself. Only the program's own path is quoted here.
Outcome Spectra(const osctest::TempDir& dir, const std::string& args) {
  return test::RunIn(dir, "'" OSCILAB_SPECTRA_EXE "' " + args);
}

// Each name is preceded by a blank, so the result can directly follow an option: "--merge" +
// Parts(2) gives "--merge p.csv.part-1-of-2 p.csv.part-2-of-2".
std::string Parts(int n, const std::string& out = "p.csv") {
  std::string s;
  for (int i = 1; i <= n; ++i)
    s += " " + out + ".part-" + std::to_string(i) + "-of-" + std::to_string(n);
  return s;
}

// Computes the study as N shards into p.csv.part-*.
void RunShards(const osctest::TempDir& dir, const std::string& study, int n) {
  for (int i = 1; i <= n; ++i) {
    const Outcome o = Spectra(dir, study + " --quiet --threads 1 --out p.csv --shard " +
                                       std::to_string(i) + "/" + std::to_string(n));
    // A failed ASSERT returns from this helper only, leaving the later shards unrun; the calling
    // test goes on.
    ASSERT_EQ(o.status, 0) << o.err;
  }
}

// The file name holds both a blank and an apostrophe, so it stands in double quotes for the shell,
// and the part files must carry such a name through to the merge.
constexpr const char* kElastic =
    "--record KERN1-16 --record LOMA-P1-26 --scale 1.5 --record NRIDGE1-60 "
    "--record-file \"my rec's.txt\" --damping 2,5 --periods lo";  // a name to quote
constexpr const char* kDuctility =
    "--suite s.csv --oscillator nonlinear --ductility 2,4 --set time-step=0.005 --periods lo";

// The suite lists one record three times at different scales, so its rows differ by scale alone.
void WriteSuite(const osctest::TempDir& dir) {
  dir.Write("r.txt", kRecord);
  dir.Write("my rec's.txt", kRecord);
  dir.Write("s.csv", "path,scale\nr.txt,1\nr.txt,2.5\nr.txt,0.5\n");
}

TEST(SpectraShards, MergedPartsEqualTheSingleRunByteForByte) {
  for (const char* study : {kElastic, kDuctility}) {
    SCOPED_TRACE(study);
    // A new folder for each study: both use the same part names, and parts left by the first must
    // not meet the runs of the second.
    osctest::TempDir dir;
    WriteSuite(dir);
    // No --threads here, while RunShards gives --threads 1, so the comparison also asks that the
    // thread count leave no trace in the results.
    const Outcome single =
        Spectra(dir, std::string(study) + " --quiet --out single.csv --stats single-stats.csv");
    // Status 3 is accepted as well as 0, because the files are still compared; the merge must then
    // end with the same status as this run.
    ASSERT_TRUE(single.status == 0 || single.status == 3) << single.err;
    RunShards(dir, study, 3);
    for (int i = 1; i <= 3; ++i) {
      // Each part holds a share of the work.
      const std::string part = Slurp(dir.path() / ("p.csv.part-" + std::to_string(i) + "-of-3"));
      EXPECT_NE(part.find("\ntask: "), std::string::npos) << i;
    }
    // Parts in any order.
    const Outcome m = Spectra(dir,
                              "--merge p.csv.part-3-of-3 p.csv.part-1-of-3 p.csv.part-2-of-3 "
                              "--out merged.csv --stats merged-stats.csv");
    EXPECT_EQ(m.status, single.status) << m.err;
    EXPECT_EQ(Slurp(dir.path() / "merged.csv"), Slurp(dir.path() / "single.csv"));
    EXPECT_EQ(Slurp(dir.path() / "merged-stats.csv"), Slurp(dir.path() / "single-stats.csv"));
    // Two empty files would also compare equal; this rules that out for the results.
    EXPECT_FALSE(Slurp(dir.path() / "single.csv").empty());
  }
}

TEST(SpectraShards, ShardsStartedInDifferentFoldersMergeToTheSingleRun) {
  // The suite and its records in data/; part 1 started in the study's folder,
  // part 2 in data/ and the single run in data/sub/: a record is named by its
  // absolute path, so the files agree byte for byte.
  osctest::TempDir dir;
  fs::create_directories(dir.path() / "data" / "sub");
  dir.Write("data/r.txt", kRecord);
  // The second line spells the same record as ./r.txt, with scale 2 to tell its rows apart. Names
  // are relative to the suite's folder, so runs started in three places find the same file.
  dir.Write("data/s.csv", "path,scale\nr.txt,1\n./r.txt,2\n");
  const std::string study = " --damping 2,5 --periods 0.1:1:4 --quiet";
  const std::string exe = "'" OSCILAB_SPECTRA_EXE "'";
  ASSERT_EQ(test::RunIn(dir, exe + " --suite data/s.csv --shard 1/2 --out p.csv" + study).status,
            0);
  // The output goes one folder up, so that part 2 lands beside part 1, where the merge looks for
  // both.
  ASSERT_EQ(
      test::RunIn(dir, "cd data && " + exe + " --suite s.csv --shard 2/2 --out ../p.csv" + study)
          .status,
      0);
  ASSERT_EQ(test::RunIn(dir, "cd data/sub && " + exe +
                                 " --suite ../s.csv --out ../../single.csv --stats "
                                 "../../single-stats.csv" +
                                 study)
                .status,
            0);
  const Outcome m =
      Spectra(dir, "--merge" + Parts(2) + " --out merged.csv --stats merged-stats.csv");
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(Slurp(dir.path() / "merged.csv"), Slurp(dir.path() / "single.csv"));
  EXPECT_EQ(Slurp(dir.path() / "merged-stats.csv"), Slurp(dir.path() / "single-stats.csv"));
  // The expected name is built from the canonical folder, as the temporary path may itself contain
  // a link. Finding it with ",2," shows that ./r.txt was written without its "./".
  const std::string rec = (fs::canonical(dir.path()) / "data" / "r.txt").string();
  EXPECT_NE(Slurp(dir.path() / "single.csv").find("\n" + rec + ",2,"), std::string::npos);
}

TEST(SpectraShards, ACompletePartIsKeptAndACutOneComputedAgain) {
  osctest::TempDir dir;
  WriteSuite(dir);
  RunShards(dir, kElastic, 2);
  const fs::path part = dir.path() / "p.csv.part-2-of-2";
  // A complete part of the same study is not recomputed: the file stays the
  // same file (a new one would be renamed in with a new inode).
  const std::string text = Slurp(part);
  const auto inode = [&] {
    // EXPECT is used because a failed ASSERT returns without a value, which a lambda returning an
    // inode number cannot do.
    struct stat st {};
    EXPECT_EQ(::stat(part.c_str(), &st), 0);
    return st.st_ino;
  };
  const auto before = inode();
  // RunShards made this part with --threads 1, an option absent here, yet the part must still
  // count as belonging to the same study.
  Outcome o = Spectra(dir, std::string(kElastic) + " --quiet --out p.csv --shard 2/2");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("already complete"), std::string::npos) << o.out;
  EXPECT_EQ(inode(), before);
  EXPECT_EQ(Slurp(part), text);

  // A part whose rows were edited no longer matches its checksum: computed
  // again.
  std::string edited = text;
  const auto task = edited.find("\ntask: ");
  ASSERT_NE(task, std::string::npos);
  // "\ntask: " is 7 characters long, so task + 7 is where the line's first field starts. The
  // search goes to the blank after that field, then 40 characters further, and takes the next hex
  // digit, which lies beyond the start of the data.
  const auto digit = edited.find_first_of("0123456789abcdef", edited.find(' ', task + 7) + 40);
  // A '0' becomes '1' and any other digit '0', so the text always changes while its length and
  // line structure stay the same.
  edited[digit] = edited[digit] == '0' ? '1' : '0';
  dir.Write("p.csv.part-2-of-2", edited);
  o = Spectra(dir, std::string(kElastic) + " --quiet --out p.csv --shard 2/2");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("do not match its checksum"), std::string::npos) << o.err;
  EXPECT_NE(Slurp(part), edited);  // its rows are checked by the merge below

  // A part cut short (its job killed) is computed again in full.
  dir.Write("p.csv.part-2-of-2", text.substr(0, text.size() / 2));
  o = Spectra(dir, std::string(kElastic) + " --quiet --out p.csv --shard 2/2");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("incomplete"), std::string::npos) << o.err;
  ASSERT_EQ(Spectra(dir, std::string(kElastic) + " --quiet --out single.csv").status, 0);
  // Part 1 is still the one from RunShards; part 2 is the one computed again after the cut, so a
  // wrong row in it would show in the comparison.
  ASSERT_EQ(Spectra(dir, "--merge" + Parts(2) + " --out merged.csv").status, 0);
  EXPECT_EQ(Slurp(dir.path() / "merged.csv"), Slurp(dir.path() / "single.csv"));
}

TEST(SpectraShards, MergeRefusesPartsThatDoNotMakeTheStudy) {
  const struct {
    const char* name;
    const char* parts;  // after preparing p.csv.part-*-of-3 and a foreign study's parts
    const char* needle;
  } cases[] = {
      {"missing", "p.csv.part-1-of-3 p.csv.part-3-of-3", "part 2 of 3 is missing"},
      {"foreign", "p.csv.part-1-of-3 f.csv.part-2-of-3 p.csv.part-3-of-3", "f.csv.part-2-of-3"},
      {"truncated", "p.csv.part-1-of-3 cut.part p.csv.part-3-of-3", "cut.part"},
      {"twice", "p.csv.part-1-of-3 p.csv.part-1-of-3 p.csv.part-3-of-3", "given twice"},
      {"other count", "p.csv.part-1-of-3 p.csv.part-2-of-3 p.csv.part-3-of-3 q.csv.part-1-of-2",
       "q.csv.part-1-of-2"},
      {"absent file", "p.csv.part-1-of-3 nothing.part p.csv.part-3-of-3", "nothing.part"},
      {"not a part", "p.csv.part-1-of-3 s.csv p.csv.part-3-of-3", "s.csv: not a part file"},
  };
  osctest::TempDir dir;
  WriteSuite(dir);
  RunShards(dir, kElastic, 3);
  // Another study (other dampings) and another part count of this one.
  for (int i = 1; i <= 3; ++i) {
    // The foreign study is also split in 3, so its part 2 fits by number and only its study sets
    // it apart.
    ASSERT_EQ(Spectra(dir, std::string(kElastic) + " --damping 3 --quiet --out f.csv --shard " +
                               std::to_string(i) + "/3")
                  .status,
              0);
  }
  ASSERT_EQ(Spectra(dir, std::string(kElastic) + " --quiet --out q.csv --shard 1/2").status, 0);
  const std::string two = Slurp(dir.path() / "p.csv.part-2-of-3");
  // rfind gives the newline before the last "end: ", and + 1 keeps that newline: "abc\nend: x"
  // becomes "abc\n". The copy thus stops after a whole line instead of in the middle of one.
  dir.Write("cut.part", two.substr(0, two.rfind("\nend: ") + 1));  // no end line
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Spectra(dir, std::string("--merge ") + c.parts + " --out merged.csv");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find(c.needle), std::string::npos) << o.err;
    // The cases share one folder, so a merged.csv written by any of them would fail the later ones
    // too.
    EXPECT_FALSE(fs::exists(dir.path() / "merged.csv"));
    EXPECT_TRUE(test::NoStagingFiles(dir));
  }
}

TEST(SpectraShards, ShardFromASlurmJobArray) {
  osctest::TempDir dir;
  WriteSuite(dir);
  // Array 4-6: task 5 is part 2 of 3.
  Outcome o = test::RunIn(dir,
                          "SLURM_ARRAY_TASK_ID=5 SLURM_ARRAY_TASK_MIN=4 "
                          "SLURM_ARRAY_TASK_COUNT=3 '" OSCILAB_SPECTRA_EXE "' " +
                              std::string(kElastic) + " --quiet --out p.csv --shard-from-env");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(fs::exists(dir.path() / "p.csv.part-2-of-3"));

  // The env text is put straight before the program's path, so it must be variable assignments or
  // a command such as env -u, which clears the task ID even if the tests themselves run inside a
  // job array.
  const struct {
    const char* env;
    const char* args;
    const char* needle;
  } refused[] = {
      {"env -u SLURM_ARRAY_TASK_ID", "--shard-from-env", "SLURM_ARRAY_TASK_ID"},
      {"SLURM_ARRAY_TASK_ID=7 SLURM_ARRAY_TASK_COUNT=3", "--shard-from-env", "task 7"},
      {"", "--shard 4/3", "--shard"},
      {"", "--shard 0/3", "--shard"},
      {"", "--shard 2", "--shard"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args);
    o = test::RunIn(dir, std::string(c.env) + " '" OSCILAB_SPECTRA_EXE "' " + kElastic +
                             " --quiet --out x.csv " + c.args);
    // Status 2 marks a refused command line; parts that do not fit together end with 1, as in the
    // merge test above.
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find(c.needle), std::string::npos) << o.err;
  }
  // One part of three would by itself end with status 1 for the missing ones, so status 2 shows
  // that the study option is refused first.
  o = Spectra(dir, "--merge p.csv.part-2-of-3 --damping 5");
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("--merge takes the study from its parts"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace osc
