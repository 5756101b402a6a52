#include "output/fatal_error.h"

#include <gtest/gtest.h>

#include <new>
#include <regex>
#include <string>
#include <vector>

#include "host/fake/fake_env.h"
#include "output/run.h"

namespace qvd4ren {
namespace {

constexpr const char* kAns = "/board/WELCOME.ANS";
constexpr const char* kMsg = "/board/WELCOME.MSG";

int RunStatus(FakeEnv& env, RunBody body) {
  return ExitStatusOf([&] { Run(env, body); });
}

TEST(FatalReport, NamesTheErrorTheModuleAndTheLocation) {
  EXPECT_EQ(FatalReport(RunError{kDiskFull, {0x1234, 0x00AB}}).text(),
            "\r\nDisk full in module QVD4REN  at address 1234:00AB\r\n");
  EXPECT_EQ(FatalReport(RunError{kPathFileAccessError, {0xFFFF, 0}}).text(),
            "\r\nPath/File access error in module QVD4REN  at address "
            "FFFF:0000\r\n");
  EXPECT_EQ(FatalReport(RunError{99, {0xBEEF, 0x0C0D}}).text(),
            "\r\nUnprintable error in module QVD4REN  at address "
            "BEEF:0C0D\r\n");
}

TEST(FailureLocation, IsTheSameForOneCallSiteAndDiffersBetweenLines) {
  auto here = [](Where where = Where::current()) { return LocationOf(where); };
  FailureLocation first[2];
  for (FailureLocation& location : first) location = here();
  const FailureLocation second = here();
  EXPECT_EQ(first[0].unit, first[1].unit);
  EXPECT_EQ(first[0].offset, first[1].offset);
  EXPECT_EQ(first[0].unit, second.unit);
  EXPECT_NE(first[0].offset, second.offset);
}

// The file's base name hashed (FNV-1a, its halves folded), then the line:
// the numbers of a call site do not change with the tree it is built in.
TEST(FailureLocation, IsTheHashOfTheFileNameAndTheLine) {
  const unsigned line = __LINE__ + 1;
  const FailureLocation here = LocationOf(Where::current());
  EXPECT_EQ(here.unit, 0xDA5B);  // fatal_error_test.cc
  EXPECT_EQ(here.offset, line);
}

TEST(FatalError, ReportsThenClosesKeepingTheCutLine) {
  FakeEnv env;
  const int status = RunStatus(env, [](LineWriter& out) {
    out.OpenOutput("welcome.ans", 1);
    out.SelectChannel(1);
    // Written out, and the old content cut, by the first byte after it.
    out.WriteText(std::string(512, 'x'));
    out.WriteText("half a li");
    Raise(out, kDeviceIoError, Where::current());
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(env.files[kAns], std::string(512, 'x') + "half a li");
  EXPECT_TRUE(env.console.starts_with("\r\nDevice I/O error in module "));
  EXPECT_EQ(env.keystrokes_waited, 0);
}

// Yesterday's screen rather than a blank one, or the start of a new one:
// a file not yet cut when the run fails is closed uncut, whatever its
// buffer held.
TEST(FatalError, AFileNotYetCutKeepsItsOldContent) {
  const RunBody bodies[] = {
      [](LineWriter& out) {
        out.OpenOutput("welcome.ans", 1);
        Raise(out, kDeviceIoError, Where::current());
      },
      [](LineWriter& out) {
        out.OpenOutput("welcome.ans", 1);
        out.SelectChannel(1);
        out.WriteText("half a li");
        Raise(out, kDeviceIoError, Where::current());
      },
  };
  for (const RunBody body : bodies) {
    FakeEnv env;
    env.files[kAns] = "yesterday's screen";
    EXPECT_EQ(RunStatus(env, body), 1);
    EXPECT_EQ(env.files[kAns], "yesterday's screen");
    EXPECT_EQ(env.history, (std::vector<std::string>{"open WELCOME.ANS",
                                                     "close WELCOME.ANS"}));
    EXPECT_EQ(env.open_handles(), 0U);
  }
}

TEST(FatalError, PromptsForAKeyOnlyOnAnInteractiveConsole) {
  for (bool interactive : {false, true}) {
    FakeEnv env;
    env.interactive = interactive;
    EXPECT_EQ(RunStatus(env,
                        [](LineWriter& out) {
                          Raise(out, kOverflow, Where::current());
                        }),
              1);
    const std::string prompt = "\r\nHit any key to return to system\r\n";
    EXPECT_EQ(env.console.ends_with(prompt), interactive);
    EXPECT_EQ(env.keystrokes_waited, interactive ? 1 : 0);
  }
}

TEST(FatalError, AFailureWhileClosingGetsItsOwnReportAndOnePrompt) {
  FakeEnv env;
  env.interactive = true;
  // Each file's first piece takes the last free bytes, so that both meet a full
  // disk at close.
  env.free_bytes = 1024;
  const int status = RunStatus(env, [](LineWriter& out) {
    out.OpenOutput("welcome.ans", 1);
    out.OpenOutput("welcome.msg", 2);
    for (int channel : {1, 2}) {
      out.SelectChannel(channel);
      out.WriteText(std::string(600, 'x'));
      out.EndLine();
    }
    Raise(out, kPathNotFound, Where::current());
  });
  EXPECT_EQ(status, 1);
  // Each file's report from the one place that closes them.
  const std::string address = "at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n";
  EXPECT_TRUE(std::regex_match(
      env.console,
      std::regex("\r\nPath not found in module QVD4REN  " + address +
                 "\r\nDisk full in module QVD4REN  " + address +
                 "\r\nDisk full in module QVD4REN  at address \\2\r\n"
                 "\r\nHit any key to return to system\r\n")))
      << env.console;
  EXPECT_EQ(env.keystrokes_waited, 1);
  EXPECT_EQ(env.open_handles(), 0U);
}

TEST(Run, ANormalEndClosesTheFilesWithStatusZero) {
  FakeEnv env;
  EXPECT_EQ(RunStatus(env,
                      [](LineWriter& out) {
                        out.OpenOutput("welcome.msg", 2);
                        out.SelectChannel(2);
                        out.WriteText("done");
                        out.EndLine();
                      }),
            0);
  EXPECT_EQ(env.files[kMsg], "done\r\n");
  EXPECT_EQ(env.console, "");
}

// What operator new does when no memory is left: it calls the handler.
TEST(Run, RunningOutOfMemoryIsOutOfStringSpace) {
  FakeEnv env;
  const std::new_handler before = std::get_new_handler();
  EXPECT_EQ(RunStatus(env,
                      [](LineWriter&) {
                        const std::new_handler handler = std::get_new_handler();
                        ASSERT_NE(handler, nullptr);
                        handler();
                      }),
            1);
  EXPECT_TRUE(env.console.starts_with("\r\nOut of string space in module"));
  EXPECT_EQ(std::get_new_handler(), before);  // the run's, gone with it
}

}  // namespace
}  // namespace qvd4ren
