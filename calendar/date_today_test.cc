#include "calendar/date_today.h"

#include <gtest/gtest.h>

#include "host/fake_env.h"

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

TEST(DateText, KeepsEveryDigitOfAYearBeyondFour) {
  EXPECT_EQ(DateText({12345, 1, 2}), "01-02-12345");
  EXPECT_EQ(DateText({999, 1, 2}), "01-02-0999");
}

}  // namespace
}  // namespace qvd4ren
