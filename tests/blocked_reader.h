#ifndef QVD4REN_TESTS_BLOCKED_READER_H_
#define QVD4REN_TESTS_BLOCKED_READER_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/child_process.h"

namespace qvd4ren::testing {

// A reader of the FIFO `path` waiting in open, as a daemon's reader waits
// for its first writer: a child process that ends once the open returns,
// so that any writer's open, even one that writes nothing, wakes it.
class BlockedReader {
 public:
  explicit BlockedReader(const std::string& path)
      : path_(path),
        child_(
            [&path] {
              (void)open(path.c_str(), O_RDONLY | O_CLOEXEC);
              _exit(0);
            },
            std::chrono::seconds(60)) {
    // Until it sleeps in its open.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!InOpen() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(InOpen()) << "the reader never came to wait in its open";
  }
  ~BlockedReader() {
    // A writer of our own lets it go, if nothing did.
    const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) child_.Kill(SIGKILL);
    (void)child_.Finish();
    if (writer >= 0) close(writer);
  }
  BlockedReader(const BlockedReader&) = delete;
  BlockedReader& operator=(const BlockedReader&) = delete;

  // Still asleep in its open: no writer has opened the FIFO. Once woken it
  // is running or has ended, never asleep again.
  [[nodiscard]] bool InOpen() const {
    const std::optional<ProcessStat> stat = ProcessStatOf(child_.pid());
    if (!stat || stat->state != 'S') return false;
    std::ifstream call("/proc/" + std::to_string(child_.pid()) + "/syscall");
    long number = -1;
    call >> number;
#ifdef SYS_open
    if (number == SYS_open) return true;
#endif
    return number == SYS_openat;
  }

 private:
  std::string path_;
  Child child_;
};

}  // namespace qvd4ren::testing

#endif  // QVD4REN_TESTS_BLOCKED_READER_H_
