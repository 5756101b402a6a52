/*
 * Checks how dates are written, with a fake clock that the tests set by hand. DateToday reaches
 * that clock through the writer, so changing the environment after the writer is made still takes
 * effect. DateText is tested apart from the clock, and its output is also passed to DateYear to
 * show that writing and reading agree.
 */
#include "calendar/date_today.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "calendar/date_fields.h"
#include "host/fake/fake_env.h"
#include "output/line_writer.h"
#include "output/run_error.h"
#include "tests/raised_error.h"

namespace qvd4ren {
namespace {

TEST(DateToday, IsTenCharactersWithLeadingZeros) {
  struct Case {
    LocalDate date;
    const char* text;
  };
  for (const Case& c :
       {Case{{1994, 6, 4}, "06-04-1994"}, Case{{2099, 12, 31}, "12-31-2099"},
        Case{{1980, 1, 1}, "01-01-1980"}}) {
    FakeEnv env;
    env.today = c.date;
    LineWriter writer(env);
    EXPECT_EQ(DateToday(writer), c.text);
  }
}

TEST(DateToday, AsksTheClockAtEveryCall) {
  FakeEnv env;
  LineWriter writer(env);
  for (const auto& [day, text] :
       {std::pair{4, "06-04-1994"}, std::pair{5, "06-05-1994"}}) {
    // cppcheck-suppress unreadVariable ; read through the writer
    env.today = LocalDate{1994, 6, day};
    EXPECT_EQ(DateToday(writer), text);
  }
  // One read for each call: a date kept from the first call would fail here.
  EXPECT_EQ(env.clock_reads, 2);
}

TEST(DateText, WritesEveryYearWholeWithItsSign) {
  struct Case {
    // 64 bits wide, so that the lowest value can be tried, whose magnitude does not fit the signed
    // type.
    std::int64_t year;
    const char* text;
  };
  for (const Case& c :
       {Case{12345, "01-02-12345"}, Case{999, "01-02-0999"},
        Case{0, "01-02-0000"}, Case{-5, "01-02--0005"},
        Case{-12345, "01-02--12345"}, Case{2147485547, "01-02-2147485547"},
        Case{INT64_MAX, "01-02-9223372036854775807"},
        Case{INT64_MIN, "01-02--9223372036854775808"}}) {
    EXPECT_EQ(DateText({c.year, 1, 2}), c.text) << c.year;
  }
}

TEST(DateText, ReadsBackAsTheYearItIs) {
  FakeEnv env;
  LineWriter writer(env);
  // -5 is written as 01-02--0005, and the year field, from the seventh character on, is "-0005".
  // 32767 is the highest year that can be read back.
  for (std::int64_t year : {-5, -1, 0, 1582, 1583, 32767}) {
    EXPECT_EQ(DateYear(DateText({year, 1, 2}), writer), year);
  }
}

TEST(DateToday, AClockWithoutADateIsOverflow) {
  FakeEnv env;
  env.today = std::nullopt;
  LineWriter writer(env);
  EXPECT_EQ(testing::RaisedError(env, [&] { DateToday(writer); }), kOverflow);
}

}  // namespace
}  // namespace qvd4ren
