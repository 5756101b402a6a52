/*
 * Runs the whole program against a fake host with a chosen date, then checks exit status, console
 * text, file contents and the recorded order of file operations. One table of dates and expected
 * files feeds the content, replacement and failure tests, so each outcome is held to the same text
 * throughout.
 */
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

// WelcomeRun does not return, so the result is the exit status caught by ExitStatusOf. The caller
// keeps env and can inspect it afterwards.
int RunOn(FakeEnv& env, LocalDate today) {
  env.today = today;
  return ExitStatusOf([&] { Run(env, WelcomeRun); });
}

constexpr const char* kAns = "/board/WELCOME.ANS";
constexpr const char* kMsg = "/board/WELCOME.MSG";

// A date of each screen, and the screen's files.
struct Screen {
  LocalDate date;
  std::string ansi;
  std::string plain;
};

std::vector<Screen> Screens() {
  using testing::DateWrong, testing::TermEndedAnsi, testing::TermEndedPlain;
  // The 1994 date gives the normal screens, 1992 the wrong-date notice and 2001 the term-ended
  // notice. A later test picks out the normal case by its year, so keep 1994 for that entry alone.
  return {{{1994, 6, 4},
           testing::NormalAnsi(testing::June4th1994()),
           testing::NormalPlain(testing::June4th1994())},
          {{1992, 12, 25}, DateWrong("12-25-1992"), DateWrong("12-25-1992")},
          {{2001, 6, 4},
           TermEndedAnsi("06-04-2001"),
           TermEndedPlain("06-04-2001")}};
}

TEST(WelcomeRun, ReadsTheClockOnceAndPrintsOnlyTheBanner) {
  for (const Screen& screen : Screens()) {
    FakeEnv env;
    EXPECT_EQ(RunOn(env, screen.date), 0);
    EXPECT_EQ(env.clock_reads, 1);
    EXPECT_EQ(env.console, testing::ConsoleBanner());
    EXPECT_EQ(env.open_handles(), 0U);
    EXPECT_EQ(env.files[kAns], screen.ansi);
    EXPECT_EQ(env.files[kMsg], screen.plain);
    EXPECT_EQ(env.files.size(), 2U);
  }
}

TEST(WelcomeRun, AYearBeforeTheFloorEndsTheRunBeforeAnyFileExists) {
  FakeEnv env;
  // The refusal is still a normal end with status 0; only the console message tells it apart.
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
    // Starts past the two create entries. Every entry up to and including the close of WELCOME.ANS
    // must concern that file, and every later one must not.
    for (auto entry = history.begin() + 2; entry != history.end(); ++entry) {
      // The name may end the entry or be followed by a space and more text, so both forms are
      // matched.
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
  for (const Screen& screen : Screens()) {
    // The normal screens are left out, since the rule tested here is for the notices alone.
    if (screen.date.year == 1994) continue;
    FakeEnv env;
    env.close_fault[kAns] = FileFault::kDeviceError;
    EXPECT_EQ(RunOn(env, screen.date), 1);
    EXPECT_EQ(env.files[kMsg], "") << screen.date.year;
    // Written out whole, and then the close failed.
    EXPECT_EQ(env.files[kAns], screen.ansi) << screen.date.year;
  }
}

TEST(WelcomeRun, AnOldLongerScreenIsReplacedWhole) {
  for (const Screen& screen : Screens()) {
    FakeEnv env;
    // Old text longer than the new screen would leave a tail of # if the file were overwritten
    // without being cut first.
    env.files[kAns] = std::string(9000, '#');
    env.files[kMsg] = std::string(9000, '#');
    EXPECT_EQ(RunOn(env, screen.date), 0);
    EXPECT_EQ(env.files[kAns], screen.ansi) << screen.date.year;
    EXPECT_EQ(env.files[kMsg], screen.plain) << screen.date.year;
  }
}

}  // namespace
}  // namespace qvd4ren
