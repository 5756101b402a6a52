/*
 * Exercises both ways of opening an output file against real files and symbolic links in a scratch
 * directory. The tests set up what stands at the name, call OpenExistingFile or CreateNewFile,
 * then check the fault and, through plain reads by name, what happened to the file or link target.
 * A successful open hands over a descriptor that the test itself has to close.
 */
#include "host/posix/safe_open.h"

#include "host/posix/scratch_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace qvd4ren {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh current directory of its own.
class SafeOpenTest : public ::testing::Test {
 protected:
  // The marker for a file that cannot be opened keeps it apart from an empty one, which reads as
  // "".
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return "<missing>";
    return {std::istreambuf_iterator<char>(in),
            std::istreambuf_iterator<char>()};
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Writes through the result and closes it; the fault if it failed.
  static FileFault WriteAndClose(const OpenResult& opened) {
    if (opened.fault == FileFault::kNone) {
      // Opening does not truncate, so these three bytes replace only the first three of the file;
      // the tests use it on a three-byte file or a new one.
      EXPECT_EQ(write(static_cast<int>(opened.handle), "new", 3), 3);
      close(static_cast<int>(opened.handle));
    }
    return opened.fault;
  }

  ScratchDirectory dir_;
};

TEST_F(SafeOpenTest, AMissingFileIsCreatedAndAnExistingOneOpenedUnchanged) {
  EXPECT_EQ(OpenExistingFile("WELCOME.ANS").fault, FileFault::kNotFound);
  const OpenResult created = CreateNewFile("WELCOME.ANS");
  ASSERT_EQ(created.fault, FileFault::kNone);
  close(static_cast<int>(created.handle));
  EXPECT_EQ(Read("WELCOME.ANS"), "");

  Write("WELCOME.MSG", "old screen");
  const OpenResult opened = OpenExistingFile("WELCOME.MSG");
  ASSERT_EQ(opened.fault, FileFault::kNone);
  struct stat info {};
  ASSERT_EQ(stat("WELCOME.MSG", &info), 0);
  // The identity taken from the open descriptor must match the one the system gives for the name,
  // device and inode both.
  EXPECT_EQ(opened.id, (FileId{info.st_dev, info.st_ino}));
  close(static_cast<int>(opened.handle));
  EXPECT_EQ(Read("WELCOME.MSG"), "old screen");
}

TEST_F(SafeOpenTest, AFileThatCameToExistIsNotCreatedOver) {
  Write("WELCOME.ANS", "someone else's");
  // The exclusive create fails with EEXIST, which leads to the link path; there the name proves to
  // be a regular file and is refused with EACCES.
  EXPECT_EQ(CreateNewFile("WELCOME.ANS").fault, FileFault::kAccessDenied);
  EXPECT_EQ(Read("WELCOME.ANS"), "someone else's");
}

TEST_F(SafeOpenTest, AnOwnLinkIsFollowedAndADanglingOneCreatedThrough) {
  Write("screen", "old");
  fs::create_symlink("screen", "WELCOME.ANS");
  EXPECT_EQ(WriteAndClose(OpenExistingFile("WELCOME.ANS")), FileFault::kNone);
  EXPECT_EQ(Read("screen"), "new");

  fs::create_directory("text");
  fs::create_symlink("text/plain", "WELCOME.MSG");
  // The link is the user's own and is followed, but without O_CREAT its absent target is simply
  // not found.
  EXPECT_EQ(OpenExistingFile("WELCOME.MSG").fault, FileFault::kNotFound);
  // O_EXCL fails on the link itself, so the target is then opened by the link's text with O_CREAT,
  // and the link stays in place.
  EXPECT_EQ(WriteAndClose(CreateNewFile("WELCOME.MSG")), FileFault::kNone);
  EXPECT_EQ(Read("text/plain"), "new");
  EXPECT_TRUE(fs::is_symlink("WELCOME.MSG"));
}

TEST_F(SafeOpenTest, LinksThatLeadNowhereUsable) {
  fs::create_symlink("missing/plain", "WELCOME.MSG");
  // O_CREAT makes the last component only: with no directory "missing" the create fails, reported
  // as a path fault rather than a missing file.
  EXPECT_EQ(CreateNewFile("WELCOME.MSG").fault, FileFault::kPathNotFound);
  // The link passes the owner check, being the user's own; opening its target then runs into the
  // loop, and ELOOP becomes access denied.
  fs::create_symlink("WELCOME.ANS", "WELCOME.ANS");  // a loop
  EXPECT_EQ(OpenExistingFile("WELCOME.ANS").fault, FileFault::kAccessDenied);
}

TEST_F(SafeOpenTest, ALinkOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link away";
  Write("target", "kept");
  for (const char* name : {"WELCOME.ANS", "WELCOME.MSG"}) {
    fs::create_symlink(name == std::string("WELCOME.ANS") ? "target" : "new",
                       name);
    // lchown changes the link and not its target, which for the second name does not even exist.
    // The new owner is neither root, who runs the test, nor the directory's owner.
    ASSERT_EQ(lchown(name, 65534, 65534), 0);
  }
  EXPECT_EQ(OpenExistingFile("WELCOME.ANS").fault, FileFault::kAccessDenied);
  EXPECT_EQ(CreateNewFile("WELCOME.MSG").fault, FileFault::kAccessDenied);
  EXPECT_EQ(Read("target"), "kept");
  // A refused link must not have had its target created on the way.
  EXPECT_FALSE(fs::exists("new"));
}

}  // namespace
}  // namespace qvd4ren
