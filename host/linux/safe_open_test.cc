#include "host/linux/safe_open.h"

#include "tests/scratch_directory.h"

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
  EXPECT_EQ(opened.id, (FileId{info.st_dev, info.st_ino}));
  close(static_cast<int>(opened.handle));
  EXPECT_EQ(Read("WELCOME.MSG"), "old screen");
}

TEST_F(SafeOpenTest, AFileThatCameToExistIsOpenedAsItStands) {
  // As another run's, made between the look and the create.
  Write("WELCOME.ANS", "another run's");
  const OpenResult opened = CreateNewFile("WELCOME.ANS");
  ASSERT_EQ(opened.fault, FileFault::kNone);
  struct stat info {};
  ASSERT_EQ(stat("WELCOME.ANS", &info), 0);
  EXPECT_EQ(opened.id, (FileId{info.st_dev, info.st_ino}));
  close(static_cast<int>(opened.handle));
  EXPECT_EQ(Read("WELCOME.ANS"), "another run's");
}

TEST_F(SafeOpenTest, AnOwnLinkIsFollowedAndADanglingOneCreatedThrough) {
  Write("screen", "old");
  fs::create_symlink("screen", "WELCOME.ANS");
  EXPECT_EQ(WriteAndClose(OpenExistingFile("WELCOME.ANS")), FileFault::kNone);
  EXPECT_EQ(Read("screen"), "new");

  fs::create_directory("text");
  fs::create_symlink("text/plain", "WELCOME.MSG");
  EXPECT_EQ(OpenExistingFile("WELCOME.MSG").fault, FileFault::kNotFound);
  EXPECT_EQ(WriteAndClose(CreateNewFile("WELCOME.MSG")), FileFault::kNone);
  EXPECT_EQ(Read("text/plain"), "new");
  EXPECT_TRUE(fs::is_symlink("WELCOME.MSG"));
}

