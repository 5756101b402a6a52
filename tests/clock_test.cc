// The real binary on clocks far from any date a board will see: beyond
// every calendar, past the years a date text can hold, and before year 0.
// faketime moves the clock by an offset in seconds from now.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "tests/binary_run.h"
#include "tests/expect_failure.h"
#include "tests/expected_text.h"
#include "tests/screen_dates.h"

namespace qvd4ren::testing {
namespace {

// The report after the banner, and no file made: the clock is read before
// either file is opened.
void ExpectOverflow(const TempDir& dir, const RunResult& run,
                    const CallSite& site) {
  ExpectFailure(run, "Overflow", site);
  EXPECT_FALSE(dir.Exists("WELCOME.ANS"));
  EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
}

TEST(Clock, BeyondEveryCalendarIsAFailure) {
  if (UnderWine()) GTEST_SKIP() << "Windows' clock holds 1601 to 30827 only";
  // About three thousand million years either way: no year fits an int.
  for (const char* offset : {"+1e17", "-1e17"}) {
    TempDir dir;
    ExpectOverflow(dir, RunTool(dir, {.date = offset}), kReadClock);
  }
}

TEST(Clock, AYearBeyondWhatADateTextHoldsIsOverflow) {
  if (UnderWine()) GTEST_SKIP() << "Windows' clock holds 1601 to 30827 only";
  // About 317,000 years either way: the year field leaves 16 bits.
  for (const char* offset : {"+1e13", "-1e13"}) {
    TempDir dir;
    ExpectOverflow(dir, RunTool(dir, {.date = offset}), kTodaysDayNumber);
  }
}

TEST(Clock, AYearBeforeZeroMeetsTheYearFloor) {
  if (UnderWine()) GTEST_SKIP() << "Windows' clock holds 1601 to 30827 only";
  // About 31,700 years back: a negative year, read back as one.
  TempDir dir;
  const RunResult run = RunTool(dir, {.date = "-1e12"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            ConsoleBanner() + "Date2Julian:  Year is less than 1583\r\n");
  EXPECT_FALSE(dir.Exists("WELCOME.ANS"));
}

// The date text of now plus `seconds` on the local clock.
std::string DateIn(std::time_t seconds) {
  const std::time_t then = std::time(nullptr) + seconds;
  std::tm local{};
  localtime_r(&then, &local);
  char text[32];
  (void)std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

TEST(Clock, AFiveDigitYearIsShownWhole) {
  // About 10,100 years ahead.
  constexpr std::time_t kAhead = 320000000000;
  TempDir dir;
  const std::string before = DateIn(kAhead);
  const RunResult run = RunTool(dir, {.date = "+3.2e11"});
  const std::string after = DateIn(kAhead);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(before.size(), 11U) << before;
  // Either day, should the run cross midnight.
  const std::string shown =
      dir.Read("WELCOME.MSG") == TermEndedPlain(after) ? after : before;
  EXPECT_EQ(dir.Read("WELCOME.MSG"), TermEndedPlain(shown));
  EXPECT_EQ(dir.Read("WELCOME.ANS"), TermEndedAnsi(shown));
}

// The date is the local clock's, in any time zone: just before and just
// after midnight where the day there is not yet, or already no longer, the
// day in Greenwich.
TEST(Clock, TheDateIsTheLocalOneAtEitherEdgeOfADay) {
  const NormalDate last_of_may_26{
      "1994-05-26 23:59:59",
      {"05-26-1994", 492, 511, 970, 2125, 651, std::nullopt}};
  const NormalDate first_day{
      "1993-01-20 00:00:01",
      {"01-20-1993", 1, 20, 1461, 1634, 160, std::nullopt}};
  for (const char* zone : {"America/New_York", "Asia/Tokyo"}) {
    for (const NormalDate& d : {last_of_may_26, first_day}) {
      SCOPED_TRACE(std::string(zone) + ", " + d.faketime);
      TempDir dir;
      const RunResult run = RunTool(
          dir,
          {.date = d.faketime, .environment = {std::string("TZ=") + zone}});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(dir.Read("WELCOME.MSG"), NormalPlain(d.counters));
      EXPECT_EQ(dir.Read("WELCOME.ANS"), NormalAnsi(d.counters));
    }
  }
}

}  // namespace
}  // namespace qvd4ren::testing
