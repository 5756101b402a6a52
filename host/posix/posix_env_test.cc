/*
 * Checks the full path PosixEnv gives a bare file name when the current directory is an awkward
 * one: nested deeper than PATH_MAX, or already removed.
 */
#include "host/posix/posix_env.h"

#include "host/posix/scratch_directory.h"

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

// Each test in a fresh current directory of its own.
class FullPathTest : public ::testing::Test {
 protected:
  ScratchDirectory dir_;
};

TEST_F(FullPathTest, NamesACurrentDirectoryLongerThanPathMax) {
  const std::string name(200, 'd');
  // Canonical, since a link on the way to the directory would not appear in the system's own name
  // for it.
  std::string expected = fs::canonical(dir_.path()).string();
  while (expected.size() <= PATH_MAX) {
    // One level at a time by a short relative name, as a single path this long would be refused.
    // From 20 characters, 21 levels of 201 give 4241, past a PATH_MAX of 4096.
    ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
    ASSERT_EQ(chdir(name.c_str()), 0);
    expected += "/" + name;
  }
  PosixEnv env;
  const PathResult full = env.FullPath("WELCOME.ANS");
  EXPECT_EQ(full.fault, FileFault::kNone);
  EXPECT_EQ(full.path, expected + "/WELCOME.ANS");
}

TEST_F(FullPathTest, ACurrentDirectoryThatIsGoneIsNoDevice) {
  const fs::path gone = dir_.path() / "gone";
  fs::create_directory(gone);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  fs::remove(gone);
  PosixEnv env;
  EXPECT_EQ(env.FullPath("WELCOME.ANS").fault, FileFault::kNoDevice);
}

}  // namespace
}  // namespace qvd4ren
