// Where /proc is missing, as in a chroot or a container without it, the
// file the tool has looked at can only be opened again by its name, and
// anyone who may write the directory could put something else there in
// between: so a file is opened by its name again only where no one but root
// and the tool's user may write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/binary_run.h"
#include "tests/expect_failure.h"
#include "tests/expected_text.h"

namespace qvd4ren::testing {
namespace {

namespace fs = std::filesystem;

// The date-wrong notice: a short screen, the same in both files.
constexpr const char* kDate = "1992-12-25 12:00:00";
std::string Notice() { return DateWrong("12-25-1992"); }

// Whether anything opens or changes a file while this lives.
class Watch {
 public:
  explicit Watch(const std::string& path)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(inotify_add_watch(fd_, path.c_str(),
                                IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE),
              0);
  }
  ~Watch() { close(fd_); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  [[nodiscard]] bool Quiet() const {
    char events[4096];
    return read(fd_, events, sizeof events) == -1 && errno == EAGAIN;
  }

 private:
  int fd_;
};

// Why these runs cannot be made here, if they cannot.
std::string WhyNot() {
  if (UnderWine()) return "a Windows program has no /proc to miss";
  if (!RunningAsRoot()) return "needs root for a mount namespace";
  // It reads its options from /proc too, so none can turn it off.
  if (QVD4REN_SANITIZED) return "the sanitized tool's leak check needs /proc";
  return "";
}

TEST(WithoutProc, ANameOthersMayWriteIsRefusedBeforeAnythingIsOpened) {
  if (const std::string why = WhyNot(); !why.empty()) GTEST_SKIP() << why;
  // The board's directory, which everyone may write, and a screen of the
  // board's account there, which another user could swap for anything.
  const TempDir board;
  board.Write("WELCOME.ANS", "yesterday's screen");
  ASSERT_EQ(chown((board / "WELCOME.ANS").c_str(), 65534, 65534), 0);
  const Watch watch(board / "WELCOME.ANS");
  const RunResult run = RunTool(board, {.date = kDate, .without_proc = true});
  ExpectFailure(run, "Path/File access error", kOpenAnsi);
  EXPECT_TRUE(watch.Quiet()) << "the screen was opened";
  EXPECT_EQ(board.Read("WELCOME.ANS"), "yesterday's screen");
  EXPECT_FALSE(board.Exists("WELCOME.MSG"));
}

TEST(WithoutProc, WhereOnlyRootMayWriteTheScreensAreWritten) {
  if (const std::string why = WhyNot(); !why.empty()) GTEST_SKIP() << why;
  const TempDir board;
  fs::permissions(board.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec |
                                    fs::perms::others_read |
                                    fs::perms::others_exec);
  board.Write("WELCOME.ANS", "yesterday's screen, longer than the notice...");
  board.Write("WELCOME.MSG", "yesterday's screen");
  const RunResult run = RunTool(board, {.date = kDate, .without_proc = true});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  EXPECT_EQ(board.Read("WELCOME.ANS"), Notice());
  EXPECT_EQ(board.Read("WELCOME.MSG"), Notice());
}

// Opened again by its name, the file must be the one judged: one put in
// its place meanwhile, here a screen frozen read-only, is looked at and
// judged in its turn, and left alone.
TEST(WithoutProc, AFileSwappedInAfterTheLookIsJudgedInItsTurn) {
  if (const std::string why = WhyNot(); !why.empty()) GTEST_SKIP() << why;
  if (UnderQemu()) GTEST_SKIP() << "the library that swaps it goes into qemu";
  const TempDir board;
  fs::permissions(board.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec |
                                    fs::perms::others_read |
                                    fs::perms::others_exec);
  board.Write("WELCOME.ANS", "yesterday's screen");
  board.WriteReadOnly("frozen", "a screen frozen by the Sysop");
  const RunResult run =
      RunTool(board, {.date = kDate,
                      .without_proc = true,
                      .environment = {"QVD4REN_SWAP_AFTER_LOOK=frozen"},
                      .preload = FaultPreload()});
  ExpectFailure(run, "Path/File access error", kOpenAnsi);
  EXPECT_EQ(board.Read("WELCOME.ANS"), "a screen frozen by the Sysop");
  EXPECT_FALSE(board.Exists("frozen"));
}

}  // namespace
}  // namespace qvd4ren::testing
