// The real binary meeting file system failures: the report, what the files
// hold afterwards, whether the key prompt is shown, and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "tests/binary_run.h"
#include "tests/expect_failure.h"
#include "tests/terminal_session.h"

namespace qvd4ren::testing {
namespace {

namespace fs = std::filesystem;

TEST(Failure, AnsiFileIsADirectory) {
  TempDir dir;
  fs::create_directory(dir / "WELCOME.ANS");
  const RunResult run = RunTool(dir);
  ExpectFailure(run, "Path/File access error", kOpenAnsi);
  EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
}

// WELCOME.ANS is opened first and is not yet cut when WELCOME.MSG cannot
// be opened: it keeps yesterday's screen, byte for byte, rather than
// leaving callers a blank one.
TEST(Failure, YesterdaysAnsiScreenSurvivesAPlainFileThatCannotBeOpened) {
  const std::string yesterday = "the screen of yesterday\r\n\x1B[0m";
  const struct {
    const char* what;
    std::function<void(const TempDir&, const TempDir&)> make;
  } cases[] = {
      {"a directory",
       [](const TempDir& dir, const TempDir&) {
         fs::create_directory(dir / "WELCOME.MSG");
       }},
      {"read-only",
       [](const TempDir& dir, const TempDir&) {
         dir.WriteReadOnly("WELCOME.MSG", "read-only");
       }},
      {"a second name of another file",
       [](const TempDir& dir, const TempDir& elsewhere) {
         elsewhere.Write("secret", "someone else's");
         fs::create_hard_link(elsewhere / "secret", dir / "WELCOME.MSG");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const TempDir elsewhere;
    dir.Write("WELCOME.ANS", yesterday);
    c.make(dir, elsewhere);
    ExpectFailure(RunTool(dir), "Path/File access error", kOpenPlain);
    EXPECT_EQ(dir.Read("WELCOME.ANS"), yesterday);
  }
}

TEST(Failure, AFullDiskIsReportedOnce) {
  TempDir dir;
  fs::create_symlink("/dev/full", dir / "WELCOME.ANS");
  const RunResult run = RunTool(dir);
  ExpectFailure(run, "Disk full", kTitleRow);
  // Closed at the end of the failed run, with nothing yet handed to it.
  EXPECT_EQ(dir.Read("WELCOME.MSG"), "");
}

// The file released after a full disk, whose close then fails too: still
// the one report of the full disk, and the other file closed after it. The
// disk is a file size limit, so that the library sees the file's calls.
TEST(Failure, AFullDiskWhoseCloseFailsTooIsReportedOnce) {
  if (UnderWine()) {
    GTEST_SKIP() << "under wine the calls the library sees are wine's";
  }
  // Full mid-screen on a normal day, at the close on a notice one.
  struct Case {
    const char* date;
    int limit;
    CallSite site;
  };
  for (const Case& c : {Case{"1994-06-04 12:00:00", 1000, kTitleRow},
                        Case{"1992-12-25 12:00:00", 100, kCloseNotice}}) {
    SCOPED_TRACE(c.date);
    // The calls logged to standard error, a pipe, which the limit leaves
    // alone.
    RunOptions options{.date = c.date,
                       .file_size_limit = c.limit,
                       .capture_errors = true,
                       .environment = {"QVD4REN_CALL_LOG=/dev/stderr"},
                       .preload = FaultPreload()};
    RunResult run;
    {
      const TempDir dir;
      run = RunTool(dir, options);
      ExpectFailure(run, "Disk full", c.site);
    }
    // The last close of WELCOME.ANS: the one that releases it.
    std::istringstream log(run.errors);
    int call = 0;
    int close = 0;
    for (std::string line; std::getline(log, line);) {
      ++call;
      if (line == "close WELCOME.ANS") close = call;
    }
    ASSERT_GT(close, 0) << "no close of WELCOME.ANS seen: " << run.errors;
    options.environment = {"QVD4REN_FAIL_CALL=" + std::to_string(close),
                           "QVD4REN_FAIL_ERRNO=" + std::to_string(EIO)};
    const TempDir dir;
    ExpectFailure(RunTool(dir, options), "Disk full", c.site);
    EXPECT_EQ(dir.Read("WELCOME.ANS").size(),
              static_cast<std::size_t>(c.limit));
    EXPECT_EQ(dir.Read("WELCOME.MSG"), "");
  }
}

// The smallest descriptor limit under which the tool opens WELCOME.ANS and
// has none left for WELCOME.MSG, in a directory that holds both screens of
// yesterday, `yesterdays`, or is fresh, if it is empty; 0 if there is none.
// An existing file takes one descriptor more while it is opened, for the
// look and for the open.
int LimitBetweenTheTwoFiles(const std::string& yesterdays) {
  const std::string second =
      ConsoleBanner() + Report("Too many files", kOpenPlain);
  for (int limit = 3; limit <= 16; ++limit) {
    TempDir dir;
    if (!yesterdays.empty()) {
      dir.Write("WELCOME.ANS", yesterdays);
      dir.Write("WELCOME.MSG", yesterdays);
    }
    if (RunTool(dir, {.date = "", .descriptor_limit = limit}).output ==
        second) {
      return limit;
    }
  }
  return 0;
}

TEST(Failure, NoDescriptorLeftForTheSecondFile) {
  if (UnderWine()) GTEST_SKIP() << "wine does not keep to descriptor limits";
  if (QVD4REN_SANITIZED) {
    GTEST_SKIP() << "the sanitizer runtime needs more descriptors at start "
                    "than the tool does at its second open";
  }
  // The smallest limit under which the first file can be opened leaves no
  // descriptor for the second. On the real clock: faketime's library does not
  // always take the same number of descriptors, which would move the limit
  // between the probe and the run.
  for (const std::string yesterdays : {"", "the screen of yesterday"}) {
    SCOPED_TRACE(yesterdays.empty() ? "a fresh directory"
                                    : "over yesterday's screens");
    const int limit = LimitBetweenTheTwoFiles(yesterdays);
    ASSERT_NE(limit, 0) << "no limit let the first file open and not both";
    TempDir dir;
    if (!yesterdays.empty()) {
      dir.Write("WELCOME.ANS", yesterdays);
      dir.Write("WELCOME.MSG", yesterdays);
    }
    const RunResult run = RunTool(dir, {.date = "", .descriptor_limit = limit});
    ExpectFailure(run, "Too many files", kOpenPlain);
    EXPECT_EQ(dir.Read("WELCOME.ANS"), yesterdays);
    EXPECT_EQ(dir.Read("WELCOME.MSG"),
              yesterdays.empty() ? "<missing>" : yesterdays);
  }
}

TEST(Failure, AFileSizeLimitIsAFullDisk) {
  if (UnderWine()) GTEST_SKIP() << "wine does not keep to file size limits";
  TempDir dir;
  const RunResult run = RunTool(dir, {.file_size_limit = 1000});
  ExpectFailure(run, "Disk full", kTitleRow);
  EXPECT_EQ(dir.Read("WELCOME.ANS").size(), 1000U);
}

// A write that takes half of a piece, after which the write of the rest
// fails: the message is that of what stopped it, a device gone away too,
// and the file keeps what was taken. No device here can be made to take
// part of a piece (a pipe takes a piece of 512 bytes whole or not at all),
// so the library fails the write of the rest.
TEST(Failure, APartialWriteEndsWithTheMessageOfWhatStoppedIt) {
  if (UnderWine()) {
    GTEST_SKIP() << "under wine the calls the library sees are wine's";
  }
  RunOptions options{.capture_errors = true,
                     .environment = {"QVD4REN_CALL_LOG=/dev/stderr"},
                     .preload = FaultPreload()};
  int first_write = 0;
  {
    const TempDir dir;
    const RunResult run = RunTool(dir, options);
    std::istringstream log(run.errors);
    int call = 0;
    for (std::string line; first_write == 0 && std::getline(log, line);) {
      ++call;
      if (line == "write WELCOME.ANS") first_write = call;
    }
  }
  ASSERT_GT(first_write, 0) << "no write of WELCOME.ANS seen";
  const struct {
    int error;
    const char* message;
  } rows[] = {{ENXIO, "Device unavailable"},
              {EIO, "Device I/O error"},
              {ENOSPC, "Disk full"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    options.environment = {"QVD4REN_HALF_CALL=" + std::to_string(first_write),
                           "QVD4REN_FAIL_ERRNO=" + std::to_string(row.error)};
    const TempDir dir;
    ExpectFailure(RunTool(dir, options), row.message, kTitleRow);
    EXPECT_EQ(dir.Read("WELCOME.ANS"),
              NormalAnsi(June4th1994()).substr(0, 256));
  }
}

TEST(Failure, AFifoWithoutAReaderDoesNotHangTheRun) {
  if (UnderWine()) GTEST_SKIP() << "Windows has no FIFOs";
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "WELCOME.ANS").c_str(), 0600), 0);
  const RunResult run = RunTool(dir);
  ExpectFailure(run, "Device unavailable", kOpenAnsi);
  EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
}

TEST(Failure, AReadOnlyAnsiFileIsLeftAlone) {
  TempDir dir;
  dir.WriteReadOnly("WELCOME.ANS", "read-only screen");
  const RunResult run = RunTool(dir, {.unprivileged = true});
  ExpectFailure(run, "Path/File access error", kOpenAnsi);
  EXPECT_EQ(dir.Read("WELCOME.ANS"), "read-only screen");
  EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
}

// Read-only holds for root too, as Windows' read-only attribute does for
// administrators: a Sysop marks a screen so to freeze it.
TEST(Failure, AReadOnlyAnsiFileIsLeftAloneByRootToo) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root";
  TempDir dir;
  dir.WriteReadOnly("WELCOME.ANS", "read-only screen");
  ExpectFailure(RunTool(dir), "Path/File access error", kOpenAnsi);
  EXPECT_EQ(dir.Read("WELCOME.ANS"), "read-only screen");
  EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
}

// Root's directory run as nobody; another user's own, made unwritable to
// its owner too.
TEST(Failure, AnUnwritableDirectory) {
  TempDir dir;
  const fs::perms owner = RunningAsRoot()
                              ? fs::perms::owner_all
                              : fs::perms::owner_read | fs::perms::owner_exec;
  fs::permissions(dir.path(),
                  owner | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec);
  const RunResult run = RunTool(dir, {.unprivileged = true});
  ExpectFailure(run, "Path/File access error", kOpenAnsi);
  EXPECT_FALSE(dir.Exists("WELCOME.ANS"));
}

TEST(Failure, NoPromptWhenInputIsNotATerminal) {
  TempDir dir;
  fs::create_directory(dir / "WELCOME.ANS");
  TerminalSession session(
      dir, {.input = Input::kNull});  // the output on the terminal
  const int status = session.Finish();
  ExpectFailure(
      {UnderWine() ? ScreenText(session.output()) : session.output(), status},
      "Path/File access error", kOpenAnsi);
}

TEST(Sharing, AReaderOrWriterThatLetsWritersInDoesNotStopTheRun) {
  if (!UnderWine()) GTEST_SKIP() << "share modes are Windows' own";
  TempDir reference;
  ASSERT_EQ(RunTool(reference).status, 0);
  // A node showing the screen, or a second run at the same moment.
  for (const Hold hold : {Hold::kRead, Hold::kWrite}) {
    TempDir dir;
    dir.Write("WELCOME.ANS", std::string(5000, '@'));
    {
      const HeldFile held(dir, "WELCOME.ANS", hold);
      const RunResult run = RunTool(dir);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.output, ConsoleBanner());
    }
    EXPECT_EQ(dir.Read("WELCOME.ANS"), reference.Read("WELCOME.ANS"));
  }
}

TEST(Sharing, AReaderThatKeepsWritersOutIsPermissionDenied) {
  if (!UnderWine()) GTEST_SKIP() << "share modes are Windows' own";
  for (const char* held_name : {"WELCOME.ANS", "WELCOME.MSG"}) {
    TempDir dir;
    dir.Write(held_name, "the screen of yesterday");
    const HeldFile held(dir, held_name, Hold::kDenyWrite);
    ExpectFailure(RunTool(dir), "Permission denied", OpenOf(held_name));
    EXPECT_EQ(dir.Read(held_name), "the screen of yesterday") << held_name;
    if (held_name == std::string("WELCOME.ANS")) {
      EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
    } else {
      EXPECT_EQ(dir.Read("WELCOME.ANS"), "");  // opened, closed with nothing
    }
  }
}

}  // namespace
}  // namespace qvd4ren::testing
