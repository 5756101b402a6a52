#include "host/linux/reader_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace qvd4ren {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A pipe of one page written without blocking, full or empty.
class Pipe {
 public:
  explicit Pipe(bool full) {
    EXPECT_EQ(pipe2(ends_, O_NONBLOCK | O_CLOEXEC), 0);
    EXPECT_GT(fcntl(ends_[1], F_SETPIPE_SZ, 4096), 0);
    const std::string page(4096, 'x');
    if (full) {
      EXPECT_EQ(write(ends_[1], page.data(), page.size()), 4096);
    }
  }
  ~Pipe() {
    close(ends_[0]);
    close(ends_[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  [[nodiscard]] int writer() const { return ends_[1]; }

 private:
  int ends_[2] = {-1, -1};
};

TEST(ReaderWait, GivesUpWhenNothingOfTheToolsIsTakenForTenSlices) {
  const Pipe pipe(true);
  ReaderWait wait(0);
  for (int slice = 0; slice < 10; ++slice) {
    EXPECT_TRUE(wait.Wait(pipe.writer())) << slice;
  }
  EXPECT_FALSE(wait.Wait(pipe.writer()));
  wait.Taken();  // then some of the tool's bytes go in after all
  EXPECT_TRUE(wait.Wait(pipe.writer()));
}

// A wait that space cuts short counts like any other: space that the tool
// does not get, a writer of someone else's taking it first, cannot keep
// the run going.
TEST(ReaderWait, ASliceCutShortCountsToo) {
  const Pipe pipe(false);
  ReaderWait wait(60000);
  const auto start = steady_clock::now();
  for (int slice = 0; slice < 10; ++slice) {
    EXPECT_TRUE(wait.Wait(pipe.writer()));
  }
  EXPECT_FALSE(wait.Wait(pipe.writer()));
  EXPECT_LT(steady_clock::now() - start, milliseconds(30000));
}

TEST(ReaderWait, ARunWaitsFiftySlicesInAllHoweverMuchIsTaken) {
  const Pipe pipe(true);
  ReaderWait wait(0);
  int waits = 0;
  while (waits <= 1000 && wait.Wait(pipe.writer())) {
    ++waits;
    wait.Taken();
  }
  EXPECT_EQ(waits, 50);
}

// What the documents promise: about a second at a time, five in all.
TEST(ReaderWait, TheSlicesMakeASecondAtATimeAndFiveInAll) {
  EXPECT_EQ(kSliceMs * kStallSlices, 1000);
  EXPECT_EQ(kSliceMs * kRunSlices, 5000);
}

TEST(ReaderWait, ASliceWithoutSpaceLastsItsTime) {
  const Pipe pipe(true);
  ReaderWait wait(kSliceMs);
  const auto start = steady_clock::now();
  EXPECT_TRUE(wait.Wait(pipe.writer()));
  EXPECT_GE(steady_clock::now() - start, milliseconds(kSliceMs));
}

}  // namespace
}  // namespace qvd4ren
