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
  const char* shown;  // today's date text
  int day, tax, left, radio, television;
  std::optional<int> anniversary;
};

void PrintTo(const NormalDate& d, std::ostream* os) { *os << d.shown; }

std::string N(int value) { return std::to_string(value); }

std::string Indent() { return std::string(15, ' '); }

// The counter lines of both files, colour sequence in front for WELCOME.ANS.
std::vector<std::string> CounterLines(const NormalDate& d, bool ansi) {
  auto colour = [&](const char* code) {
    return ansi ? std::string("\x1B[") + code + "m" : std::string();
  };
  std::vector<std::string> lines = {
      colour("31") + Indent() + "It is " + d.shown + ".  Day " + N(d.day) +
          " of Quenlor Vask Dembrey.",
      colour("37") + Indent() + "Day " + N(d.tax) +
          " of Tax Retroactivity ( Dead, Elite, Rich )",
      colour("34") + Indent() + N(d.left) +
          " days left in the Vostrel Administration.",
      colour("31") + Indent() + "Day " + N(d.radio) + " of DXR radio.  Day " +
          N(d.television) + " of DXR television.",
  };
  if (d.anniversary) {
    lines.push_back(colour("37") + Indent() + "Day " + N(*d.anniversary) +
                    " of wedded bliss for " +
                    (*d.anniversary <= 28 ? "the new " : "") +
                    "Mr. & Mrs. Pendlake." + colour("0"));
  }
  return lines;
}

class NormalScreenTest : public ::testing::TestWithParam<NormalDate> {};

TEST_P(NormalScreenTest, BothFilesHoldTheCounters) {
  const NormalDate& d = GetParam();
  TempDir dir;
  const RunResult run = RunTool(dir, {.date = d.faketime});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());

  std::vector<std::string> plain = {
      Indent() + "Quenlor Vask Dembrey for Renegade BBS Welcome Screen.",
      Indent() + kCopyright, std::string(87, ' ')};
  for (const std::string& line : CounterLines(d, false)) plain.push_back(line);
  EXPECT_EQ(dir.Read("WELCOME.MSG"), Lines(plain));

  // The art takes the first 18 lines; the counters follow it directly.
  const std::string ansi = dir.Read("WELCOME.ANS");
  EXPECT_TRUE(ansi.starts_with("\x1B[31m\x1B[1m         "));
  std::size_t art_end = 0;
  for (int line = 0; line < 18; ++line) {
    art_end = ansi.find("\r\n", art_end) + 2;
  }
  EXPECT_EQ(ansi.substr(art_end), Lines(CounterLines(d, true)));
}

INSTANTIATE_TEST_SUITE_P(
    Dates, NormalScreenTest,
    ::testing::Values(NormalDate{"1993-01-20 00:00:01", "01-20-1993", 1, 20,
                                 1461, 1634, 160, std::nullopt},
                      NormalDate{"1994-05-26 23:59:59", "05-26-1994", 492, 511,
                                 970, 2125, 651, std::nullopt},
                      NormalDate{"1994-05-27 12:00:00", "05-27-1994", 493, 512,
                                 969, 2126, 652, 1},
                      NormalDate{"1994-06-04 12:00:00", "06-04-1994", 501, 520,
                                 961, 2134, 660, 9},
                      NormalDate{"1994-06-23 12:00:00", "06-23-1994", 520, 539,
                                 942, 2153, 679, 28},
                      NormalDate{"1994-06-24 12:00:00", "06-24-1994", 521, 540,
                                 941, 2154, 680, 29},
                      NormalDate{"1997-01-19 23:59:59", "01-19-1997", 1461,
                                 1480, 1, 3094, 1620, 969}));

TEST(NormalScreen, ReplacesAnOlderLongerScreenCompletely) {
  TempDir dir;
  dir.Write("WELCOME.ANS", std::string(20000, '@'));
  dir.Write("WELCOME.MSG", std::string(20000, '@'));
  EXPECT_EQ(RunTool(dir).status, 0);
  const std::string ansi = dir.Read("WELCOME.ANS");
  EXPECT_EQ(ansi.find('@'), std::string::npos);
  EXPECT_TRUE(ansi.ends_with(
      Indent() +
      "Day 9 of wedded bliss for the new Mr. & Mrs. Pendlake.\x1B[0m\r\n"));
  EXPECT_EQ(dir.Read("WELCOME.MSG").find('@'), std::string::npos);
}

TEST(NormalScreen, ALostConsoleChangesNothing) {
  TempDir reference;
  ASSERT_EQ(RunTool(reference).status, 0);
  for (Output output : {Output::kClosed, Output::kReaderGone}) {
    TempDir dir;
    EXPECT_EQ(RunTool(dir, {.output = output}).status, 0);
    EXPECT_EQ(dir.Read("WELCOME.ANS"), reference.Read("WELCOME.ANS"));
    EXPECT_EQ(dir.Read("WELCOME.MSG"), reference.Read("WELCOME.MSG"));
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
