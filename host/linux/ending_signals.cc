#include "host/linux/ending_signals.h"

#include <array>
#include <span>

namespace qvd4ren {

namespace {

constexpr std::array kEnding = {SIGHUP, SIGINT, SIGPIPE, SIGALRM, SIGTERM,
                                SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF, SIGVTALRM,
                                // Linux's own
                                SIGPWR, SIGSTKFLT};
constexpr std::array kDumpingCore = {SIGQUIT, SIGILL, SIGTRAP, SIGABRT,
                                     SIGBUS,  SIGFPE, SIGSEGV, SIGSYS,
                                     SIGXCPU, SIGXFSZ};
constexpr std::array kStopping = {SIGTSTP, SIGTTIN, SIGTTOU};

// Linux's real-time signals, all ending the process, run from 32 to the
// last; the C library keeps the first few for itself, and SIGRTMIN, which
// says how many, is a call.
constexpr int kFirstRealTime = 32;

}  // namespace

sigset_t SignalSet(SignalBits signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (Has(signals, signal)) (void)sigaddset(&set, signal);
  }
  return set;
}

SignalBits EndingOrStoppingSignals() {
  SignalBits signals = 0;
  for (const auto& group :
       {std::span<const int>(kEnding), std::span<const int>(kDumpingCore),
        std::span<const int>(kStopping)}) {
    for (const int signal : group) signals |= BitOf(signal);
  }
  for (int signal = kFirstRealTime; signal < NSIG; ++signal) {
    signals |= BitOf(signal);
  }
  return signals;
}

}  // namespace qvd4ren
