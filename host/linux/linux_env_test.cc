#include "host/linux/linux_env.h"

#include "host/env_contract.h"
#include "host/fake/recording_judge.h"
#include "tests/child_process.h"
#include "tests/scratch_directory.h"
#include "tests/test_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace qvd4ren {
namespace {

namespace fs = std::filesystem;

using testing::ContractHost;
using testing::EnvContract;
using testing::Feature;

// LinuxEnv in a scratch directory of its own, which it makes current.
class LinuxHost : public ContractHost {
 public:
  LinuxHost() { getrlimit(RLIMIT_FSIZE, &limit_); }
  ~LinuxHost() override { setrlimit(RLIMIT_FSIZE, &limit_); }
  LinuxHost(const LinuxHost&) = delete;
  LinuxHost& operator=(const LinuxHost&) = delete;

  Env& env() override { return env_; }
  [[nodiscard]] std::string Lacks(Feature feature) const override {
    if (feature == Feature::kFailingClose) {
      return "Linux closes a descriptor whatever its close reports, and no "
             "close can be made to fail here";
    }
    return {};
  }
  void Put(const std::string& name, const std::string& bytes) override {
    testing::WriteFile(name, bytes);
  }
  std::optional<std::string> Read(const std::string& name) override {
    return testing::ReadIfThere(name);
  }
  void PutDirectory(const std::string& name) override {
    fs::create_directory(name);
  }
  void MakeReadOnly(const std::string& name) override {
    fs::permissions(name, fs::perms::owner_read | fs::perms::group_read |
                              fs::perms::others_read);
  }
  void PutSecondName(const std::string& name,
                     const std::string& second) override {
    fs::create_hard_link(name, second);
  }
  void PutLink(const std::string& name, const std::string& target) override {
    fs::create_symlink(target, name);
  }
  // A file size limit, which the host takes for the medium's end: the
  // files of the case are new, so it is the space left in them. Until the
  // case ends.
  void LeaveSpace(std::size_t bytes) override {
    const rlimit end{static_cast<rlim_t>(bytes), limit_.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &end), 0);
  }
  void FailCloseOf(const std::string& /*name*/) override {}
  // Standard output and error put on files for the writes, a file size
  // limit standing for the end of standard output's disk.
  Shown Console(std::string_view output, std::string_view errors,
                std::optional<std::size_t> takes) override {
    (void)std::fflush(nullptr);
    const int out_before = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int err_before = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    for (const auto& [fd, name] : {std::pair{STDOUT_FILENO, "output"},
                                   std::pair{STDERR_FILENO, "errors"}}) {
      const int file =
          open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      dup2(file, fd);
      close(file);
    }
    if (takes) LeaveSpace(*takes);
    const bool taken = env_.ConsoleWrite(output);
    env_.ErrorWrite(errors);
    setrlimit(RLIMIT_FSIZE, &limit_);
    dup2(out_before, STDOUT_FILENO);
    dup2(err_before, STDERR_FILENO);
    close(out_before);
    close(err_before);
    return {taken, Read("output").value_or("<missing>"),
            Read("errors").value_or("<missing>")};
  }
  std::optional<std::size_t> OpenFiles() override {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), {}));
  }
  std::vector<std::string> Misuse() override { return {}; }

 private:
  ScratchDirectory dir_;
  LinuxEnv env_;
  rlimit limit_{};
};

INSTANTIATE_TEST_SUITE_P(Host, EnvContract,
                         ::testing::Values(testing::HostUnderContract{
                             "LinuxEnv",
                             []() -> std::unique_ptr<ContractHost> {
                               return std::make_unique<LinuxHost>();
                             }}),
                         testing::CaseName());

// Each test in a fresh current directory of its own.
class FullPathTest : public ::testing::Test {
 protected:
  ScratchDirectory dir_;
};

TEST_F(FullPathTest, NamesACurrentDirectoryLongerThanPathMax) {
  const std::string name(200, 'd');
  // Resolved first, because getcwd reports a path without symbolic links.
  std::string expected = fs::canonical(dir_.path()).string();
  // Goes down one level at a time, since a path this long could not be passed to mkdir or chdir
  // whole. Each level adds 201 characters, until the path no longer fits FullPath's first buffer
  // and getcwd fails with ERANGE.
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
  // Linux removes a directory even while it is current; getcwd then fails with ENOENT, which
  // FullPath reports as kNoDevice.
  fs::remove(gone);
  LinuxEnv env;
  EXPECT_EQ(env.FullPath("WELCOME.ANS").fault, FileFault::kNoDevice);
}

// A new screen may be written by whoever the umask lets, as any new file:
// another node's user of the board's group too, under umask 002.
class CreateNewTest : public ::testing::Test {
 protected:
  CreateNewTest() { ResetJudging(); }

  ScratchDirectory dir_;
};