TEST_F(SafeOpenTest, ChainsOfOwnLinksAreFollowedAsTheSystemWould) {
  fs::create_directories("a/b");
  Write("a/b/screen", "old");
  const std::string here = fs::current_path().string();
  // Each row's WELCOME.ANS leads to a/b/screen.
  const struct {
    const char* how;
    std::function<void()> make;
  } rows[] = {
      {"absolute",
       [&] { fs::create_symlink(here + "/a/b/screen", "WELCOME.ANS"); }},
      {"through a link in a directory's place",
       [] {
         fs::create_symlink("a/b", "dir");
         fs::create_symlink("dir/screen", "WELCOME.ANS");
       }},
      {"relative to the link's own directory",
       [] {
         fs::create_symlink("screen", "a/b/relay");
         fs::create_symlink("a/b/relay", "WELCOME.ANS");
       }},
      {"up and down again, doubled slashes",
       [] { fs::create_symlink("a//b/../b/./screen", "WELCOME.ANS"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    row.make();
    Write("a/b/screen", "old");
    EXPECT_EQ(WriteAndClose(OpenExistingFile("WELCOME.ANS")), FileFault::kNone);
    EXPECT_EQ(Read("a/b/screen"), "new");
    for (const char* name : {"WELCOME.ANS", "dir", "a/b/relay"}) {
      fs::remove(name);
    }
  }
}

TEST_F(SafeOpenTest, LinksThatLeadNowhereUsable) {
  fs::create_symlink("missing/plain", "WELCOME.MSG");
  EXPECT_EQ(CreateNewFile("WELCOME.MSG").fault, FileFault::kPathNotFound);
  fs::remove("WELCOME.MSG");
  Write("file", "kept");
  fs::create_symlink("file/plain", "WELCOME.MSG");  // a file as a directory
  EXPECT_EQ(CreateNewFile("WELCOME.MSG").fault, FileFault::kPathNotFound);
  fs::create_symlink("WELCOME.ANS", "WELCOME.ANS");  // a loop
  EXPECT_EQ(OpenExistingFile("WELCOME.ANS").fault, FileFault::kAccessDenied);
  fs::remove("WELCOME.ANS");
  fs::create_directory("dir");
  fs::create_symlink("dir/", "WELCOME.ANS");
  EXPECT_EQ(OpenExistingFile("WELCOME.ANS").fault, FileFault::kAccessDenied);
  EXPECT_EQ(Read("file"), "kept");
}

TEST_F(SafeOpenTest, AtMostSoManyLinksAreFollowed) {
  // WELCOME.ANS -> link1 -> ... -> linkN -> screen: N + 1 links.
  auto chain = [](int links) {
    for (const char* name : {"WELCOME.ANS", "screen"}) fs::remove(name);
    for (int i = 1; i < kMostLinks + 2; ++i) {
      fs::remove("link" + std::to_string(i));
    }
    std::string next = "WELCOME.ANS";
    for (int i = 1; i < links; ++i) {
      fs::create_symlink("link" + std::to_string(i), next);
      next = "link" + std::to_string(i);
    }
    fs::create_symlink("screen", next);
    Write("screen", "old");
  };
  chain(kMostLinks);
  EXPECT_EQ(WriteAndClose(OpenExistingFile("WELCOME.ANS")), FileFault::kNone);
  EXPECT_EQ(Read("screen"), "new");
  chain(kMostLinks + 1);
  EXPECT_EQ(OpenExistingFile("WELCOME.ANS").fault, FileFault::kAccessDenied);
  EXPECT_EQ(Read("screen"), "old");
}

TEST_F(SafeOpenTest, AFileOrLinkWithASecondNameIsRefused) {
  Write("screen", "kept");
  fs::create_hard_link("screen", "WELCOME.ANS");
  EXPECT_EQ(OpenExistingFile("WELCOME.ANS").fault, FileFault::kAccessDenied);
  EXPECT_EQ(CreateNewFile("WELCOME.ANS").fault, FileFault::kAccessDenied);
  fs::create_symlink("screen", "link");
  ASSERT_EQ(linkat(AT_FDCWD, "link", AT_FDCWD, "WELCOME.MSG", 0), 0);
  EXPECT_EQ(OpenExistingFile("WELCOME.MSG").fault, FileFault::kAccessDenied);
  EXPECT_EQ(Read("screen"), "kept");
}

TEST_F(SafeOpenTest, ALinkOfAnotherUserIsRefusedWhereverItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link away";
  fs::create_directory("dir");
  Write("dir/target", "kept");
  auto give_away = [](const char* link) {
    ASSERT_EQ(lchown(link, 65534, 65534), 0);
  };
  // At the name, dangling or not.
  fs::create_symlink("dir/target", "WELCOME.ANS");
  give_away("WELCOME.ANS");
  EXPECT_EQ(OpenExistingFile("WELCOME.ANS").fault, FileFault::kAccessDenied);
  fs::create_symlink("dir/new", "WELCOME.MSG");
  give_away("WELCOME.MSG");
  EXPECT_EQ(CreateNewFile("WELCOME.MSG").fault, FileFault::kAccessDenied);
  // Behind an own link, and in the place of a directory.
  for (const char* name : {"WELCOME.ANS", "WELCOME.MSG"}) fs::remove(name);
  fs::create_symlink("relay", "WELCOME.ANS");
  fs::create_symlink("dir/target", "relay");
  give_away("relay");
  EXPECT_EQ(OpenExistingFile("WELCOME.ANS").fault, FileFault::kAccessDenied);
  fs::create_symlink("way/new", "WELCOME.MSG");
  fs::create_symlink("dir", "way");
  give_away("way");
  EXPECT_EQ(CreateNewFile("WELCOME.MSG").fault, FileFault::kAccessDenied);
  EXPECT_EQ(Read("dir/target"), "kept");
  EXPECT_FALSE(fs::exists("dir/new"));
  // Root's own link is followed whoever runs the tool: here root does.
  ASSERT_EQ(lchown("way", 0, 0), 0);
  EXPECT_EQ(WriteAndClose(CreateNewFile("WELCOME.MSG")), FileFault::kNone);
  EXPECT_EQ(Read("dir/new"), "new");
}

}  // namespace
}  // namespace qvd4ren
