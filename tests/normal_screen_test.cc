// The real binary on dates inside the counted term.
#include <gtest/gtest.h>

#include <string>

#include "tests/binary_run.h"
#include "tests/case_name.h"
#include "tests/expected_text.h"
#include "tests/screen_dates.h"
#include "tests/title_table.h"

namespace qvd4ren::testing {
namespace {

class NormalScreenTest : public ::testing::TestWithParam<NormalDate> {};

TEST_P(NormalScreenTest, BothFilesHoldTheTitleAndTheCounters) {
  const NormalDate& d = GetParam();
  TempDir dir;
  const RunResult run = RunTool(dir, {.date = d.faketime});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  EXPECT_EQ(dir.Read("WELCOME.MSG"), NormalPlain(d.counters));
  EXPECT_EQ(dir.Read("WELCOME.ANS"), NormalAnsi(d.counters));
}

INSTANTIATE_TEST_SUITE_P(Dates, NormalScreenTest,
                         ::testing::ValuesIn(NormalDates()), CaseName());

TEST(NormalScreen, TheTitleHasTheWidthsMarginsAndRowLengthsOfItsTable) {
  TempDir dir;
  ASSERT_EQ(RunTool(dir).status, 0);
  EXPECT_TRUE(HasTheTitleTable(dir.Read("WELCOME.ANS")));
}

TEST(NormalScreen, ReplacesAnOlderLongerScreenCompletely) {
  TempDir dir;
  dir.Write("WELCOME.ANS", std::string(20000, '@'));
  dir.Write("WELCOME.MSG", std::string(20000, '@'));
  EXPECT_EQ(RunTool(dir).status, 0);
  EXPECT_EQ(dir.Read("WELCOME.ANS"), NormalAnsi(June4th1994()));
  EXPECT_EQ(dir.Read("WELCOME.MSG"), NormalPlain(June4th1994()));
}

TEST(NormalScreen, ALostConsoleChangesNothing) {
  TempDir reference;
  ASSERT_EQ(RunTool(reference).status, 0);
  for (Output output : {Output::kClosed, Output::kReaderGone, Output::kFull}) {
    TempDir dir;
    const RunResult run =
        RunTool(dir, {.capture_errors = true, .output = output});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.Read("WELCOME.ANS"), reference.Read("WELCOME.ANS"));
    EXPECT_EQ(dir.Read("WELCOME.MSG"), reference.Read("WELCOME.MSG"));
    if (output == Output::kClosed && !UnderWine()) {
      EXPECT_EQ(run.errors, kDescriptorOneOnNull);
    }
  }
}

TEST(NormalScreen, FileNamesAreUpperCase) {
  TempDir dir;
  EXPECT_EQ(RunTool(dir).status, 0);
  EXPECT_TRUE(dir.Exists("WELCOME.ANS"));
  EXPECT_TRUE(dir.Exists("WELCOME.MSG"));
  EXPECT_FALSE(dir.Exists("welcome.ans"));
  EXPECT_FALSE(dir.Exists("welcome.msg"));
}

}  // namespace
}  // namespace qvd4ren::testing
