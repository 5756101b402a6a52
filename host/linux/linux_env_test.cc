#include "host/linux/linux_env.h"

#include "host/fake/recording_judge.h"
#include "tests/scratch_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace qvd4ren {
namespace {

namespace fs = std::filesystem;

// Each test in a fresh current directory of its own.
class FullPathTest : public ::testing::Test {
 protected:
  ScratchDirectory dir_;
};

TEST_F(FullPathTest, NamesACurrentDirectoryLongerThanPathMax) {
  const std::string name(200, 'd');
  std::string expected = fs::canonical(dir_.path()).string();
  while (expected.size() <= PATH_MAX) {
    ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
    ASSERT_EQ(chdir(name.c_str()), 0);
    expected += "/" + name;
  }
  LinuxEnv env;
  const PathResult full = env.FullPath("WELCOME.ANS");
  EXPECT_EQ(full.fault, FileFault::kNone);
  EXPECT_EQ(full.path, expected + "/WELCOME.ANS");
}

TEST_F(FullPathTest, ACurrentDirectoryThatIsGoneIsNoDevice) {
  const fs::path gone = dir_.path() / "gone";
  fs::create_directory(gone);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  fs::remove(gone);
  LinuxEnv env;
  EXPECT_EQ(env.FullPath("WELCOME.ANS").fault, FileFault::kNoDevice);
}

// Where descriptor `fd` leads, and whether it reads, writes or both.
std::string Describe(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return "closed";
  char target[256] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  (void)readlink(link.c_str(), target, sizeof target - 1);
  static constexpr const char* kAccess[] = {" r", " w", " rw", " ?"};
  return target + std::string(kAccess[flags & O_ACCMODE]);
}

// In a forked child whose descriptors 0 to 2 all read /dev/zero, with
// those in `closed` then closed: the three once the host is set up, and
// where a new file lands.
std::string StandardDescriptorsAfterStart(std::initializer_list<int> closed) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    // Above the standard descriptors, whichever the test started with.
    const int out = fcntl(report[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int zero = open("/dev/zero", O_RDONLY);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) dup2(zero, fd);
    if (zero > STDERR_FILENO) close(zero);
    std::string seen;
    {
      const ScratchDirectory dir;
      for (const int fd : closed) close(fd);
      LinuxEnv env;
      for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        seen += std::to_string(fd) + ": " + Describe(fd) + ", ";
      }
      const OpenResult file = env.CreateNew("WELCOME.ANS", Judging);
      seen += file.fault == FileFault::kNone && file.handle > STDERR_FILENO
                  ? "a new file above them"
                  : "a new file on " + std::to_string(file.handle);
    }
    (void)write(out, seen.data(), seen.size());
    _exit(0);
  }
  close(report[1]);
  std::string seen;
  char buffer[256];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) {
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  close(report[0]);
  waitpid(child, nullptr, 0);
  return seen;
}

TEST(LinuxEnvStart, ReopensClosedStandardDescriptorsOnDevNull) {
  EXPECT_EQ(StandardDescriptorsAfterStart({0, 1, 2}),
            "0: /dev/null rw, 1: /dev/null rw, 2: /dev/null rw, "
            "a new file above them");
  EXPECT_EQ(StandardDescriptorsAfterStart({1}),
            "0: /dev/zero r, 1: /dev/null rw, 2: /dev/zero r, "
            "a new file above them");
  EXPECT_EQ(StandardDescriptorsAfterStart({0, 2}),
            "0: /dev/null rw, 1: /dev/zero r, 2: /dev/null rw, "
            "a new file above them");
}

}  // namespace
}  // namespace qvd4ren
