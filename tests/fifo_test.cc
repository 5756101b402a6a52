// FIFOs at the names of the screens, whose readers read slowly, or not at
// all, or keep their pipes full of bytes that are not the tool's: the run
// waits for the tool's own bytes at most about a second at a time, and a
// reader that makes space as it reads gets every byte. A FIFO that another
// user may open, and so hold, is refused unopened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "tests/binary_run.h"
#include "tests/blocked_reader.h"
#include "tests/expect_failure.h"
#include "tests/expected_text.h"

namespace qvd4ren::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kNoFifos = "Windows has no FIFOs";

// The date-wrong notice: a short screen, the same in both files, each
// written out once, when it is closed.
constexpr const char* kDate = "1992-12-25 12:00:00";
std::string Notice() { return DateWrong("12-25-1992"); }

// A FIFO whose pipe of one page, the least there is, is full before the
// tool comes: its first write must wait for the reader. The test holds
// the reader, and a writer until Release, so that the reader sees the end
// only once the tool has gone too.
class FullFifo {
 public:
  static constexpr std::size_t kPage = 4096;

  explicit FullFifo(const std::string& path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_EQ(fcntl(writer_, F_SETPIPE_SZ, static_cast<int>(kPage)),
              static_cast<int>(kPage));
    const std::string fill(kPage, 'x');
    EXPECT_EQ(write(writer_, fill.data(), fill.size()),
              static_cast<ssize_t>(kPage));
    EXPECT_EQ(write(writer_, "x", 1), -1);  // full
    // Reads wait for bytes from here on.
    EXPECT_EQ(fcntl(reader_, F_SETFL, 0), 0);
  }
  ~FullFifo() {
    Release();
    close(reader_);
  }
  FullFifo(const FullFifo&) = delete;
  FullFifo& operator=(const FullFifo&) = delete;

  void Release() {
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }
  // Reads `piece` bytes at a time with `pause` between, to the end; what
  // came after the page that filled the pipe.
  [[nodiscard]] std::string ReadSlowly(std::size_t piece,
                                       milliseconds pause) const {
    std::string bytes;
    char buffer[kPage];
    for (ssize_t n; (n = read(reader_, buffer, piece)) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(pause);
    }
    return bytes.size() < kPage ? "<short>" : bytes.substr(kPage);
  }
  // Takes one byte every `pause` until `stop`: space a byte at a time, which
  // a pipe's writer cannot use until a whole page is free.
  void TakeNowAndThen(milliseconds pause, const std::atomic<bool>& stop) const {
    const int flags = fcntl(reader_, F_GETFL);
    EXPECT_EQ(fcntl(reader_, F_SETFL, flags | O_NONBLOCK), 0);
    char byte = 0;
    while (!stop) {
      (void)read(reader_, &byte, 1);
      std::this_thread::sleep_for(pause);
    }
    EXPECT_EQ(fcntl(reader_, F_SETFL, flags), 0);
  }

 private:
  int reader_ = -1;
  int writer_ = -1;
};

TEST(Fifos, AReaderThatTakesNothingEndsTheRunWithinASecond) {
  if (UnderWine()) GTEST_SKIP() << kNoFifos;
  TempDir dir;
  const FullFifo fifo(dir / "WELCOME.ANS");
  const auto start = steady_clock::now();
  const RunResult run = RunTool(dir, {.date = kDate});
  const auto took = steady_clock::now() - start;
  ExpectFailure(run, "Device unavailable", kCloseNotice);
  // It did wait for the reader, for about a second, with a second's margin
  // for a loaded machine.
  EXPECT_GE(took, milliseconds(1000));
  EXPECT_LT(took, milliseconds(2000));
  EXPECT_EQ(dir.Read("WELCOME.MSG"), "");  // opened, closed unwritten
}

// As a reader of the FIFO's owner (the board's own process, say) can keep
// it: open for reading and writing, full of its own bytes, taking one now
// and then. Only the tool's own bytes taken count, so the run ends about as
// soon as with a reader that takes nothing at all.
TEST(Fifos, AReaderThatTakesOnlyItsOwnBytesEndsTheRunWithinASecond) {
  if (UnderWine()) GTEST_SKIP() << kNoFifos;
  TempDir dir;
  const FullFifo fifo(dir / "WELCOME.ANS");
  std::atomic<bool> stop = false;
  std::thread reader([&] { fifo.TakeNowAndThen(milliseconds(100), stop); });
  const auto start = steady_clock::now();
  const RunResult run = RunTool(dir, {.date = kDate});
  const auto took = steady_clock::now() - start;
  stop = true;
  reader.join();
  ExpectFailure(run, "Device unavailable", kCloseNotice);
  EXPECT_GE(took, milliseconds(1000));
  EXPECT_LT(took, milliseconds(2000));
}

