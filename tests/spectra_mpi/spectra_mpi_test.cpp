// oscilab-spectra-mpi on three ranks: the same files as oscilab-spectra, byte
// for byte, and bad input that ends every rank with the same message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"
#include "temp_dir.h"

namespace osc {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::Slurp;

// Three ranks on however many cores; `timeout` ends a hung job.
Outcome Mpi(const osctest::TempDir& dir, const std::string& args) {
  // After 240 s timeout sends TERM, and KILL 10 s later if the job still runs, so a hang comes
  // back as a failed status. Open MPI refuses to start as root without --allow-run-as-root. The
  // args go to the shell unquoted and are split into words there.
  return test::RunIn(dir, "timeout -k 10 240 '" OSCILAB_MPIEXEC
                          "' --allow-run-as-root --oversubscribe -np 3 '" OSCILAB_SPECTRA_MPI_EXE
                          "' " +
                              args);
}

// Takes the same args string as Mpi, so one study can be given to both and only the launcher and
// the program differ.
Outcome Single(const osctest::TempDir& dir, const std::string& args) {
  return test::RunIn(dir, "'" OSCILAB_SPECTRA_EXE "' " + args);
}

// Each study runs twice in one folder, first as a single process and then on three ranks, and the
// output files are compared as whole strings. The thread counts differ too (2 against 1), so the
// bytes must not depend on how the work is split.
TEST(SpectraMpi, ThreeRanksWriteTheSingleProcessFilesByteForByte) {
  const char* studies[] = {
      "--suite s.csv --damping 2,5 --periods lo",
      "--record KERN1-16 --record LOMA-P1-26 --scale 0.7 --oscillator nonlinear --ductility 4 "
      "--set time-step=0.005 --periods lo",
      "--suite pairs.csv --rotd 50,100 --damping 5 --periods lo",
  };
  for (const char* study : studies) {
    SCOPED_TRACE(study);
    osctest::TempDir dir;
    // The suites name their records by bare file name, so the records are copied into this folder
    // below.
    dir.Write("s.csv", "path,scale\nKERN1-16.DAT,1\nLOMA-P1-26.DAT,2\nNRIDGE1-60.DAT,0.5\n");
    dir.Write("pairs.csv",
              "path,scale,path2\nKERN1-16.DAT,1,KERN2-18.DAT\nLOMA-P1-26.DAT,2,KERN2-18.DAT\n"
              "NRIDGE1-60.DAT,0.5,NRIDGE2-88.DAT\n");
    for (const char* r :
         {"KERN1-16.DAT", "KERN2-18.DAT", "LOMA-P1-26.DAT", "NRIDGE1-60.DAT", "NRIDGE2-88.DAT"})
      fs::copy_file(fs::path(OSCILAB_RECORDS_DIR) / r, dir.path() / r);
    const Outcome one = Single(
        dir, std::string(study) + " --quiet --threads 2 --out one.csv --stats one-stats.csv");
    // Status 3 is accepted besides 0 as a run whose files can be compared. Any other status stops
    // here, because there would be nothing to hold the MPI run against.
    ASSERT_TRUE(one.status == 0 || one.status == 3) << one.err;
    const Outcome three =
        Mpi(dir, std::string(study) + " --quiet --threads 1 --out mpi.csv --stats mpi-stats.csv");
    EXPECT_EQ(three.status, one.status) << three.err;
    EXPECT_EQ(Slurp(dir.path() / "mpi.csv"), Slurp(dir.path() / "one.csv"));
    EXPECT_EQ(Slurp(dir.path() / "mpi-stats.csv"), Slurp(dir.path() / "one-stats.csv"));
    // Two empty files would also compare equal, so one side must be shown to hold something.
    EXPECT_FALSE(Slurp(dir.path() / "one.csv").empty());
  }
}

// Extends the comparison to the scale and target files. Here the single run must end with 0, not
// 3.
TEST(SpectraMpi, TargetScalesAndStatisticsAreTheSingleProcessFiles) {
  osctest::TempDir dir;
  const std::string study =
      "--record KERN1-16 --record LOMA-P1-26 --scale 0.7 --record NRIDGE1-60 --periods lo "
      "--target asce7-16:sds=1,sd1=0.5,tl=6 --fit 0.2:1.5 --suite-rule ec8 --quiet";
  // The tag keeps the two runs apart in one folder: "one" gives one.csv, one-stats.csv,
  // one-scales.csv and one-target.csv. The suffixes in the loop below must match these names.
  const auto files = [](const std::string& tag) {
    return " --out " + tag + ".csv --stats " + tag + "-stats.csv --scales " + tag +
           "-scales.csv --target-out " + tag + "-target.csv";
  };
  const Outcome one = Single(dir, study + " --threads 2" + files("one"));
  ASSERT_EQ(one.status, 0) << one.err;
  const Outcome three = Mpi(dir, study + " --threads 1" + files("mpi"));
  EXPECT_EQ(three.status, 0) << three.err;
  for (const char* f : {".csv", "-stats.csv", "-scales.csv", "-target.csv"}) {
    EXPECT_EQ(Slurp(dir.path() / ("mpi" + std::string(f))),
              Slurp(dir.path() / ("one" + std::string(f))))
        << f;
    EXPECT_FALSE(Slurp(dir.path() / ("one" + std::string(f))).empty()) << f;
  }
}

TEST(SpectraMpi, BadInputEndsEveryRankWithTheSingleProcessMessage) {
  const struct {
    const char* args;
    int status;
    // Matched as a substring, so a message may stop before a part that varies, such as the path
    // after "cannot open ".
    const char* message;  // as oscilab-spectra writes it after its name
  } cases[] = {
      {"--suite s.csv", 1, "s.csv line 3: cannot open "},
      {"--record KERN1-16 --damping 120", 2,
       "--damping: 120 % is outside 0 to 100 % (the oscillator must be underdamped)"},
      {"--record KERN1-16 --frobnicate", 2, "unknown option \"--frobnicate\" (see --help)"},
      {"--record KERN1-16 --shard 1/2", 2, "--shard, --shard-from-env and --merge"},
      {"--record KERN1-16 --oscillator sliding --yield-coefficients 0.1", 2,
       "--oscillator sliding is an option of oscilab-spectra"},
      {"--record KERN1-16 --target ec8:type=1,ground=B,ag=0", 2,
       "--target: ec8: ag=0 must be above 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    osctest::TempDir dir;
    dir.Write("s.csv", "path,scale\n" OSCILAB_RECORDS_DIR "/KERN1-16.DAT,1\nmissing.csv,1\n");
    const Outcome o = Mpi(dir, std::string(c.args) + " --quiet --out out.csv");
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(std::string("oscilab-spectra-mpi: ") + c.message), std::string::npos)
        << o.err;
    // Only the unreadable suite is repeated on the single process. The usage errors are not: the
    // one for sliding, for instance, names an option that oscilab-spectra does have.
    if (c.status == 1) {  // the single process says the same
      const Outcome s = Single(dir, std::string(c.args) + " --quiet --out out.csv");
      EXPECT_EQ(s.status, c.status);
      EXPECT_NE(s.err.find(std::string("oscilab-spectra: ") + c.message), std::string::npos);
    }
    // When the single process ran as well, it used the same folder and output name, so this check
    // covers both runs.
    EXPECT_FALSE(fs::exists(dir.path() / "out.csv"));
    EXPECT_TRUE(test::NoStagingFiles(dir));
  }
}

TEST(SpectraMpi, ARankThatDiesFailsTheJobWithoutAFile) {
  // A study of minutes; one rank is killed once the ranks are up.
  osctest::TempDir dir;
  const std::string job =
      "'" OSCILAB_MPIEXEC "' --allow-run-as-root --oversubscribe -np 3 '" OSCILAB_SPECTRA_MPI_EXE
      "' --record MEXCIT1-10 --record MEXCIT2-17 --oscillator nonlinear --periods hi "
      "--ductility 2,4 --threads 1 --quiet --out out.csv";
  // The script starts the job in the background and polls for up to 60 s (600 x 0.1 s) until
  // mpiexec has three children. It allows one more second, then kills the newest child. The wait
  // comes last, so the status of mpiexec becomes that of the script. This relies on the ranks
  // being direct children of mpiexec.
  dir.Write("kill-a-rank.sh", job +
                                  " &\n"
                                  "m=$!\n"
                                  "for i in $(seq 600); do\n"
                                  "  [ \"$(pgrep -P $m | wc -l)\" -ge 3 ] && break\n"
                                  "  sleep 0.1\n"
                                  "done\n"
                                  "sleep 1\n"
                                  "kill -9 $(pgrep -n -P $m)\n"
                                  "wait $m\n");
  const Outcome o = test::RunIn(dir, "timeout -k 10 240 sh kill-a-rank.sh");
  EXPECT_NE(o.status, 0) << o.err;
  // A nonzero status alone could also come from a rejected option or the time limit; the signal
  // number ties the failure to the killed rank.
  EXPECT_NE(o.err.find("signal 9"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(dir.path() / "out.csv"));
  EXPECT_TRUE(test::NoStagingFiles(dir));
}

TEST(SpectraMpi, AStoppedRankEndsTheJobAfterItsTimeoutWithoutAFile) {
  // A study of many short tasks (about 15 ms each, a few seconds in all on
  // three ranks); one rank is stopped (SIGSTOP: alive, silent) once the ranks
  // are up: a worker, which rank 0 notices, or rank 0, which a worker waiting
  // for tasks notices. Without a limit the job would wait for ever.
  const struct {
    // Kept as text because it is pasted into the shell script and compared there with the rank in
    // each process's environment.
    const char* rank;
    const char* says;
  } cases[] = {
      {"2", "oscilab-spectra-mpi: rank 2 has not answered for"},
      {"0", "rank 0 has not answered a request for tasks within --rank-timeout 3 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("rank ") + c.rank);
    osctest::TempDir dir;
    const std::string job =
        "'" OSCILAB_MPIEXEC "' --allow-run-as-root --oversubscribe -np 3 '" OSCILAB_SPECTRA_MPI_EXE
        "' --record MEXCIT1-10 --record MEXCIT2-17 --record KERN1-16 --oscillator linear "
        "--set time-step=0.002 --damping 2,5 --periods 0.05:5:400 --threads 1 --quiet "
        "--rank-timeout 3 --out out.csv";
    // Each child's rank is read from its environment in /proc, whose entries end in NUL, hence the
    // tr. With grep -x the whole line must match, so rank 2 would not match 20. The status of
    // mpiexec is saved in rc before the kills, which would overwrite it. The stopped process is
    // then continued and killed so that it cannot outlive the test. If no rank matched, the script
    // says so on stderr.
    dir.Write("stop-a-rank.sh",
              job +
                  " &\n"
                  "m=$!\n"
                  "for i in $(seq 600); do\n"
                  "  [ \"$(pgrep -P $m | wc -l)\" -ge 3 ] && break\n"
                  "  sleep 0.1\n"
                  "done\n"
                  "sleep 1\n"
                  "for p in $(pgrep -P $m); do\n"
                  "  if tr '\\0' '\\n' </proc/$p/environ | grep -qx OMPI_COMM_WORLD_RANK=" +
                  c.rank +
                  "; then\n"
                  "    s=$p; kill -STOP $p\n"
                  "  fi\n"
                  "done\n"
                  "[ -n \"$s\" ] || echo 'no rank " +
                  c.rank +
                  " found' >&2\n"
                  "wait $m; rc=$?\n"
                  "kill -CONT $s 2>/dev/null; kill -9 $s 2>/dev/null\n"
                  "exit $rc\n");
    const Outcome o = test::RunIn(dir, "timeout -k 10 240 sh stop-a-rank.sh");
    EXPECT_NE(o.status, 0) << o.err;
    // 124 is the status of timeout when the limit expires, and 137 is 128 + 9, a death by KILL.
    // Both are nonzero and would pass the check above, although the job had not ended by itself.
    EXPECT_FALSE(o.status == 124 || o.status == 137) << "the job hung: " << o.err;
    // The expected text depends on who notices: rank 0 reports a silent worker, while a waiting
    // worker reports rank 0 and quotes the 3 s given by --rank-timeout.
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("is stopped or lost; ending the job (no file written)"), std::string::npos)
        << o.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out.csv"));
    EXPECT_TRUE(test::NoStagingFiles(dir));
  }
}

// Setting OMPI_COMM_WORLD_SIZE by hand and starting the program without mpiexec imitates such a
// launcher. The 3 in the message comes from that variable, and the 1 from MPI itself.
TEST(SpectraMpi, ALaunchTheProgramsMpiDoesNotSeeStopsAtOnce) {
  // Started as one of three by a launcher whose MPI is not the program's:
  // the program sees a world of one.
  osctest::TempDir dir;
  const Outcome o =
      test::RunIn(dir, "OMPI_COMM_WORLD_SIZE=3 timeout -k 10 120 '" OSCILAB_SPECTRA_MPI_EXE
                       "' --record KERN1-16 --out out.csv");
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.err.find("one of 3 processes, but MPI sees a world of 1"), std::string::npos)
      << o.err;
  EXPECT_FALSE(fs::exists(dir.path() / "out.csv"));
}

}  // namespace
}  // namespace osc
