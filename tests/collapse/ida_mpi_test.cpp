// oscilab-ida-mpi under mpirun: the files of one oscilab-ida process, byte
// for byte, for any rank count (more ranks than records too).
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

}  // namespace
