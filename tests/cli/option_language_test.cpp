// The option language of the command-line programs: the same option gives
// the same effect and the same words in every program, today's spellings are
// still taken, and a near miss is named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace osc {
namespace {

using test::Outcome;
using test::RunIn;
using test::Slurp;

struct Program {
  const char* name;
  const char* exe;
};

std::vector<Program> Programs() {
  std::vector<Program> p = {{"oscilab-batch", OSCILAB_BATCH_EXE},
                            {"oscilab-spectra", OSCILAB_SPECTRA_EXE}};
#ifdef OSCILAB_SPECTRA_MPI_EXE
  p.push_back({"oscilab-spectra-mpi", OSCILAB_SPECTRA_MPI_EXE});
#endif
  return p;
}

Outcome RunProgram(const osctest::TempDir& dir, const Program& p, const std::string& args) {
  return RunIn(dir, std::string("'") + p.exe + "' " + args);
}

// A record of a few samples, so that a spectra run takes no time.
constexpr const char* kRecord =
    "0,0\n0.02,0.5\n0.04,1.2\n0.06,-0.4\n0.08,-1.5\n0.1,0.3\n0.12,1.1\n0.14,-0.2\n0.16,0\n";

// The arguments that make each program run one short nonlinear analysis.
std::string ShortRun(const Program& p) {
  return std::string(p.name) == "oscilab-batch"
             ? "--record-file r.txt"
             : "--record-file r.txt --oscillator nonlinear --periods 0.5";
}

TEST(OptionLanguage, HelpAndVersionInEveryProgram) {
  for (const Program& p : Programs()) {
    osctest::TempDir dir;
    for (const char* help : {"-h", "--help", "--record-file r.txt --help"}) {
      const Outcome o = RunProgram(dir, p, help);
      EXPECT_EQ(o.status, 0) << p.name << " " << help << o.err;
      // Its own usage, listing the short forms too.
      EXPECT_NE(o.out.find(std::string(p.name) + " [options]"), std::string::npos) << p.name << "\n"
                                                                                   << o.out;
      for (const char* listed : {"-q, --quiet", "-h, --help", "--version", "--record-file",
                                 "--oscillator", "--periods", "--alpha", "--set NAME=VALUE"})
        EXPECT_NE(o.out.find(listed), std::string::npos) << p.name << " lists " << listed;
    }
    // The version of the build (CMake's project version, and the commit in a
    // checkout: tests/package/version_test.sh asks git for it).
    const Outcome v = RunProgram(dir, p, "--version");
    EXPECT_EQ(v.status, 0) << p.name;
    EXPECT_EQ(v.out, std::string(p.name) + " (OSCILAB) " OSCILAB_VERSION_TEXT "\n");
  }
}

TEST(OptionLanguage, TheMpiProgramHasItsOwnUsage) {
#ifdef OSCILAB_SPECTRA_MPI_EXE
  osctest::TempDir dir;
  const Outcome o = RunProgram(dir, {"oscilab-spectra-mpi", OSCILAB_SPECTRA_MPI_EXE}, "--help");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.find("Usage: mpirun -n RANKS oscilab-spectra-mpi"), 0u) << o.out;
  EXPECT_NE(o.out.find("srun --ntasks="), std::string::npos);
  // The options it refuses are not offered.
  for (const char* absent : {"--shard", "--merge", "Usage: oscilab-spectra "})
    EXPECT_EQ(o.out.find(absent), std::string::npos) << absent;
#else
  GTEST_SKIP() << "built without MPI";
#endif
}

TEST(OptionLanguage, ANearMissIsNamedInTheSameWordsEverywhere) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--recrod NRIDGE1-60", "unknown option \"--recrod\" (did you mean --record?)"},
      {"--threds 2", "unknown option \"--threds\" (did you mean --threads?)"},
      {"--oscilator linear", "unknown option \"--oscilator\" (did you mean --oscillator?)"},
      {"--qiuet", "unknown option \"--qiuet\" (did you mean --quiet?)"},
      {"--frobnicate", "unknown option \"--frobnicate\" (see --help)"},
      {"stray", "unexpected argument \"stray\" (see --help)"},
      {"--set stifness=5 --record-file r.txt",
       "\"stifness=5\" is not NAME=VALUE with a parameter name (did you mean stiffness?)"},
      {"--threads 0", "--threads: \"0\" is not a whole number from 1 to 1024"},
      {"--alpha abc", "--alpha: \"abc\" is not a number"},
      {"--record", "--record needs a value"},
  };
  for (const Program& p : Programs()) {
    for (const auto& c : cases) {
      osctest::TempDir dir;
      dir.Write("r.txt", kRecord);
      std::string args = c.args;
      // oscilab-spectra reads --set with the study, after its oscillator.
      if (std::string(p.name) != "oscilab-batch" && args.rfind("--set", 0) == 0)
        args += " --oscillator nonlinear";
      const Outcome o = RunProgram(dir, p, args);
      EXPECT_EQ(o.status, 2) << p.name << " " << args << "\n" << o.err;
      EXPECT_NE(o.err.find(std::string(p.name) + ": " + c.message), std::string::npos)
          << p.name << " " << args << "\n"
          << o.err;
    }
  }
}

