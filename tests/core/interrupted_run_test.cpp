// Interrupted and faulty runs of oscilab-batch, run as a child process: the
// message, the exit status and the state of the files each leaves behind
// (whole lines, equal line counts, finished periods kept, no staging files).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "data/safe_file.h"
#include "model/error.h"
#include "model/number_text.h"
#include "test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using osctest::Pairs;
using osctest::ReadFile;
using osctest::ReadResultFile;
using osctest::TempDir;
using osctest::WriteFile;

const char* const kTimeHistories[] = {"dyndisp.dat", "dynacc.dat", "dynloops.dat"};
const char* const kSpectra[] = {"dispspec.dat", "accspec.dat"};

// oscilab-batch started in `dir` through the shell (`prefix` runs first,
// e.g. a ulimit), its output in batch.out and batch.err.
class Child {
 public:
  Child(const TempDir& dir, const std::string& args, const std::string& prefix = "",
        const std::string& stdoutTo = "batch.out")
      : dir_(dir.path()) {
    const std::string cmd = prefix + "cd '" + dir_.string() + "' && exec '" OSCILAB_BATCH_EXE "' " +
                            args + " >" + stdoutTo + " 2>batch.err";
    const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
    if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
    }
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  void Signal(int sig) const { kill(pid_, sig); }

  // Waits (generously) for the child to end; returns its exit status, or
  // -1 when it did not end in time or was ended by a signal.
  int Wait() {
    for (int k = 0; k < 1200; ++k) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        reaped_ = true;
        if (WIFSIGNALED(raw)) killedBy_ = WTERMSIG(raw);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }
  int killedBy() const { return killedBy_; }
  std::string out() const { return ReadFile(dir_ / "batch.out"); }
  std::string err() const { return ReadFile(dir_ / "batch.err"); }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int killedBy_ = 0;
};

// Waits up to a minute for `ready()`, or for the child to have ended.
bool WaitUntil(const std::function<bool()>& ready) {
  for (int k = 0; k < 6000; ++k) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<fs::path> StagingFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".part") found.push_back(e.path());
  }
  return found;
}

// Bytes written so far into the staging files of a result file.
std::uintmax_t StagedBytes(const fs::path& dir, const std::string& name) {
  std::uintmax_t bytes = 0;
  for (const auto& p : StagingFiles(dir)) {
    std::error_code ec;
    if (p.filename().string().rfind(name + ".", 0) == 0) bytes += fs::file_size(p, ec);
  }
  return bytes;
}

// The last percentage in the progress lines on standard error.
double LastProgress(const fs::path& errFile) {
  const std::string err = ReadFile(errFile);
  const size_t at = err.rfind("Progress:");
  if (at == std::string::npos) return 0;
  size_t i = at + 9;
  while (i < err.size() && err[i] == ' ') ++i;
  const size_t end = err.find('%', i);
  if (end == std::string::npos) return 0;
  return osc::ParseNumber(err.substr(i, end - i)).value_or(0);
}

// The three time-history files hold the same number of whole lines; returns it.
size_t ExpectWholeTimeHistories(const TempDir& dir, const std::string& what) {
  const size_t n = ReadResultFile(dir / "dyndisp.dat").size();  // fails on a cut line
  EXPECT_EQ(ReadResultFile(dir / "dynacc.dat").size(), n) << what;
  EXPECT_EQ(ReadResultFile(dir / "dynloops.dat").size(), n) << what;
  const std::string disp = ReadFile(dir / "dyndisp.dat");
  EXPECT_TRUE(disp.empty() || disp.ends_with("\r\n")) << what;
  // A time history's energy file keeps step with the others (five numbers a
  // line); a sweep leaves none.
  if (std::filesystem::exists(dir / "dynenergy.dat")) {
    const std::string energy = ReadFile(dir / "dynenergy.dat");
    EXPECT_EQ(static_cast<size_t>(std::count(energy.begin(), energy.end(), '\n')), n) << what;
    EXPECT_TRUE(energy.empty() || energy.ends_with("\r\n")) << what;
  }
  return n;
}

// A record that takes some seconds at a fine time step: 20001 points 0.01 s apart.
void WriteLongRecord(const TempDir& dir) {
  osctest::WriteRecord(dir.path(), "long.txt", osctest::SineRecord(20000, 0.01, 3, 1.1, 2.3));
}

