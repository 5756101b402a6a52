#include "calendar/date_today.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "calendar/date_fields.h"
#include "host/fake/fake_env.h"
#include "output/run_error.h"

namespace qvd4ren {
namespace {

TEST(DateToday, IsTenCharactersWithLeadingZeros) {
  FakeEnv env;
  env.today = {1994, 6, 4};
  EXPECT_EQ(DateToday(env), "06-04-1994");
  env.today = {2099, 12, 31};
  EXPECT_EQ(DateToday(env), "12-31-2099");
  env.today = {1980, 1, 1};
  EXPECT_EQ(DateToday(env), "01-01-1980");
}

TEST(DateToday, AsksTheClockAtEveryCall) {
  FakeEnv env;
  env.today = {1994, 6, 4};
  EXPECT_EQ(DateToday(env), "06-04-1994");
  env.today = {1994, 6, 5};
  EXPECT_EQ(DateToday(env), "06-05-1994");
  EXPECT_EQ(env.clock_reads, 2);
}

TEST(DateText, WritesEveryYearWholeWithItsSign) {
  struct Case {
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
  for (std::int64_t year : {-5, -1, 0, 1582, 1583, 32767}) {
    EXPECT_EQ(DateYear(DateText({year, 1, 2})), year);
  }
}

TEST(DateToday, AClockWithoutADateIsOverflow) {
  FakeEnv env;
  env.today = std::nullopt;
  try {
    DateToday(env);
    ADD_FAILURE() << "a date without a clock";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), kOverflow);
  }
}

}  // namespace
}  // namespace qvd4ren
