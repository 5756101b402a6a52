/*
 * Checks PosixEnv::FullPath from a very deep current directory and from one that has been removed.
 * The current directory belongs to the whole process, so the fixture saves it before a test moves
 * away and returns to it before deleting the scratch tree.
 */
#include "host/posix_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qvd4ren {
namespace {

namespace fs = std::filesystem;

// A fresh directory that the test may enter; the test's own current
// directory is restored afterwards.
class FullPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the string must be writable and afterwards holds
    // the real name.
    std::string pattern = (fs::temp_directory_path() / "full-path-XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // A descriptor leads back without depending on any path.
    previous_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  void TearDown() override {
    EXPECT_EQ(fchdir(previous_), 0);
    close(previous_);
    fs::remove_all(dir_);
  }

  fs::path dir_;
  int previous_ = -1;
};

TEST_F(FullPathTest, NamesACurrentDirectoryLongerThanPathMax) {
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  const std::string name(200, 'd');
  std::string expected = fs::canonical(dir_).string();
  while (expected.size() <= PATH_MAX) {
    ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
    // Entering each level keeps the next mkdir and chdir relative and short, however long the
    // whole path grows.
    ASSERT_EQ(chdir(name.c_str()), 0);
    expected += "/" + name;
  }
  PosixEnv env;
  const PathResult full = env.FullPath("WELCOME.ANS");
  EXPECT_EQ(full.fault, FileFault::kNone);
  EXPECT_EQ(full.path, expected + "/WELCOME.ANS");
}

TEST_F(FullPathTest, ACurrentDirectoryThatIsGoneIsNoDevice) {
  const fs::path gone = dir_ / "gone";
  fs::create_directory(gone);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  // The process stays in the removed directory, which no longer has a path to report.
  fs::remove(gone);
  PosixEnv env;
  EXPECT_EQ(env.FullPath("WELCOME.ANS").fault, FileFault::kNoDevice);
}

}  // namespace
}  // namespace qvd4ren
