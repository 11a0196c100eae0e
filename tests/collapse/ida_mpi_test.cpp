// oscilab-ida-mpi under mpirun: the files of one oscilab-ida process, byte
// for byte, for any rank count (more ranks than records too) and records of
// any cost.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files.h"
#include "program_run.h"
#include "records.h"
#include "temp_dir.h"

namespace {

using osc::test::Outcome;
using osc::test::RunIn;
using osctest::TempDir;

TEST(IdaMpi, EveryRankCountWritesTheFilesOfOneProcess) {
  TempDir dir;
  osctest::WriteRecord(dir.path(), "a.txt", osctest::SineRecord(400, 0.02, 2, 0.5, 1.3));
  osctest::WriteRecord(dir.path(), "b.txt", osctest::SineRecord(400, 0.02, 2, 0.8, 2.1));
  osctest::WriteRecord(dir.path(), "c.txt", osctest::SineRecord(400, 0.02, 2, 0.35, 1.7));
  const std::string study = " -q --alpha 0.3 --set time-step=0.002 a.txt b.txt c.txt --threads 1";
  const std::string files[] = {"ida.csv", "cap.csv", "frag.csv"};
  const Outcome one = RunIn(dir, std::string("'") + OSCILAB_IDA_EXE + "'" + study +
                                     " --capacities cap.csv --fragility frag.csv");
  ASSERT_EQ(one.status, 0) << one.err;
  for (int ranks : {1, 2, 4}) {
    SCOPED_TRACE(ranks);
    const std::string out = "r" + std::to_string(ranks);
    const Outcome o = RunIn(
        dir, "timeout -k 10 240 '" OSCILAB_MPIEXEC "' --allow-run-as-root --oversubscribe -np " +
                 std::to_string(ranks) + " '" OSCILAB_IDA_MPI_EXE "'" + study + " --out " + out +
                 "ida.csv --capacities " + out + "cap.csv --fragility " + out + "frag.csv");
    ASSERT_EQ(o.status, 0) << o.err;
    for (const auto& f : files)
      EXPECT_EQ(osctest::ReadFile(dir / (out + f)), osctest::ReadFile(dir / f)) << f;
  }
  // A refused study ends every rank with the usage status and no file.
  const Outcome bad = RunIn(dir, "timeout -k 10 240 '" OSCILAB_MPIEXEC
                                 "' --allow-run-as-root --oversubscribe -np 2 '" OSCILAB_IDA_MPI_EXE
                                 "' -q a.txt --alpha -0.3 --out bad.csv");
  EXPECT_EQ(bad.status, 2) << bad.err;
  EXPECT_NE(bad.err.find("can never collapse"), std::string::npos) << bad.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.csv"));
}

// Records of very different cost (one forty times longer than the others)
// and more ranks than records: the records are handed out as the ranks ask,
// and the files are still those of one process, for any threads per rank.
TEST(IdaMpi, UnevenRecordsAndSpareRanksWriteTheFilesOfOneProcess) {
  TempDir dir;
  osctest::WriteRecord(dir.path(), "long.txt", osctest::SineRecord(4000, 0.01, 2, 0.5, 1.3));
  osctest::WriteRecord(dir.path(), "s1.txt", osctest::SineRecord(100, 0.02, 3, 0.8, 2.1));
  osctest::WriteRecord(dir.path(), "s2.txt", osctest::SineRecord(100, 0.02, 3, 0.35, 1.7));
  osctest::WriteRecord(dir.path(), "s3.txt", osctest::PulseRecord(0.6, 2, 0.02, 4));
  const std::string study =
      " -q --alpha 0.3 --set time-step=0.002 --mu-cap 4 s1.txt long.txt s2.txt s3.txt";
  const std::string files[] = {"ida.csv", "cap.csv", "curves.csv"};
  const Outcome one = RunIn(dir, std::string("'") + OSCILAB_IDA_EXE + "'" + study +
                                     " --threads 1 --capacities cap.csv --curves curves.csv");
  ASSERT_EQ(one.status, 0) << one.err;
  struct Case {
    int ranks;
    const char* threads;
  } cases[] = {{2, "1"}, {3, "2"}, {6, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ranks) + " ranks x " + c.threads + " threads");
    const std::string out = "r" + std::to_string(c.ranks);
    const Outcome o = RunIn(
        dir, "timeout -k 10 240 '" OSCILAB_MPIEXEC "' --allow-run-as-root --oversubscribe -np " +
                 std::to_string(c.ranks) + " '" OSCILAB_IDA_MPI_EXE "'" + study + " --threads " +
                 c.threads + " --out " + out + "ida.csv --capacities " + out + "cap.csv --curves " +
                 out + "curves.csv");
    ASSERT_EQ(o.status, 0) << o.err;
    for (const auto& f : files)
      EXPECT_EQ(osctest::ReadFile(dir / (out + f)), osctest::ReadFile(dir / f)) << f;
  }
}

}  // namespace
