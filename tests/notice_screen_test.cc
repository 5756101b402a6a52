// The real binary on dates outside the counted term.
#include <gtest/gtest.h>

#include <string>

#include "tests/binary_run.h"
#include "tests/case_name.h"
#include "tests/expected_text.h"
#include "tests/screen_dates.h"

namespace qvd4ren::testing {
namespace {

// Runs the tool once for each entry of NoticeDates() and checks that a notice replaces the whole
// screen in both files, while the console still shows just the banner and the status is 0.
class NoticeScreenTest : public ::testing::TestWithParam<NoticeDate> {};

TEST_P(NoticeScreenTest, BothFilesHoldTheNoticeAndNothingElse) {
  const NoticeDate& d = GetParam();
  TempDir dir;
  // Only the ANSI file exists beforehand, so one run covers both replacing an old file and
  // creating a new one.
  dir.Write("WELCOME.ANS", std::string(5000, '@'));
  const RunResult run = RunTool(dir, {.date = d.faketime});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  // The end-of-term notice differs between the two files, but a wrong date gives the same text in
  // both.
  if (d.term_ended) {
    EXPECT_EQ(dir.Read("WELCOME.ANS"), TermEndedAnsi(d.shown));
    EXPECT_EQ(dir.Read("WELCOME.MSG"), TermEndedPlain(d.shown));
  } else {
    EXPECT_EQ(dir.Read("WELCOME.ANS"), DateWrong(d.shown));
    EXPECT_EQ(dir.Read("WELCOME.MSG"), DateWrong(d.shown));
  }
}

INSTANTIATE_TEST_SUITE_P(Dates, NoticeScreenTest,
                         ::testing::ValuesIn(NoticeDates()), CaseName());

}  // namespace
}  // namespace qvd4ren::testing
