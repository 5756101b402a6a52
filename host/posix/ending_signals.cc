/*
 * Builds the signal set from three groups, sorted by default action, then adds the real-time range
 * and the signals that not every system defines.
 */
#include "host/posix/ending_signals.h"

#include <array>

namespace qvd4ren {

namespace {

constexpr std::array kEnding = {SIGHUP,  SIGINT,  SIGPIPE, SIGALRM, SIGTERM,
                                SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF, SIGVTALRM};
constexpr std::array kDumpingCore = {SIGQUIT, SIGILL, SIGTRAP, SIGABRT,
                                     SIGBUS,  SIGFPE, SIGSEGV, SIGSYS,
                                     SIGXCPU, SIGXFSZ};
constexpr std::array kStopping = {SIGTSTP, SIGTTIN, SIGTTOU};

}  // namespace

sigset_t EndingOrStoppingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  const auto add = [&signals](const auto& group) {
    for (const int signal : group) sigaddset(&signals, signal);
  };
  add(kEnding);
  add(kDumpingCore);
  add(kStopping);
  // SIGRTMIN and SIGRTMAX are not compile-time constants in glibc, so the range is added at run
  // time; unhandled, a real-time signal ends the process.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    sigaddset(&signals, signal);
  }
  // Linux's own, both ending the process.
#ifdef SIGPWR
  sigaddset(&signals, SIGPWR);
#endif
#ifdef SIGSTKFLT
  sigaddset(&signals, SIGSTKFLT);
#endif
  return signals;
}

}  // namespace qvd4ren
