#include "host/linux/ending_signals.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>

#include "tests/child_process.h"

namespace qvd4ren {
namespace {

// kUnsent: the signal cannot be raised here at all, as under qemu, which
// keeps the last real-time signals for itself.
enum class Default { kNothing, kEnd, kStop, kUnsent };

constexpr int kUnsentStatus = 3;

// What the system does with `signal` when no one catches it, seen by
// raising it in a child, in a group of its own, which is not orphaned, so
// that stops stop.
Default DefaultActionOf(int signal) {
  testing::Child child(
      [signal] {
        prctl(PR_SET_DUMPABLE, 0);  // no core files
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        if (raise(signal) != 0) _exit(kUnsentStatus);
        // cppcheck-suppress unreachableCode ; reached when the signal does
        // nothing
        _exit(0);
      },
      std::chrono::seconds(10));
  if (child.StopsBy(child.deadline())) {
    child.Kill(SIGKILL);
    (void)child.Finish();
    return Default::kStop;
  }
  const testing::Ended ended = child.Finish();
  EXPECT_FALSE(ended.killed) << "neither ended nor stopped";
  if (!ended.signalled && ended.status == kUnsentStatus) {
    return Default::kUnsent;
  }
  return ended.signalled && ended.status == 128 + signal ? Default::kEnd
                                                         : Default::kNothing;
}

TEST(EndingSignals, AreTheCatchableSignalsWhoseDefaultEndsOrStops) {
  const SignalBits listed = EndingOrStoppingSignals();
  const sigset_t set = SignalSet(listed);
  int ending = 0;
  for (int signal = 1; signal < NSIG; ++signal) {
    SCOPED_TRACE(std::to_string(signal) + " " + strsignal(signal));
    sigset_t probe;
    sigemptyset(&probe);
    if (sigaddset(&probe, signal) != 0) {  // the C library's own
      EXPECT_EQ(sigismember(&set, signal), 0);
      continue;
    }
    EXPECT_EQ(sigismember(&set, signal) == 1, Has(listed, signal));
    if (signal == SIGKILL || signal == SIGSTOP) {
      EXPECT_FALSE(Has(listed, signal));  // cannot be caught
      continue;
    }
    const Default action = DefaultActionOf(signal);
    if (action == Default::kUnsent) {
      std::cout << "[          ] " << strsignal(signal)
                << ": cannot be raised here, not compared\n";
      continue;
    }
    EXPECT_EQ(Has(listed, signal), action != Default::kNothing);
    ending += action == Default::kNothing ? 0 : 1;
  }
  EXPECT_GT(ending, 0);
}

}  // namespace
}  // namespace qvd4ren
