// FIFOs at the names of the screens, whose readers read slowly or not at
// all: the run never waits for ever, and a reader that keeps reading gets
// every byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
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
    EXPECT_EQ(mkfifo(path.c_str(), 0666), 0);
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
  EXPECT_GE(took, milliseconds(1000));  // it did wait for the reader
  EXPECT_LT(took, milliseconds(5000));
  EXPECT_EQ(dir.Read("WELCOME.MSG"), "");  // opened, closed unwritten
}

TEST(Fifos, ASlowReaderGetsBothScreensWhole) {
  if (UnderWine()) GTEST_SKIP() << kNoFifos;
  TempDir dir;
  FullFifo ansi(dir / "WELCOME.ANS");
  FullFifo plain(dir / "WELCOME.MSG");
  // 64 bytes every 25 ms: the page takes 1.6 s to drain, longer than the
  // tool waits for a reader that takes nothing; the plain one half as fast.
  std::string ansi_bytes;
  std::string plain_bytes;
  std::thread ansi_reader(
      [&] { ansi_bytes = ansi.ReadSlowly(64, milliseconds(25)); });
  std::thread plain_reader(
      [&] { plain_bytes = plain.ReadSlowly(64, milliseconds(50)); });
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
  EXPECT_GT(took, milliseconds(1600));  // it did wait, past the bound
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
    ASSERT_EQ(mkfifo((dir / at).c_str(), 0666), 0);
    ASSERT_EQ(chown((dir / at).c_str(), 65534, 65534), 0);
    const BlockedReader reader(dir / at);
    ExpectFailure(RunTool(dir, {.date = kDate}), "Path/File access error",
                  OpenOf(at));
    EXPECT_TRUE(reader.InOpen());
  }
}

}  // namespace
}  // namespace qvd4ren::testing
