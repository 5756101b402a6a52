/*
 * Checks DateOfText from both sides: texts it must read and texts it must refuse. Accepted texts
 * go through DateText and must come back unchanged, so one comparison covers all three fields and
 * their zero padding.
 */
#include "calendar/date_of_text.h"

#include <gtest/gtest.h>

#include "calendar/date_today.h"

namespace qvd4ren {
namespace {

// Read back, each gives its own text again: the day a clock at it gives.
TEST(DateOfText, ReadsEveryDayOfTheCalendarInTheScreensForm) {
  for (const char* text :
       {"06-04-1994", "01-20-1993", "12-31-1996", "01-20-1997", "02-29-1996",
        "02-29-2000", "02-28-1900", "12-31-9999", "01-01-1583", "12-31-1582",
        // Before the calendar the day numbers count, any day a clock
        // could show: the year floor then speaks.
        "02-30-1582", "04-31-1500", "02-31-0000", "01-01-0000"}) {
    const std::optional<LocalDate> date = DateOfText(text);
    // Stops the test here on an empty result, since the next line dereferences it.
    ASSERT_TRUE(date) << text;
    EXPECT_EQ(DateText(*date), text);
  }
  // The round trip alone would still pass if both functions swapped month and day, so the fields
  // are also compared singly, with a month and day that differ.
  const std::optional<LocalDate> date = DateOfText("06-04-1994");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->year, 1994);
  EXPECT_EQ(date->month, 6);
  EXPECT_EQ(date->day, 4);
}

TEST(DateOfText, RefusesAnythingElse) {
  // Ten-character texts such as 06-04--994 get past the length check and fail on a character.
  // 02-29-1900 fails because 1900 divides by 100 but not by 400, giving February 28 days;
  // 02-29-1583 falls in the first year held to real month lengths.
  for (const char* text : {"13-01-1994",
                           "02-30-1994",
                           "1994-06-04",
                           "6-4-1994",
                           "",
                           "00-10-1994",
                           "06-00-1994",
                           "06-31-1994",
                           "04-31-1994",
                           "02-29-1900",
                           "02-29-1995",
                           "02-29-1583",
                           "06-32-1500",
                           "00-01-1500",
                           "13-01-1500",
                           "06-04-94",
                           "06-04-19940",
                           " 06-04-1994",
                           "06-04-1994 ",
                           "06/04/1994",
                           "06.04.1994",
                           "06-04-199a",
                           "+6-04-1994",
                           "06-4 -1994",
                           "-6-04-1994",
                           "06-04--994",
                           "06-04-1994\n",
                           "\xB0\xB6-04-1994",
                           "--date"}) {
    EXPECT_FALSE(DateOfText(text)) << text;
  }
}

}  // namespace
}  // namespace qvd4ren
