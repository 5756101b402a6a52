// The real binary on dates inside the counted term.
#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <string>

#include "tests/binary_run.h"
#include "tests/expected_text.h"

namespace qvd4ren::testing {
namespace {

struct NormalDate {
  const char* faketime;
  Counters counters;
};

void PrintTo(const NormalDate& d, std::ostream* os) { *os << d.counters.shown; }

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

INSTANTIATE_TEST_SUITE_P(
    Dates, NormalScreenTest,
    ::testing::Values(
        NormalDate{"1993-01-20 00:00:01",
                   {"01-20-1993", 1, 20, 1461, 1634, 160, std::nullopt}},
        NormalDate{"1994-05-26 23:59:59",
                   {"05-26-1994", 492, 511, 970, 2125, 651, std::nullopt}},
        NormalDate{"1994-05-27 12:00:00",
                   {"05-27-1994", 493, 512, 969, 2126, 652, 1}},
        NormalDate{"1994-06-04 12:00:00", June4th1994()},
        NormalDate{"1994-06-23 12:00:00",
                   {"06-23-1994", 520, 539, 942, 2153, 679, 28}},
        NormalDate{"1994-06-24 12:00:00",
                   {"06-24-1994", 521, 540, 941, 2154, 680, 29}},
        NormalDate{"1997-01-19 23:59:59",
                   {"01-19-1997", 1461, 1480, 1, 3094, 1620, 969}}));

TEST(NormalScreen, ReplacesAnOlderLongerScreenCompletely) {
  TempDir dir;
  dir.Write("WELCOME.ANS", std::string(20000, '@'));
  dir.Write("WELCOME.MSG", std::string(20000, '@'));
  EXPECT_EQ(RunTool(dir).status, 0);
  const std::string ansi = dir.Read("WELCOME.ANS");
  EXPECT_EQ(ansi.find('@'), std::string::npos);
  EXPECT_TRUE(ansi.ends_with(
      std::string(15, ' ') +
      "Day 9 of wedded bliss for the new Mr. & Mrs. Pendlake.\x1B[0m\r\n"));
  EXPECT_EQ(dir.Read("WELCOME.MSG").find('@'), std::string::npos);
}

TEST(NormalScreen, ALostConsoleChangesNothing) {
  TempDir reference;
  ASSERT_EQ(RunTool(reference).status, 0);
  for (Output output : {Output::kClosed, Output::kReaderGone}) {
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