TEST(InterruptedRun, SignalDuringATimeHistoryLeavesWholeEqualFiles) {
  for (const int sig : {SIGINT, SIGTERM}) {
    TempDir dir;
    WriteLongRecord(dir);
    Child child(dir, "--quiet --set time-step=0.00001 --record-file long.txt");
    ASSERT_TRUE(child.started());
    // Some lines are written (64 KiB of loops) before the stop.
    ASSERT_TRUE(WaitUntil([&] { return StagedBytes(dir.path(), "dynloops.dat") > 0; }));
    child.Signal(sig);
    EXPECT_EQ(child.Wait(), 128 + sig) << child.err();
    EXPECT_NE(child.err().find("cancelled"), std::string::npos) << child.err();
    EXPECT_EQ(child.out().find("Analysis completed"), std::string::npos);
    const size_t lines = ExpectWholeTimeHistories(dir, "signal " + std::to_string(sig));
    EXPECT_GT(lines, 0u);
    EXPECT_LT(lines, 20000u);
    // The lines are those of the first intervals, in order.
    const Pairs disp = ReadResultFile(dir / "dyndisp.dat");
    for (size_t k = 0; k < disp.size(); ++k) {
      ASSERT_NEAR(disp[k].first, 0.01 * static_cast<double>(k + 1), 1e-9) << k;
    }
    EXPECT_TRUE(StagingFiles(dir.path()).empty());
  }
}

TEST(InterruptedRun, SignalDuringASweepKeepsEveryFinishedPeriod) {
  for (const char* threads : {"1", "2"}) {
    TempDir dir;
    WriteLongRecord(dir);
    for (const char* f : kTimeHistories) WriteFile(dir / f, std::string("1,") + f[3] + "\r\n");
    Child child(dir, std::string("--linear --spectra hi --threads ") + threads +
                         " --set time-step=0.0001 --record-file long.txt");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(WaitUntil([&] { return LastProgress(dir / "batch.err") >= 3.0; }));
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 130) << child.err();
    EXPECT_NE(child.err().find("cancelled"), std::string::npos) << child.err();
    const Pairs disp = ReadResultFile(dir / "dispspec.dat");
    const Pairs acc = ReadResultFile(dir / "accspec.dat");
    EXPECT_GE(disp.size(), 3u) << threads << " threads";
    EXPECT_LT(disp.size(), 100u) << threads << " threads";
    ASSERT_EQ(acc.size(), disp.size());
    for (size_t j = 0; j < disp.size(); ++j) {
      EXPECT_EQ(disp[j].first, static_cast<double>(j + 1) / 20.0) << j;
      EXPECT_EQ(acc[j].first, disp[j].first) << j;
    }
    // The sweep did not finish: the time histories are those of before.
    for (const char* f : kTimeHistories) {
      EXPECT_EQ(ReadFile(dir / f), std::string("1,") + f[3] + "\r\n") << f;
    }
    EXPECT_TRUE(StagingFiles(dir.path()).empty());
  }
}

TEST(InterruptedRun, TheRunAfterAKilledOneRemovesItsStagingFiles) {
  TempDir dir;
  WriteLongRecord(dir);
  WriteFile(dir / "dyndisp.dat", "1,2\r\n");
  {
    Child child(dir, "--quiet --set time-step=0.00001 --record-file long.txt");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(WaitUntil([&] { return StagedBytes(dir.path(), "dynloops.dat") > 0; }));
    child.Signal(SIGKILL);
    child.Wait();
    EXPECT_EQ(child.killedBy(), SIGKILL);
  }
  // A kill cannot be caught: the old result stays whole, the staging files
  // stay behind until the next run in the folder.
  EXPECT_EQ(ReadFile(dir / "dyndisp.dat"), "1,2\r\n");
  EXPECT_FALSE(StagingFiles(dir.path()).empty());
  // Nor does the killed run's lock outlive it.
  osctest::WriteRecord(dir.path(), "short.txt", osctest::SineRecord(50, 0.02, 3, 1, 2.5));
  Child next(dir, "--quiet --record-file short.txt");
  EXPECT_EQ(next.Wait(), 0) << next.err();
  EXPECT_EQ(ExpectWholeTimeHistories(dir, "after the kill"), 50u);
  EXPECT_TRUE(StagingFiles(dir.path()).empty());
}

// A write that fails half way (the file size limit stands in for a full
// disk) leaves the three files cut back to the same whole lines.
TEST(InterruptedRun, AWriteFailureCutsTheFilesBackToWholeRows) {
  TempDir dir;
  WriteLongRecord(dir);
  // 200 blocks of 512 bytes: the energy file, whose lines are the longest,
  // reaches the limit first.
  Child child(dir, "--quiet --record-file long.txt", "ulimit -f 200; trap '' XFSZ; ");
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.Wait(), 1) << child.err();
  EXPECT_NE(child.err().find("dynenergy.dat"), std::string::npos) << child.err();
  EXPECT_NE(child.err().find("file too large"), std::string::npos) << child.err();
  const size_t lines = ExpectWholeTimeHistories(dir, "size limit");
  EXPECT_GT(lines, 0u);
  EXPECT_LT(lines, 20000u);
  EXPECT_TRUE(StagingFiles(dir.path()).empty());
}

