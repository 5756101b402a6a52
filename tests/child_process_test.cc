// The one way the tests start programs: a child with a deadline, killed
// with everything it started when the deadline passes.
#include "tests/child_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/binary_run.h"

namespace qvd4ren::testing {
namespace {

using std::chrono::milliseconds;

// Whether any living process is in the process group `group`, or in the
// session `session`: killed ones may stay zombies for a while, until
// whoever inherits them reaps them.
bool AnyLivingIn(pid_t group, pid_t session) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::optional<ProcessStat> stat = ProcessStatOf(std::stoi(name));
    if (stat && stat->state != 'Z' &&
        (stat->group == group || stat->session == session)) {
      return true;
    }
  }
  return false;
}

// True once no living process is left there, within two seconds: a
// process sent SIGKILL may take a moment to end.
bool AllGone(pid_t group, pid_t session) {
  for (int tries = 0; tries < 200; ++tries) {
    if (!AnyLivingIn(group, session)) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return false;
}

TEST(Child, OneThatEndsInTimeGivesItsStatus) {
  Child child([] { Exec({"sh", "-c", "exit 3"}); }, std::chrono::seconds(10));
  const Ended ended = child.Finish();
  EXPECT_EQ(ended.status, 3);
  EXPECT_FALSE(ended.signalled);
  EXPECT_FALSE(ended.killed);
}

TEST(Child, OneThatStopsIsSeenToStopAndOneThatEndsIsNot) {
  Child stopping([] { (void)raise(SIGSTOP); }, std::chrono::seconds(10));
  EXPECT_TRUE(stopping.StopsBy(stopping.deadline()));
  stopping.Kill(SIGKILL);
  EXPECT_TRUE(stopping.Finish().signalled);
  Child ending([] { _exit(0); }, std::chrono::seconds(10));
  EXPECT_FALSE(ending.StopsBy(ending.deadline()));
  EXPECT_EQ(ending.Finish().status, 0);
}

TEST(Child, OnePastItsDeadlineIsKilledWithItsGroup) {
  Child child(
      [] {
        Exec({"sh", "-c", "sleep 100 & sleep 100"});
      },
      milliseconds(200));
  const pid_t group = child.pid();
  const auto start = Clock::now();
  const Ended ended = child.Finish();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(ended.killed);
  EXPECT_TRUE(ended.signalled);
  EXPECT_EQ(ended.status, 128 + SIGKILL);
  // The one it started in the background too.
  EXPECT_TRUE(AllGone(group, -1));
}

TEST(Child, OneInASessionOfItsOwnIsKilledWithEveryGroupOfIt) {
  // A job of its own, in a group of its own within the session.
  Child child(
      [] {
        Exec({"sh", "-c", "set -m; sleep 100 & wait"});
      },
      milliseconds(200), Child::Group::kSession);
  const pid_t session = child.pid();
  const Ended ended = child.Finish();
  EXPECT_TRUE(ended.killed);
  EXPECT_TRUE(AllGone(-1, session));
}

TEST(Child, GoneWithoutWaitingIsKilledAndReaped) {
  pid_t pid = 0;
  {
    const Child child([] { Exec({"sleep", "100"}); }, std::chrono::seconds(60));
    pid = child.pid();
  }
  EXPECT_TRUE(AllGone(pid, -1));
}

}  // namespace
}  // namespace qvd4ren::testing