TEST_F(CreateNewTest, ANewFileHasTheModeTheUmaskLeaves) {
  LinuxEnv env;
  for (const mode_t mask : {mode_t{0002}, mode_t{0022}, mode_t{0077}}) {
    SCOPED_TRACE(mask);
    const mode_t previous = umask(mask);
    const OpenResult created = env.CreateNew("WELCOME.ANS", Judging);
    umask(previous);
    ASSERT_EQ(created.fault, FileFault::kNone);
    struct stat info {};
    EXPECT_EQ(fstat(static_cast<int>(created.handle), &info), 0);
    EXPECT_EQ(info.st_mode & 07777U, 0666U & ~mask);
    EXPECT_EQ(env.Close(created.handle), FileFault::kNone);
    fs::remove("WELCOME.ANS");
  }
}

// Bytes in the pipe that `end` is an end of.
int BytesIn(int end) {
  int bytes = 0;
  return ioctl(end, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// A reader that takes a page in four steps, 75 ms apart, while the test
// fills the pipe's one page with bytes of its own again each time the
// tool's piece has gone: every piece waits about 300 ms, far less than the
// second a stall may last, and all of them together more than that, less
// than the five seconds a run may wait in all. Only the time since the
// tool's bytes were last taken counts as a stall.
TEST(LinuxEnvWrite, AReaderThatStallsOftenButBrieflyGetsEveryByte) {
  constexpr char kFiller = '\x01';
  constexpr std::size_t kPage = 4096;
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
  const int reader = ends[0];
  const int writer = ends[1];
  ASSERT_EQ(fcntl(writer, F_SETPIPE_SZ, static_cast<int>(kPage)),
            static_cast<int>(kPage));
  ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);  // reads wait for bytes
  const std::string filler(kPage, kFiller);
  std::string taken;
  std::thread reading([&] {
    char buffer[kPage / 4];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) {
      for (const char c :
           std::string_view(buffer, static_cast<std::size_t>(n))) {
        if (c != kFiller) taken += c;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(75));
    }
  });
  LinuxEnv env;
  std::string given;
  for (char piece = 'a'; piece < 'g'; ++piece) {
    // The pipe full of the test's bytes once the last piece has gone.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (BytesIn(writer) != 0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(write(writer, filler.data(), filler.size()),
              static_cast<ssize_t>(kPage));
    const std::string bytes(512, piece);
    const WriteResult written = env.Write(writer, bytes);
    EXPECT_EQ(written.fault, FileFault::kNone) << piece;
    EXPECT_EQ(written.written, bytes.size()) << piece;
    given.append(bytes, 0, written.written);
  }
  close(writer);
  reading.join();
  close(reader);
  EXPECT_EQ(taken, given);
  EXPECT_EQ(given.size(), 6U * 512U);
}

// Where descriptor `fd` leads, and whether it reads, writes or both.
std::string Describe(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return "closed";
  // Zeroed and one byte longer than readlink may fill, because readlink adds no terminating null.
  char target[256] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  (void)readlink(link.c_str(), target, sizeof target - 1);
  // Indexed by the access mode: O_RDONLY is 0, O_WRONLY 1 and O_RDWR 2, so /dev/null opened with
  // O_RDWR reads "/dev/null rw".
  static constexpr const char* kAccess[] = {" r", " w", " rw", " ?"};
  return target + std::string(kAccess[flags & O_ACCMODE]);
}

// In a child whose descriptors 0 to 2 all read /dev/zero, with those in
// `closed` then closed: the three once the host is set up, and where a new
// file lands.
std::string StandardDescriptorsAfterStart(std::initializer_list<int> closed) {
  const ScratchDirectory dir;
  const fs::path report = dir.path() / "report";
  testing::Child child(
      [&] {
        // Above the standard descriptors, whichever the test started with.
        const int out = open(report.c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int moved = fcntl(out, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int zero = open("/dev/zero", O_RDONLY);
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) dup2(zero, fd);
        if (zero > STDERR_FILENO) close(zero);
        std::string seen;
        for (const int fd : closed) close(fd);
        LinuxEnv env;
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
          seen += std::to_string(fd) + ": " + Describe(fd) + ", ";
        }
        const OpenResult file = env.CreateNew("WELCOME.ANS", Judging);
        seen += file.fault == FileFault::kNone && file.handle > STDERR_FILENO
                    ? "a new file above them"
                    : "a new file on " + std::to_string(file.handle);
        (void)write(moved, seen.data(), seen.size());
        _exit(0);
      },
      std::chrono::seconds(10));
  const testing::Ended ended = child.Finish();
  EXPECT_FALSE(ended.killed);
  return testing::ReadFile(report);
}

TEST(LinuxEnvStart, ReopensClosedStandardDescriptorsOnDevNull) {
  EXPECT_EQ(StandardDescriptorsAfterStart({0, 1, 2}),
            "0: /dev/null rw, 1: /dev/null rw, 2: /dev/null rw, "
            "a new file above them");
  // A descriptor that was open keeps leading to /dev/zero; only the closed one is replaced.
  EXPECT_EQ(StandardDescriptorsAfterStart({1}),
            "0: /dev/zero r, 1: /dev/null rw, 2: /dev/zero r, "
            "a new file above them");
  EXPECT_EQ(StandardDescriptorsAfterStart({0, 2}),
            "0: /dev/null rw, 1: /dev/zero r, 2: /dev/null rw, "
            "a new file above them");
}

}  // namespace
}  // namespace qvd4ren