// Runs that are refused or fail, and what they leave.
struct FaultCase {
  const char* name;
  std::function<void(const TempDir&)> prepare;
  std::string args;
  int status;
  std::vector<std::string> needles;  // in the message on standard error
  bool oldFilesKept;                 // the marked result files are as they were
  const char* stdoutTo = "batch.out";
};

TEST(FaultyRun, EachCaseNamesItsCauseAndLeavesTheFilesAsTheyWere) {
  const auto protect = [](const fs::path& p, fs::perms perms) {
    fs::permissions(p, perms, fs::perm_options::replace);
  };
  const FaultCase cases[] = {
      {"write-protected dynacc.dat",
       [&](const TempDir& d) { protect(d / "dynacc.dat", fs::perms::owner_read); },
       "--quiet --record-file rec.txt",
       1,
       {"dynacc.dat", "permission denied", "write-protected"},
       true},
      {"write-protected folder, sweep",
       [&](const TempDir& d) { protect(d.path(), fs::perms::owner_read | fs::perms::owner_exec); },
       "--quiet --linear --spectra lo --record-file rec.txt",
       1,
       {"working folder", "permission denied"},
       true},
      {"record that is a device",
       nullptr,
       "--quiet --record-file /dev/zero",
       1,
       {"/dev/zero", "a device, not a regular file"},
       true},
      {"record that is a FIFO",
       [](const TempDir& d) { mkfifo((d / "fifo").c_str(), 0644); },
       "--quiet --record-file fifo",
       1,
       {"fifo", "a FIFO, not a regular file"},
       true},
      {"record that is a folder",
       [](const TempDir& d) { fs::create_directory(d / "sub"); },
       "--quiet --record-file sub",
       1,
       {"sub", "it is a folder"},
       true},
      {"record in a path through a file",
       nullptr,
       "--quiet --record-file rec.txt/x",
       1,
       {"rec.txt/x", "not a folder"},
       true},
      {"AT2 value infinite times 9.81",
       [](const TempDir& d) {
         WriteFile(d / "big.AT2", "PEER\nx\nIN UNITS OF G\nNPTS=3, DT=0.01\n0 2e307\n1e307\n");
       },
       "--quiet --record-file big.AT2",
       1,
       {"big.AT2, line 5 (point 2)", "9.81"},
       true},
      {"AT2 DT of 1e308",
       [](const TempDir& d) {
         WriteFile(d / "dt.AT2", "PEER\nx\nIN UNITS OF G\nNPTS=3, DT=1e308\n0 1 0\n");
       },
       "--quiet --record-file dt.AT2",
       1,
       {"dt.AT2, line 5 (point 3)", "DT"},
       true},
      {"acceleration infinite after the division by Displacement @ Peak",
       [](const TempDir& d) { WriteFile(d / "r.txt", "0,0\n0.01,1e300\n0.02,0\n"); },
       "--quiet --set disp-peak=1e-10 --record-file r.txt",
       1,
       {"r.txt, line 2 (point 2)", "Displacement @ Peak"},
       true},
      {"points closer than a normal double",
       [](const TempDir& d) { WriteFile(d / "r.txt", "0,0\n1e-320,1\n0.02,0\n"); },
       "--quiet --record-file r.txt",
       1,
       {"r.txt, line 2 (point 2)", "1e-308"},
       true},
      {"an interval of more substeps than can be counted",
       [](const TempDir& d) { WriteFile(d / "r.txt", "0,0\n1e300,1\n"); },
       "--quiet --record-file r.txt",
       1,
       {"Time Step", "too small"},
       true},
      {"control characters in the record",
       [](const TempDir& d) { WriteFile(d / "r.txt", std::string("0,0\n1\t\x01\0x,1\n", 12)); },
       "--quiet --record-file r.txt",
       1,
       {"r.txt, line 2", "\\x01\\x00x"},
       true},
      {"summary to a full device",
       nullptr,
       "--quiet --record-file rec.txt",
       1,
       {"summary", "no space left on device"},
       false,
       "/dev/full"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    osctest::WriteRecord(dir.path(), "rec.txt", osctest::SineRecord(50, 0.02, 3, 1, 2.5));
    const char* const all[] = {"dyndisp.dat", "dynacc.dat", "dynloops.dat", "dispspec.dat",
                               "accspec.dat"};
    for (const char* f : all) WriteFile(dir / f, std::string("old ") + f + "\r\n");
    if (c.prepare) c.prepare(dir);
    Child child(dir, c.args, "", c.stdoutTo);
    const int status = child.Wait();
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(status, c.status) << c.name << ": " << child.err();
    for (const auto& needle : c.needles) {
      EXPECT_NE(child.err().find(needle), std::string::npos) << c.name << ": " << child.err();
    }
    if (c.oldFilesKept) {
      for (const char* f : all) {
        EXPECT_EQ(ReadFile(dir / f), std::string("old ") + f + "\r\n") << c.name << ": " << f;
      }
    }
    EXPECT_TRUE(StagingFiles(dir.path()).empty()) << c.name;
  }
}

TEST(FaultyRun, ASecondRunInTheSameFolderIsRefusedAtOnce) {
  TempDir dir;
  osctest::WriteRecord(dir.path(), "rec.txt", osctest::SineRecord(50, 0.02, 3, 1, 2.5));
  WriteFile(dir / "dyndisp.dat", "old\r\n");
  {
    const osc::FolderLock held(dir.path());  // a run in progress
    Child second(dir, "--quiet --record-file rec.txt");
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_NE(second.err().find(dir.path().string()), std::string::npos) << second.err();
    EXPECT_NE(second.err().find("a run is in progress"), std::string::npos) << second.err();
    EXPECT_EQ(ReadFile(dir / "dyndisp.dat"), "old\r\n");
    // In this process too.
    EXPECT_THROW({ const osc::FolderLock again(dir.path()); }, osc::Error);
  }
  // Released with its holder.
  Child third(dir, "--quiet --record-file rec.txt");
  EXPECT_EQ(third.Wait(), 0) << third.err();
}

TEST(FaultyRun, APlantedSymbolicLinkIsReplacedNotWrittenThrough) {
  TempDir dir, elsewhere;
  osctest::WriteRecord(dir.path(), "rec.txt", osctest::SineRecord(50, 0.02, 3, 1, 2.5));
  WriteFile(elsewhere / "victim", "precious\n");
  fs::create_symlink(elsewhere / "victim", dir / "dyndisp.dat");
  Child child(dir, "--quiet --record-file rec.txt");
  EXPECT_EQ(child.Wait(), 0) << child.err();
  EXPECT_EQ(ReadFile(elsewhere / "victim"), "precious\n");
  EXPECT_FALSE(fs::is_symlink(dir / "dyndisp.dat"));
  EXPECT_EQ(ExpectWholeTimeHistories(dir, "symlink"), 50u);
}

TEST(FaultyRun, AByteOrderMarkIsAcceptedInRecordsAndInputFiles) {
  TempDir dir;
  const Pairs record = osctest::SineRecord(50, 0.02, 3, 1, 2.5);
  WriteFile(dir / "plain.txt", osctest::RecordText(record));
  WriteFile(dir / "bom.txt", "\xEF\xBB\xBF" + osctest::RecordText(record));
  Child plain(dir, "--quiet --record-file plain.txt");
  ASSERT_EQ(plain.Wait(), 0) << plain.err();
  const std::string expected = ReadFile(dir / "dyndisp.dat");
  Child bom(dir, "--quiet --record-file bom.txt");
  ASSERT_EQ(bom.Wait(), 0) << bom.err();
  EXPECT_EQ(ReadFile(dir / "dyndisp.dat"), expected);
}

TEST(ShownText, ControlCharactersAreEscapedAndLongTextsCut) {
  EXPECT_EQ(osc::ShownText(std::string("a\nb\r\tc\0d\x1b", 9)), "a\\nb\\r\\tc\\x00d\\x1b");
  EXPECT_EQ(osc::ShownText("caf\xC3\xA9"), "caf\xC3\xA9");  // UTF-8 kept
  EXPECT_EQ(osc::ShownText(std::string(10, 'x'), 4), "xxxx...");
  EXPECT_EQ(osc::ShownText("abcd", 4), "abcd");
}

TEST(ShownText, SystemCausesInPlainWords) {
  EXPECT_EQ(osc::OsCause(EACCES), "permission denied");
  EXPECT_EQ(osc::OsCause(ENOTDIR), "not a folder");
  EXPECT_EQ(osc::OsCause(ENOSPC), "no space left on device");
}

}  // namespace
