/*
 * Checks day numbers against listed cases and against std::chrono, and the two ways a date can end
 * the run. Date2Julian needs a writer even for a good date, since a bad one reports and stops
 * through it. The writer sits on a fake environment, whose console, files and exit can then be
 * inspected. DaySpan needs no environment and is tested on bare numbers, up to the limits of 32
 * bits.
 */
#include "calendar/date2julian.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "calendar/date_today.h"
#include "host/fake/fake_env.h"
#include "output/run_error.h"
#include "tests/case_name.h"
#include "tests/date_reading_cases.h"
#include "tests/raised_error.h"

namespace qvd4ren {
namespace {

using testing::DayNumberCase;

class Date2JulianTest : public ::testing::TestWithParam<DayNumberCase> {};

TEST_P(Date2JulianTest, GivesTheDayNumber) {
  FakeEnv env;
  LineWriter writer(env);
  EXPECT_EQ(Date2Julian(GetParam().date, writer), GetParam().day_number);
  // A year that wrongly fell below the floor would show here as a console line.
  EXPECT_EQ(env.console, "");
}

INSTANTIATE_TEST_SUITE_P(ReferenceDates, Date2JulianTest,
                         ::testing::ValuesIn(testing::ReferenceDates()),
                         testing::CaseName());

INSTANTIATE_TEST_SUITE_P(WorkedValues, Date2JulianTest,
                         ::testing::ValuesIn(testing::WorkedValues()),
                         testing::CaseName());

INSTANTIATE_TEST_SUITE_P(UncheckedFields, Date2JulianTest,
                         ::testing::ValuesIn(testing::UncheckedFields()),
                         testing::CaseName());

TEST(Date2JulianEveryDate, MatchesTheCivilCalendarFrom1583To9999) {
  using namespace std::chrono;
  FakeEnv env;
  LineWriter writer(env);
  // The day number of 1970-01-01, where sys_days counts 0; earlier days count below zero, so the
  // sum holds for them too.
  constexpr std::int32_t kUnixEpochDayNumber = 2440588;
  int mismatches = 0;
  for (sys_days day = sys_days{year{1583} / January / 1};
       day <= sys_days{year{9999} / December / 31}; day += days{1}) {
    const year_month_day date{day};
    const std::string text =
        DateText({static_cast<int>(date.year()),
                  static_cast<int>(static_cast<unsigned>(date.month())),
                  static_cast<int>(static_cast<unsigned>(date.day()))});
    const auto expected = static_cast<std::int32_t>(
        day.time_since_epoch().count() + kUnixEpochDayNumber);
    // Only the first five mismatches are printed, but the count goes on, so one broken rule does
    // not flood the output.
    if (Date2Julian(text, writer) != expected && ++mismatches <= 5) {
      ADD_FAILURE() << text << " gives " << Date2Julian(text, writer)
                    << ", not " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Date2JulianYearFloor, WritesItsLineAndEndsTheRunNormally) {
  for (const char* date : testing::YearFloorDates()) {
    FakeEnv env;
    LineWriter writer(env);
    // An open file with a finished line shows that ending the run keeps what was written and
    // closes the handle, and that the message goes to the console instead of the channel selected
    // before.
    writer.OpenOutput("welcome.ans", 1);
    writer.SelectChannel(1);
    writer.WriteText("kept");
    writer.EndLine();
    EXPECT_EQ(ExitStatusOf([&] { Date2Julian(date, writer); }), 0) << date;
    EXPECT_EQ(env.console, "Date2Julian:  Year is less than 1583\r\n") << date;
    EXPECT_EQ(env.files["/board/WELCOME.ANS"], "kept\r\n") << date;
    EXPECT_EQ(env.open_handles(), 0U) << date;
  }
}

// The failure comes from reading the year field, before the floor is tested, so even a year far
// below zero gives the error and not the floor message.
TEST(Date2JulianOverflow, AYearOutsideSixteenBitsRaisesSix) {
  for (const char* date : testing::OverflowDates()) {
    FakeEnv env;
    LineWriter writer(env);
    EXPECT_EQ(testing::RaisedError(env, [&] { Date2Julian(date, writer); }),
              kOverflow)
        << date;
  }
}

TEST(DaySpan, IsTheDistanceEitherWay) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(DaySpan(2449508, 2449007), 501);
  EXPECT_EQ(DaySpan(2449007, 2449508), 501);
  EXPECT_EQ(DaySpan(2449508, 2449508), 0);
  EXPECT_EQ(DaySpan(kMax, 0), kMax);
  EXPECT_EQ(DaySpan(0, kMax), kMax);
  // 32-bit arithmetic: the distance between the extremes wraps.
  EXPECT_EQ(DaySpan(kMax, kMin), 1);
  // The lowest value has no positive counterpart: 0 - 0x80000000 is 0x80000000 again.
  EXPECT_EQ(DaySpan(kMin, 0), kMin);
}

}  // namespace
}  // namespace qvd4ren
