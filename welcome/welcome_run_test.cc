#include "welcome/welcome_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/fake/fake_env.h"
#include "output/run.h"
#include "tests/expected_text.h"

namespace qvd4ren {
namespace {

int RunOn(FakeEnv& env, LocalDate today) {
  env.today = today;
  return ExitStatusOf([&] { Run(env, WelcomeRun); });
}

TEST(WelcomeRun, ReadsTheClockOnceAndPrintsOnlyTheBanner) {
  for (LocalDate date : {LocalDate{1994, 6, 4}, LocalDate{1992, 12, 25},
                         LocalDate{2001, 6, 4}}) {
    FakeEnv env;
    EXPECT_EQ(RunOn(env, date), 0);
    EXPECT_EQ(env.clock_reads, 1);
    EXPECT_EQ(env.console, testing::ConsoleBanner());
    EXPECT_EQ(env.open_handles(), 0U);
  }
}

TEST(WelcomeRun, AYearBeforeTheFloorEndsTheRunBeforeAnyFileExists) {
  FakeEnv env;
  EXPECT_EQ(RunOn(env, {1500, 1, 1}), 0);
  EXPECT_EQ(env.console, testing::ConsoleBanner() +
                             "Date2Julian:  Year is less than 1583\r\n");
  EXPECT_TRUE(env.files.empty());
}

TEST(WelcomeRun, NoticeScreensFinishTheAnsiFileBeforeThePlainOne) {
  for (LocalDate date : {LocalDate{1992, 12, 25}, LocalDate{2001, 6, 4}}) {
    FakeEnv env;
    EXPECT_EQ(RunOn(env, date), 0);
    const std::vector<std::string>& history = env.history;
    ASSERT_GE(history.size(), 2U);
    EXPECT_EQ(history[0], "create WELCOME.ANS");
    EXPECT_EQ(history[1], "create WELCOME.MSG");
    const auto closed =
        std::find(history.begin(), history.end(), "close WELCOME.ANS");
    ASSERT_NE(closed, history.end());
    for (auto entry = history.begin() + 2; entry != history.end(); ++entry) {
      const bool ansi = entry->ends_with("WELCOME.ANS") ||
                        entry->find("WELCOME.ANS ") != std::string::npos;
      EXPECT_EQ(ansi, entry <= closed) << *entry;
    }
    EXPECT_EQ(history.back(), "close WELCOME.MSG");
  }
}

// Both notice files fit in one buffer, so only a failure shows the order:
// WELCOME.MSG gets nothing before WELCOME.ANS is closed.
TEST(WelcomeRun, NoticeScreensWriteNothingToThePlainFileBeforeTheAnsiIsClosed) {
  for (LocalDate date : {LocalDate{1992, 12, 25}, LocalDate{2001, 6, 4}}) {
    FakeEnv env;
    env.close_fault["/board/WELCOME.ANS"] = FileFault::kDeviceError;
    EXPECT_EQ(RunOn(env, date), 1);
    EXPECT_EQ(env.files["/board/WELCOME.MSG"], "") << date.year;
    EXPECT_NE(env.files["/board/WELCOME.ANS"], "") << date.year;
  }
}

TEST(WelcomeRun, AnOldLongerScreenIsReplacedWhole) {
  FakeEnv env;
  env.files["/board/WELCOME.ANS"] = std::string(9000, '#');
  env.files["/board/WELCOME.MSG"] = std::string(9000, '#');
  EXPECT_EQ(RunOn(env, {1994, 6, 4}), 0);
  EXPECT_EQ(env.files["/board/WELCOME.MSG"].find('#'), std::string::npos);
  EXPECT_EQ(env.files["/board/WELCOME.ANS"].find('#'), std::string::npos);
  EXPECT_LT(env.files["/board/WELCOME.ANS"].size(), 9000U);
}

}  // namespace
}  // namespace qvd4ren
