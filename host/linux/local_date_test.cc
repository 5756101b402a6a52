/*
 * Feeds LocalDateOf hand-made std::tm values, so that neither the clock nor the time zone matters.
 * One test covers the range of years, the other the limits of month and day.
 */
#include "host/linux/local_date.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace qvd4ren {
namespace {

std::tm Local(int year_since_1900, int month_from_0, int day) {
  std::tm local{};
  local.tm_year = year_since_1900;
  local.tm_mon = month_from_0;
  local.tm_mday = day;
  return local;
}

TEST(LocalDate, KeepsEveryYearTheClockCanHold) {
  struct Case {
    int tm_year;
    std::int64_t year;
  };
  // INT_MAX + 1900 is 2147485547, which no 32-bit int holds, so the sum has to be made in 64 bits.
  for (const Case& c :
       {Case{94, 1994}, Case{0, 1900}, Case{-1900, 0}, Case{-1905, -5},
        Case{INT_MAX, 2147485547}, Case{INT_MIN, -2147481748}}) {
    const std::optional<LocalDate> date = LocalDateOf(Local(c.tm_year, 5, 4));
    ASSERT_TRUE(date.has_value()) << c.tm_year;
    EXPECT_EQ(date->year, c.year);
    EXPECT_EQ(date->month, 6);
    EXPECT_EQ(date->day, 4);
  }
}

TEST(LocalDate, AMonthOrDayOutsideTheCalendarIsNoDate) {
  // The first and last month and day still pass; the loop below then steps just past each limit.
  EXPECT_TRUE(LocalDateOf(Local(94, 0, 1)).has_value());
  EXPECT_TRUE(LocalDateOf(Local(94, 11, 31)).has_value());
  for (const std::tm& local :
       {Local(94, -1, 1), Local(94, 12, 1), Local(94, INT_MAX, 1),
        Local(94, 0, 0), Local(94, 0, 32), Local(94, 0, INT_MIN)}) {
    EXPECT_FALSE(LocalDateOf(local).has_value())
        << local.tm_mon << " " << local.tm_mday;
  }
}

}  // namespace
}  // namespace qvd4ren
