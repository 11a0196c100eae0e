/*
 * Draws the picture by running a second program as a child process and waiting for it to end.
 * DrawStudyPicture takes the path from PlotProgram, builds the argument list, spawns the child and
 * turns its wait status into one number. A failure to start or wait is thrown as an Error, while a
 * failure of the child itself is only returned, so the caller must look at the result.
 */
#include "app/spectra_plot.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "data/install_paths.h"
#include "data/safe_file.h"
#include "model/error.h"

extern char** environ;

namespace osc {

std::filesystem::path PlotProgram() {
  const std::filesystem::path exe = ExecutableDir() / "oscilab-plot";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(exe, ec)) {
    throw Error(Error::Kind::Input,
                "--plot: " + exe.string() +
                    " is not there; it draws the picture and is built with the desktop program");
  }
  return exe;
}

int DrawStudyPicture(const SpectraOptions& opts) {
  const std::string exe = PlotProgram().string();
  std::vector<std::string> args{exe, opts.outFile};
  if (opts.statsFile) args.insert(args.end(), {"--stats", *opts.statsFile});
  args.insert(args.end(), {"--out", *opts.plotFile, "--quiet"});
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must therefore not change or go away
  // before the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The stop signals are blocked in this process; the picture's program
  // answers them as any program does.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) {
    throw Error(Error::Kind::File, "--plot: cannot start " + exe + ": " + OsCause(spawned));
  }
  int status = 0;
  // A signal can interrupt the wait; EINTR just waits again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw Error(Error::Kind::File, "--plot: " + exe + ": " + OsCause(errno));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by a signal gives 128 plus its number, as shells do: signal 9 gives 137.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace osc
