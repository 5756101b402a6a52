#include "welcome/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/date_today.h"
#include "host/fake/fake_env.h"
#include "output/startup_checks.h"
#include "tests/expected_text.h"
#include "tests/test_abouts.h"

namespace qvd4ren {
namespace {

using testing::kPosixAbout;

constexpr const char* kAns = "/board/WELCOME.ANS";
constexpr const char* kMsg = "/board/WELCOME.MSG";

int RunOn(FakeEnv& env, const std::vector<const char*>& words) {
  return ExitStatusOf(
      [&] { RunProgram(env, words, kPosixAbout, kTextMemory); });
}

// What a run leaves that callers and the Sysop see.
struct Outcome {
  int status;
  std::string console;
  std::map<std::string, std::string> files;
  std::vector<std::string> history;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "status " << o.status << ", console:\n" << o.console;
  for (const std::string& entry : o.history) *os << entry << "\n";
}

// A board as the Sysop left it, the clock at `today`.
using Board = void (*)(FakeEnv& env);

Outcome OutcomeOf(const Board& board, LocalDate today,
                  const std::vector<const char*>& words,
                  std::optional<std::size_t> failing = std::nullopt) {
  FakeEnv env;
  env.today = today;
  board(env);
  env.fail_operation = failing;
  const int status = RunOn(env, words);
  return {status, env.console, env.files, env.history};
}

constexpr LocalDate kClockOf2001 = {2001, 6, 4};

// The days of each screen, and the year floor.
constexpr LocalDate kDays[] = {{1994, 6, 4},   {1993, 1, 20}, {1996, 12, 31},
                               {1992, 12, 25}, {1997, 1, 20}, {1500, 2, 31}};

constexpr Board kBoards[] = {
    [](FakeEnv&) {},
    [](FakeEnv& env) { env.files[kAns] = "a screen the Sysop made\r\n"; },
    [](FakeEnv& env) { env.facts[kAns] = {.read_only = true}; },
    [](FakeEnv& env) { env.create_fault[kMsg] = FileFault::kNoDirectoryEntry; },
    [](FakeEnv& env) { env.close_fault[kAns] = FileFault::kDeviceError; },
    [](FakeEnv& env) { env.free_bytes = 700; },
    [](FakeEnv& env) {
      env.interactive = true;
      env.free_bytes = 0;
    },
};

// The same banner, screens, failures and status as a run whose clock reads
// the day named, and no reading of the clock.
TEST(Program, ADateNamedGivesTheRunOfAClockAtThatDay) {
  for (const LocalDate day : kDays) {
    const std::string text = DateText(day);
    for (const Board& board : kBoards) {
      const Outcome on_the_day = OutcomeOf(board, day, {});
      EXPECT_EQ(OutcomeOf(board, kClockOf2001, {"--date", text.c_str()}),
                on_the_day)
          << text;
      EXPECT_EQ(OutcomeOf(board, kClockOf2001, {("--date=" + text).c_str()}),
                on_the_day)
          << text;
    }
    FakeEnv env;
    env.today = kClockOf2001;
    EXPECT_EQ(RunOn(env, {"--date", text.c_str()}), 0);
    EXPECT_EQ(env.clock_reads, 0) << text;
  }
}

// Each host operation failing in turn: the clock's reading is the first
// operation of a run on today's date, and a run on a day named has none.
TEST(Program, EachFailureOfARunOnADateNamedIsThatOfTheClocksRun) {
  const Board empty = kBoards[0];
  for (const LocalDate day : kDays) {
    const std::string text = DateText(day);
    std::size_t compared = 0;
    for (std::size_t failing = 0;; ++failing, ++compared) {
      FakeEnv env;
      env.today = kClockOf2001;
      env.fail_operation = failing;
      RunOn(env, {"--date", text.c_str()});
      if (env.operations <= failing) break;  // the run did not get there
      EXPECT_EQ(
          OutcomeOf(empty, kClockOf2001, {"--date", text.c_str()}, failing),
          OutcomeOf(empty, day, {}, failing + 1))
          << text << ", operation " << failing;
    }
    // A run that opens the files has a dozen operations or more; one at
    // the year floor has none.
    if (day.year < 1583) {
      EXPECT_EQ(compared, 0U) << text;
    } else {
      EXPECT_GE(compared, 12U) << text;
    }
  }
}

TEST(Program, ADateThatIsNoDayTouchesNothing) {
  for (const std::vector<const char*>& words :
       std::vector<std::vector<const char*>>{{"--date", "02-30-1994"},
                                             {"--date"}}) {
    FakeEnv env;
    env.files[kAns] = "a screen the Sysop made\r\n";
    EXPECT_EQ(RunOn(env, words), 2);
    EXPECT_EQ(env.operations, 0U);
    EXPECT_EQ(env.console, "");
    EXPECT_EQ(env.errors,
              "qvd4ren: --date takes a day as MM-DD-YYYY, such as "
              "06-04-1994\n");
    EXPECT_EQ(env.files.size(), 1U);
    EXPECT_EQ(env.files[kAns], "a screen the Sysop made\r\n");
  }
}

TEST(Program, WithoutADateTheRunIsTodays) {
  FakeEnv env;
  EXPECT_EQ(RunOn(env, {"3", "--dates"}), 0);
  EXPECT_EQ(env.clock_reads, 1);
  EXPECT_EQ(env.console, testing::ConsoleBanner());
  EXPECT_EQ(env.files[kAns], testing::NormalAnsi(testing::June4th1994()));
  EXPECT_EQ(env.files[kMsg], testing::NormalPlain(testing::June4th1994()));
}

}  // namespace
}  // namespace qvd4ren
