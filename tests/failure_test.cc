// The real binary meeting file system failures: the report, what the files
// hold afterwards, whether the key prompt is shown, and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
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
  ExpectFailure(run, "Path/File access error");
  EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
}

TEST(Failure, PlainFileIsADirectoryAndTheAnsiFileIsLeftEmpty) {
  TempDir dir;
  dir.Write("WELCOME.ANS", "the screen of yesterday");
  fs::create_directory(dir / "WELCOME.MSG");
  const RunResult run = RunTool(dir);
  ExpectFailure(run, "Path/File access error");
  EXPECT_EQ(dir.Read("WELCOME.ANS"), "");
}

TEST(Failure, AFullDiskIsReportedOnce) {
  TempDir dir;
  fs::create_symlink("/dev/full", dir / "WELCOME.ANS");
  const RunResult run = RunTool(dir);
  ExpectFailure(run, "Disk full");
  // Closed at the end of the failed run, with nothing yet handed to it.
  EXPECT_EQ(dir.Read("WELCOME.MSG"), "");
}

TEST(Failure, NoDescriptorLeftForTheSecondFile) {
  if (UnderWine()) GTEST_SKIP() << "wine does not keep to descriptor limits";
  if (QVD4REN_SANITIZED) {
    GTEST_SKIP() << "the sanitizer runtime needs more descriptors at start "
                    "than the tool does at its second open";
  }
  // The smallest limit under which the first file can be opened leaves no
  // room for the second. On the real clock: faketime's library does not
  // always take the same number of descriptors, which would move the limit
  // between the probe and the run.
  for (int limit = 3; limit <= 16; ++limit) {
    TempDir dir;
    const RunResult run = RunTool(dir, {.date = "", .descriptor_limit = limit});
    if (!dir.Exists("WELCOME.ANS")) continue;
    ExpectFailure(run, "Too many files");
    EXPECT_EQ(dir.Read("WELCOME.ANS"), "");
    EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
    return;
  }
  FAIL() << "no limit let the first file open";
}

TEST(Failure, AFileSizeLimitIsAFullDisk) {
  if (UnderWine()) GTEST_SKIP() << "wine does not keep to file size limits";
  TempDir dir;
  const RunResult run = RunTool(dir, {.file_size_limit = 1000});
  ExpectFailure(run, "Disk full");
  EXPECT_EQ(dir.Read("WELCOME.ANS").size(), 1000U);
}

TEST(Failure, AFifoWithoutAReaderDoesNotHangTheRun) {
  if (UnderWine()) GTEST_SKIP() << "Windows has no FIFOs";
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "WELCOME.ANS").c_str(), 0666), 0);
  const RunResult run = RunTool(dir);
  ExpectFailure(run, "Device unavailable");
  EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
}

TEST(Failure, AReadOnlyAnsiFileIsLeftAlone) {
  TempDir dir;
  dir.Write("WELCOME.ANS", "read-only screen");
  fs::permissions(dir / "WELCOME.ANS", fs::perms::owner_read |
                                           fs::perms::group_read |
                                           fs::perms::others_read);
  const RunResult run = RunTool(dir, {.unprivileged = true});
  ExpectFailure(run, "Path/File access error");
  EXPECT_EQ(dir.Read("WELCOME.ANS"), "read-only screen");
  EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
}

TEST(Failure, AnUnwritableDirectory) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec |
                                  fs::perms::others_read |
                                  fs::perms::others_exec);
  const RunResult run = RunTool(dir, {.unprivileged = true});
  ExpectFailure(run, "Path/File access error");
  EXPECT_FALSE(dir.Exists("WELCOME.ANS"));
}

TEST(Failure, ALostConsoleChangesNeitherTheFilesNorTheStatus) {
  auto full_plain_file = [](const TempDir& dir) {
    fs::create_symlink("/dev/full", dir / "WELCOME.MSG");
  };
  TempDir reference;
  full_plain_file(reference);
  ASSERT_EQ(RunTool(reference).status, 1);
  for (Output output : {Output::kClosed, Output::kReaderGone}) {
    TempDir dir;
    full_plain_file(dir);
    const RunResult run =
        RunTool(dir, {.capture_errors = true, .output = output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(dir.Read("WELCOME.ANS"), reference.Read("WELCOME.ANS"));
    if (output == Output::kClosed && !UnderWine()) {
      EXPECT_EQ(run.errors, kDescriptorOneOnNull);
    }
  }
}

TEST(Failure, NoPromptWhenInputIsNotATerminal) {
  TempDir dir;
  fs::create_directory(dir / "WELCOME.ANS");
  TerminalSession session(
      dir, {.input = Input::kNull});  // the output on the terminal
  const int status = session.Finish();
  ExpectFailure(
      {UnderWine() ? ScreenText(session.output()) : session.output(), status},
      "Path/File access error");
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
    ExpectFailure(RunTool(dir), "Permission denied");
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
