// SIGINT and SIGTERM as stop requests of a command-line run: blocked from the
// start, in every thread, and taken from the pending set when the run asks
// whether to stop, so the run ends through its own stop path (files whole,
// staging files removed) with no handler or global flag.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace osc {

inline sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Blocks them in the calling thread; called before any thread starts, so
// that every thread inherits the mask.
inline void BlockStopSignals() {
  const sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// The stop signal received, or 0.
inline int TakeStopSignal() {
  const sigset_t set = StopSignals();
  const timespec now{0, 0};
  const int sig = sigtimedwait(&set, nullptr, &now);
  return sig > 0 ? sig : 0;
}

}  // namespace osc