// FIFOs of mode 0600 of the user the tests run as (root, in the test
// command), whose readers are that user's own.
TEST(Fifos, ASlowReaderGetsBothScreensWhole) {
  if (UnderWine()) GTEST_SKIP() << kNoFifos;
  TempDir dir;
  FullFifo ansi(dir / "WELCOME.ANS");
  FullFifo plain(dir / "WELCOME.MSG");
  // A quarter of a page every 50 ms: the page that fills the pipe is gone
  // after about 150 ms, when the tool's screen goes in; the plain one
  // takes half a page every 100 ms. Both leave most of the second the tool
  // waits to spare, for a reader held up on a loaded machine.
  std::string ansi_bytes;
  std::string plain_bytes;
  std::thread ansi_reader(
      [&] { ansi_bytes = ansi.ReadSlowly(1024, milliseconds(50)); });
  std::thread plain_reader(
      [&] { plain_bytes = plain.ReadSlowly(2048, milliseconds(100)); });
  const auto start = steady_clock::now();
  const RunResult run = RunTool(dir, {.date = kDate});
  const auto took = steady_clock::now() - start;
  ansi.Release();
  plain.Release();
  ansi_reader.join();
  plain_reader.join();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  EXPECT_EQ(ansi_bytes, Notice());
  EXPECT_EQ(plain_bytes, Notice());
  EXPECT_GE(took, milliseconds(100));  // it did wait for space
}

// The FIFO `name` held by a user other than root and the tool's, with
// tests/fifo_holder.cc, for `limit` at most: in place once constructed.
class HeldFifo {
 public:
  static constexpr uid_t kHolder = 65533;

  HeldFifo(const std::string& name, std::chrono::seconds limit) {
    int output[2];
    if (pipe(output) != 0) {
      throw std::system_error(errno, std::generic_category(), "pipe");
    }
    std::vector<std::string> command = AsUser(kHolder);
    command.insert(command.end(), {SharedCopy(QVD4REN_FIFO_HOLDER), name,
                                   std::to_string(limit.count())});
    // A moment longer than it holds, so that it ends by itself first.
    child_ = std::make_unique<Child>(
        [&] {
          dup2(output[1], STDOUT_FILENO);
          close_range(3, ~0U, 0);
          Exec(command);
        },
        limit + std::chrono::seconds(5));
    close(output[1]);
    output_ = output[0];
    const std::string said = ReadUntil(output_, "\n", child_->deadline());
    if (said != "holding\n") {
      throw std::runtime_error("the FIFO could not be held: " + said);
    }
  }
  ~HeldFifo() {
    if (output_ >= 0) close(output_);
  }
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;

  // Lets the FIFO go; what the holder then says of the bytes others put in.
  std::string Release() {
    child_->Kill(SIGUSR1);
    std::string said = ReadUntil(output_, "", child_->deadline());
    (void)child_->Finish();
    return said;
  }

 private:
  std::unique_ptr<Child> child_;
  int output_ = -1;
};

// Another user who may open a FIFO can hold its lock inside the kernel,
// where every open, write and close of it sleeps out of reach of any
// signal, SIGKILL included, for as long as that user likes: so a FIFO that
// anyone but its owner may open is refused unopened, whoever owns it. Were
// it opened, the run would sleep until the holder lets go at the end of its
// time, and this test would fail rather than hang.
TEST(Fifos, AFifoThatOthersMayOpenIsRefusedBeforeTheyCanHoldTheRun) {
  if (UnderWine()) GTEST_SKIP() << kNoFifos;
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root, and another user";
  const std::chrono::seconds hold = RunTimeLimit() / 2;
  for (const std::filesystem::perms mode :
       {std::filesystem::perms{0666}, std::filesystem::perms{0644}}) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)));
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "WELCOME.ANS").c_str(), 0600), 0);
    std::filesystem::permissions(dir / "WELCOME.ANS", mode);
    HeldFifo holder(dir / "WELCOME.ANS", hold);
    const auto start = steady_clock::now();
    const RunResult run = RunTool(dir, {.date = kDate});
    const auto took = steady_clock::now() - start;
    ExpectFailure(run, "Path/File access error", kOpenAnsi);
    EXPECT_LT(took, hold) << "the run waited for the holder";
    EXPECT_EQ(holder.Release(), "seen 0\n");
    EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
  }
}

// A FIFO of another user's is never opened: its reader would wake, and
// its reader could hold the run up. At either name, or at the end of the
// Sysop's own link.
TEST(Fifos, AnotherUsersFifoIsRefusedWithoutWakingItsReader) {
  if (UnderWine()) GTEST_SKIP() << kNoFifos;
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to give a FIFO away";
  for (const char* at : {"WELCOME.ANS", "WELCOME.MSG", "screens/ansi"}) {
    SCOPED_TRACE(at);
    TempDir dir;
    std::filesystem::create_directory(dir / "screens");
    if (std::string(at) == "screens/ansi") {
      std::filesystem::create_symlink("screens/ansi", dir / "WELCOME.ANS");
    }
    ASSERT_EQ(mkfifo((dir / at).c_str(), 0600), 0);
    ASSERT_EQ(chown((dir / at).c_str(), 65534, 65534), 0);
    const BlockedReader reader(dir / at);
    ExpectFailure(RunTool(dir, {.date = kDate}), "Path/File access error",
                  OpenOf(at));
    EXPECT_TRUE(reader.InOpen());
  }
}

}  // namespace
}  // namespace qvd4ren::testing
