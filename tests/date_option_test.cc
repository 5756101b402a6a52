// The date option on the real program of each platform, its clock in 2001,
// where every day gives the end-of-term screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/binary_run.h"
#include "tests/case_name.h"
#include "tests/expected_text.h"
#include "tests/screen_dates.h"

namespace qvd4ren::testing {
namespace {

constexpr const char* kClockOf2001 = "2001-06-04 12:00:00";

// The ways to name `day` that the program's platform reads.
std::vector<std::vector<std::string>> Namings(const std::string& day) {
  std::vector<std::vector<std::string>> namings = {{"--date", day},
                                                   {"--date=" + day}};
  if (UnderWine()) {
    namings.insert(namings.end(),
                   {{"/DATE", day}, {"/date:" + day}, {"--DATE=" + day}});
  }
  return namings;
}

class DateOptionTest : public ::testing::TestWithParam<NamedDay> {};

TEST_P(DateOptionTest, WritesTheScreensOfTheDayNamed) {
  const NamedDay& d = GetParam();
  for (const std::vector<std::string>& words : Namings(d.text)) {
    TempDir dir;
    dir.Write("WELCOME.ANS", std::string(5000, '@'));
    const RunResult run = RunTool(
        dir,
        {.date = kClockOf2001, .capture_errors = true, .arguments = words});
    EXPECT_EQ(run.status, 0) << words.front();
    EXPECT_EQ(run.output, ConsoleBanner()) << words.front();
    EXPECT_EQ(run.errors, "") << words.front();
    EXPECT_EQ(dir.Read("WELCOME.ANS"), d.ansi) << words.front();
    EXPECT_EQ(dir.Read("WELCOME.MSG"), d.plain) << words.front();
  }
}

INSTANTIATE_TEST_SUITE_P(Days, DateOptionTest, ::testing::ValuesIn(NamedDays()),
                         CaseName());

// As a clock at that day gives it: the year floor's line, and no file.
TEST(DateOption, AYearBeforeTheCalendarGivesTheYearFloor) {
  TempDir dir;
  const RunResult run = RunTool(
      dir, {.date = kClockOf2001, .arguments = {"--date", "02-31-1500"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            ConsoleBanner() + "Date2Julian:  Year is less than 1583\r\n");
  EXPECT_FALSE(dir.Exists("WELCOME.ANS"));
  EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
}

// A line on standard error naming the form, status 2, and the board's
// directory, a screen made by hand in it, exactly as it was.
TEST(DateOption, AValueThatIsNoDayTouchesNothing) {
  std::vector<std::vector<std::string>> lines = {{"--date"}};
  for (const std::string& value : ValuesThatAreNoDay()) {
    lines.push_back({"--date", value});
    lines.push_back({"--date=" + value});
    if (UnderWine()) lines.push_back({"/DATE:" + value});
  }
  if (UnderWine()) lines.push_back({"/date"});
  const std::string line =
      UnderWine()
          ? "qvd4ren: /DATE and --date take a day as MM-DD-YYYY, such as "
            "06-04-1994\r\n"
          : "qvd4ren: --date takes a day as MM-DD-YYYY, such as 06-04-1994\n";
  for (const std::vector<std::string>& words : lines) {
    const std::string named = words.front() + " " + words.back();
    TempDir dir;
    dir.Write("WELCOME.ANS", "a screen the Sysop made by hand\r\n");
    const std::string before = DirectoryState(dir);
    const RunResult run = RunTool(
        dir,
        {.date = kClockOf2001, .capture_errors = true, .arguments = words});
    EXPECT_EQ(run.status, 2) << named;
    EXPECT_EQ(run.errors, line) << named;
    EXPECT_EQ(run.output, "") << named;
    EXPECT_EQ(DirectoryState(dir), before) << named;
  }
}

}  // namespace
}  // namespace qvd4ren::testing
