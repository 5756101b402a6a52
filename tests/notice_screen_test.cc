// The real binary on dates outside the counted term.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "tests/binary_run.h"
#include "tests/expected_text.h"

namespace qvd4ren::testing {
namespace {

struct NoticeDate {
  const char* faketime;
  const char* shown;
  bool term_ended;
};

void PrintTo(const NoticeDate& d, std::ostream* os) { *os << d.shown; }

class NoticeScreenTest : public ::testing::TestWithParam<NoticeDate> {};

TEST_P(NoticeScreenTest, BothFilesHoldTheNoticeAndNothingElse) {
  const NoticeDate& d = GetParam();
  TempDir dir;
  dir.Write("WELCOME.ANS", std::string(5000, '@'));
  const RunResult run = RunTool(dir, {.date = d.faketime});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  if (d.term_ended) {
    EXPECT_EQ(dir.Read("WELCOME.ANS"), TermEndedAnsi(d.shown));
    EXPECT_EQ(dir.Read("WELCOME.MSG"), TermEndedPlain(d.shown));
  } else {
    EXPECT_EQ(dir.Read("WELCOME.ANS"), DateWrong(d.shown));
    EXPECT_EQ(dir.Read("WELCOME.MSG"), DateWrong(d.shown));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dates, NoticeScreenTest,
    ::testing::Values(NoticeDate{"1980-01-01 00:00:00", "01-01-1980", false},
                      NoticeDate{"1992-12-25 12:00:00", "12-25-1992", false},
                      NoticeDate{"1993-01-19 23:59:59", "01-19-1993", false},
                      NoticeDate{"1997-01-20 00:00:00", "01-20-1997", true},
                      NoticeDate{"2001-06-04 12:00:00", "06-04-2001", true},
                      // Past where a 32-bit clock ends, 01-19-2038.
                      NoticeDate{"2038-01-20 12:00:00", "01-20-2038", true},
                      NoticeDate{"2099-12-31 12:00:00", "12-31-2099", true}));

}  // namespace
}  // namespace qvd4ren::testing