TEST(OptionLanguage, TheSameOptionGivesTheSameParameters) {
  // Each pair must list the same parameter set in every program; the
  // expected line is the option's value as typed.
  const struct {
    const char* a;
    const char* b;
    const char* listed;
  } cases[] = {
      {"--alpha 0.01", "--set alpha=0.01", "  alpha             = 0.01 "},
      {"--set disp-yield=0.05", "--set disp-yield=5e-2", "  disp-yield        = 0.05 "},
  };
  for (const Program& p : Programs()) {
    for (const auto& c : cases) {
      osctest::TempDir dir;
      dir.Write("r.txt", kRecord);
      const Outcome a = RunProgram(dir, p, ShortRun(p) + " " + c.a);
      const Outcome b = RunProgram(dir, p, ShortRun(p) + " " + c.b);
      ASSERT_EQ(a.status, 0) << p.name << " " << c.a << "\n" << a.err;
      ASSERT_EQ(b.status, 0) << p.name << " " << c.b << "\n" << b.err;
      EXPECT_NE(a.out.find(c.listed), std::string::npos) << p.name << "\n" << a.out;
      // The whole listing, through its last line (alpha).
      const auto listing = [](const std::string& out) {
        return out.substr(0, out.find('\n', out.find("\n  alpha") + 1));
      };
      EXPECT_EQ(listing(a.out), listing(b.out)) << p.name;
    }
  }
}

TEST(OptionLanguage, QuietInBothSpellings) {
  for (const Program& p : Programs()) {
    for (const char* quiet : {"-q", "--quiet"}) {
      osctest::TempDir dir;
      dir.Write("r.txt", kRecord);
      const Outcome o = RunProgram(dir, p, ShortRun(p) + " " + quiet);
      ASSERT_EQ(o.status, 0) << p.name << " " << quiet << "\n" << o.err;
      EXPECT_EQ(o.out.find("Parameters:"), std::string::npos) << p.name << " " << quiet;
    }
  }
}

TEST(OptionLanguage, BatchTakesTheSharedNamesAndItsOwnSpellings) {
  // Each pair of spellings must write the same result files, byte for byte.
  const struct {
    const char* shared;
    const char* own;
  } cases[] = {
      {"--oscillator linear", "--linear"},
      {"--oscillator nonlinear", "--nonlinear"},
      {"--periods lo --oscillator linear", "--spectra lo --linear"},
  };
  const Program batch{"oscilab-batch", OSCILAB_BATCH_EXE};
  for (const auto& c : cases) {
    osctest::TempDir one, two;
    one.Write("r.txt", kRecord);
    two.Write("r.txt", kRecord);
    ASSERT_EQ(RunProgram(one, batch, std::string("-q --record-file r.txt ") + c.shared).status, 0);
    ASSERT_EQ(RunProgram(two, batch, std::string("-q --record-file r.txt ") + c.own).status, 0);
    const bool sweep = std::string(c.own).find("--spectra") != std::string::npos;
    for (const char* f : {"dyndisp.dat", "dynacc.dat", "dynloops.dat"})
      EXPECT_EQ(Slurp(one.path() / f), Slurp(two.path() / f)) << c.shared << " " << f;
    if (sweep) {
      EXPECT_FALSE(Slurp(one.path() / "dispspec.dat").empty());
      EXPECT_EQ(Slurp(one.path() / "dispspec.dat"), Slurp(two.path() / "dispspec.dat"));
    }
  }
  // The oscillators differ, so the pairs above compare something.
  osctest::TempDir lin, non;
  lin.Write("r.txt", kRecord);
  non.Write("r.txt", kRecord);
  ASSERT_EQ(RunProgram(lin, batch, "-q --record-file r.txt --oscillator linear").status, 0);
  ASSERT_EQ(RunProgram(non, batch, "-q --record-file r.txt --oscillator nonlinear").status, 0);
  EXPECT_NE(Slurp(lin.path() / "dynloops.dat"), Slurp(non.path() / "dynloops.dat"));
}

TEST(OptionLanguage, InconsistentEnvelopeInputsWarnButRun) {
  // 8 MN/m x 0.118 m = 0.944 MN > Peak Resistance 0.623 MN (the defaults).
  for (const Program& p : Programs()) {
    osctest::TempDir dir;
    dir.Write("r.txt", kRecord);
    const Outcome bad = RunProgram(dir, p, ShortRun(p) + " -q --set stiffness=8");
    EXPECT_EQ(bad.status, 0) << p.name << "\n" << bad.err;
    EXPECT_NE(bad.err.find(std::string(p.name) + ": warning: Stiffness x Displacement @ Yield = "
                                                 "8 MN/m x 0.118 m = 0.944 MN exceeds Peak "
                                                 "Resistance 0.623 MN"),
              std::string::npos)
        << p.name << "\n"
        << bad.err;
    const Outcome good = RunProgram(dir, p, ShortRun(p) + " -q");
    EXPECT_EQ(good.err.find("warning"), std::string::npos) << p.name << "\n" << good.err;
  }
}

}  // namespace
}  // namespace osc
