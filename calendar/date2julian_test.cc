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
#include "tests/raised_error.h"

namespace qvd4ren {
namespace {

struct DayNumberCase {
  const char* date;
  std::int32_t day_number;
};

void PrintTo(const DayNumberCase& c, std::ostream* os) {
  *os << '"' << c.date << '"';
}

class Date2JulianTest : public ::testing::TestWithParam<DayNumberCase> {};

TEST_P(Date2JulianTest, GivesTheDayNumber) {
  FakeEnv env;
  LineWriter writer(env);
  EXPECT_EQ(Date2Julian(GetParam().date, writer), GetParam().day_number);
  EXPECT_EQ(env.console, "");
}

INSTANTIATE_TEST_SUITE_P(ReferenceDates, Date2JulianTest,
                         ::testing::Values(DayNumberCase{"07-31-1988", 2447374},
                                           DayNumberCase{"08-13-1992", 2448848},
                                           DayNumberCase{"12-31-1992", 2448988},
                                           DayNumberCase{"01-19-1993", 2449007},
                                           DayNumberCase{"05-26-1994", 2449499},
                                           DayNumberCase{"05-27-1994", 2449500},
                                           DayNumberCase{"01-20-1997",
                                                         2450469}));

INSTANTIATE_TEST_SUITE_P(WorkedValues, Date2JulianTest,
                         ::testing::Values(DayNumberCase{"01-01-1583", 2299239},
                                           DayNumberCase{"01-01-1980", 2444240},
                                           DayNumberCase{"06-04-1994", 2449508},
                                           DayNumberCase{"01-01-2000", 2451545},
                                           DayNumberCase{"02-29-2000", 2451604},
                                           DayNumberCase{"12-31-2099", 2488069},
                                           DayNumberCase{"12-31-32767",
                                                         13689325}));

// Fields are not checked: the formula carries on.
INSTANTIATE_TEST_SUITE_P(
    UncheckedFields, Date2JulianTest,
    ::testing::Values(DayNumberCase{"02-29-1900", 2415080},
                      DayNumberCase{"02-30-1994", 2449414},
                      DayNumberCase{"03-00-1994", 2449412},
                      DayNumberCase{"00-15-1994", 2449337},
                      DayNumberCase{"12-15-1993", 2449337},
                      DayNumberCase{"13-01-1994", 2449719},
                      DayNumberCase{"01-01-1995", 2449719},
                      DayNumberCase{"15-01-1994", 2449780},
                      DayNumberCase{"99-99-1994", 2452449},
                      DayNumberCase{"06/04/1994", 2449508},
                      DayNumberCase{" 6-04-1994", 2449508},
                      DayNumberCase{"6 -04-1994", 2449508},
                      DayNumberCase{"06-04-1993.5", 2449508},
                      DayNumberCase{"06-04-1E4", 5373640},
                      DayNumberCase{"-9-99-32767", 13688753}));

TEST(Date2JulianEveryDate, MatchesTheCivilCalendarFrom1583To9999) {
  using namespace std::chrono;
  FakeEnv env;
  LineWriter writer(env);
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
    if (Date2Julian(text, writer) != expected && ++mismatches <= 5) {
      ADD_FAILURE() << text << " gives " << Date2Julian(text, writer)
                    << ", not " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Date2JulianYearFloor, WritesItsLineAndEndsTheRunNormally) {
  for (const char* date : {"12-31-1582", "01-01-0", "", "01-01-0000",
                           "01-01--32768.5", "01-01-abc"}) {
    FakeEnv env;
    LineWriter writer(env);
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

TEST(Date2JulianOverflow, AYearOutsideSixteenBitsRaisesSix) {
  for (const char* date :
       {"06-04-32767.5", "06-04-99999", "06-04-1E999", "06-04--32769"}) {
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
  EXPECT_EQ(DaySpan(kMin, 0), kMin);
}

}  // namespace
}  // namespace qvd4ren
