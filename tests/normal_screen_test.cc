// The real binary on dates inside the counted term.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/binary_run.h"
#include "tests/case_name.h"
#include "tests/expected_text.h"
#include "tests/screen_dates.h"

namespace qvd4ren::testing {
namespace {

// Runs the tool in a fresh directory for each test and compares the two screen files it leaves
// with text built independently by the helpers. The parameterized test takes its dates and
// expected counters from NormalDates(); the plain tests pass no date and rely on the default run
// showing the counters of June4th1994().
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

// Standard output closed, a pipe whose reader has gone, or a device that
// takes nothing: the files and the status are those of a run with a
// console, of a normal run and of one that fails.
TEST(Console, ALostConsoleChangesNeitherTheFilesNorTheStatus) {
  const std::string yesterday = "the screen of yesterday\r\n";
  const struct {
    const char* what;
    bool failing;  // WELCOME.MSG a directory, WELCOME.ANS yesterday's
    int status;
    std::string ansi;
  } rows[] = {
      {"a normal run", false, 0, NormalAnsi(June4th1994())},
      {"a failing run", true, 1, yesterday},
  };
  for (const auto& row : rows) {
    for (const auto& [output, console] :
         {std::pair(Output::kClosed, "closed"),
          std::pair(Output::kReaderGone, "a pipe whose reader has gone"),
          std::pair(Output::kFull, "a device that takes nothing")}) {
      SCOPED_TRACE(std::string(row.what) + ", the console " + console);
      TempDir dir;
      if (row.failing) {
        dir.Write("WELCOME.ANS", yesterday);
        std::filesystem::create_directory(dir / "WELCOME.MSG");
      }
      const RunResult run =
          RunTool(dir, {.capture_errors = true, .output = output});
      EXPECT_EQ(run.status, row.status);
      EXPECT_EQ(dir.Read("WELCOME.ANS"), row.ansi);
      if (!row.failing) {
        EXPECT_EQ(dir.Read("WELCOME.MSG"), NormalPlain(June4th1994()));
      }
      if (output == Output::kClosed && !UnderWine()) {
        EXPECT_EQ(run.errors, kDescriptorOneOnNull);
      }
    }
  }
}

// The lower-case checks need a file system that tells case apart; elsewhere both spellings would
// find the same file.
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
