#include "host/linux/safe_open.h"

#include "host/fake/recording_judge.h"
#include "tests/scratch_directory.h"
#include "tests/write_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace qvd4ren {
namespace {

namespace fs = std::filesystem;

// The descriptors the process has open.
std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// Runs each test in a fresh current directory of its own, with a judge
// that lets every file be.
class SafeOpenTest : public ::testing::Test {
 protected:
  SafeOpenTest() { ResetJudging(); }
  ~SafeOpenTest() override { g_while_judging = nullptr; }

  static OpenResult OpenExisting(const std::string& name) {
    return OpenExistingFile(name, Judging);
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return "<missing>";
    return {std::istreambuf_iterator<char>(in),
            std::istreambuf_iterator<char>()};
  }
  static void Write(const std::string& name, const std::string& bytes) {
    testing::WriteFile(name, bytes);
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
  EXPECT_EQ(OpenExisting("WELCOME.ANS").fault, FileFault::kNotFound);
  EXPECT_TRUE(g_judged.empty());
  const OpenResult created = CreateNewFile("WELCOME.ANS");
  ASSERT_EQ(created.fault, FileFault::kNone);
  close(static_cast<int>(created.handle));
  EXPECT_EQ(Read("WELCOME.ANS"), "");

  Write("WELCOME.MSG", "old screen");
  const OpenResult opened = OpenExisting("WELCOME.MSG");
  ASSERT_EQ(opened.fault, FileFault::kNone);
  struct stat info {};
  ASSERT_EQ(stat("WELCOME.MSG", &info), 0);
  EXPECT_EQ(opened.id, (FileId{info.st_dev, info.st_ino}));
  close(static_cast<int>(opened.handle));
  EXPECT_EQ(Read("WELCOME.MSG"), "old screen");
}

TEST_F(SafeOpenTest, ACreateFindingTheNameTakenChangesNothing) {
  // As another run's, made between the look and the create.
  Write("WELCOME.ANS", "another run's");
  const std::size_t before = OpenDescriptors();
  EXPECT_EQ(CreateNewFile("WELCOME.ANS").fault, FileFault::kExists);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(Read("WELCOME.ANS"), "another run's");
  fs::create_directory("WELCOME.MSG");
  EXPECT_EQ(CreateNewFile("WELCOME.MSG").fault, FileFault::kExists);
}

TEST_F(SafeOpenTest, TheJudgeSeesWhatStandsThereBeforeAnythingIsOpened) {
  using Kind = FileFacts::Kind;
  Write("plain", "x");
  Write("frozen", "x");
  fs::permissions("frozen", fs::perms::owner_read | fs::perms::group_read |
                                fs::perms::others_read);
  Write("owner-only", "x");
  fs::permissions("owner-only", fs::perms::owner_write);
  Write("group-only", "x");
  fs::permissions("group-only", fs::perms::group_write);
  Write("twice", "x");
  fs::create_hard_link("twice", "twice-again");
  fs::create_directory("directory");
  ASSERT_EQ(mkfifo("fifo", 0666), 0);
  fs::create_symlink("plain", "link");
  const struct {
    const char* name;
    Kind kind;
    std::uint32_t names;
    bool read_only;
  } rows[] = {
      {"plain", Kind::kRegular, 1, false},
      {"frozen", Kind::kRegular, 1, true},
      {"owner-only", Kind::kRegular, 1, false},
      {"group-only", Kind::kRegular, 1, false},
      {"twice", Kind::kRegular, 2, false},
      {"directory", Kind::kDirectory, 2, false},
      {"fifo", Kind::kOther, 1, false},
      {"link", Kind::kRegular, 1, false},  // what it leads to
  };
  g_verdict = FileFault::kAccessDenied;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    g_judged.clear();
    const std::size_t before = OpenDescriptors();
    EXPECT_EQ(OpenExisting(row.name).fault, FileFault::kAccessDenied);
    EXPECT_EQ(OpenDescriptors(), before);
    ASSERT_EQ(g_judged.size(), 1U);
    EXPECT_EQ(g_judged[0].kind, row.kind);
    EXPECT_EQ(g_judged[0].names, row.names);
    EXPECT_EQ(g_judged[0].read_only, row.read_only);
    EXPECT_TRUE(g_judged[0].trusted_owner);  // the test's own
  }
  EXPECT_EQ(Read("plain"), "x");
}

TEST_F(SafeOpenTest, TheOwnerIsJudgedAsTheUserTheToolRunsAsOrRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  ASSERT_EQ(mkfifo("fifo", 0666), 0);
  g_verdict = FileFault::kAccessDenied;
  for (const uid_t owner : {0U, 65534U}) {
    ASSERT_EQ(chown("fifo", owner, owner), 0);
    g_judged.clear();
    (void)OpenExisting("fifo");  // refused: only what the judge saw counts
    ASSERT_EQ(g_judged.size(), 1U);
    EXPECT_EQ(g_judged[0].trusted_owner, owner == 0) << owner;
  }
}

TEST_F(SafeOpenTest, TheFileOpenedIsTheOneJudged) {
  Write("WELCOME.ANS", "judged");
  Write("other", "not judged");
  // Another file put at the name while the judge looks at the first, which
  // keeps a name elsewhere.
  g_while_judging = [] {
    fs::create_hard_link("WELCOME.ANS", "judged");
    fs::rename("other", "WELCOME.ANS");
  };
  EXPECT_EQ(WriteAndClose(OpenExisting("WELCOME.ANS")), FileFault::kNone);
  EXPECT_EQ(Read("judged"), "newged");  // written over its start
  EXPECT_EQ(Read("WELCOME.ANS"), "not judged");
  ASSERT_EQ(g_judged.size(), 1U);
}

TEST_F(SafeOpenTest, AFileRemovedOrReplacedWhileJudgedIsNotFound) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    Write("WELCOME.ANS", "judged");
    Write("other", "not judged");
    g_while_judging = [replaced] {
      if (replaced) {
        fs::rename("other", "WELCOME.ANS");
      } else {
        fs::remove("WELCOME.ANS");
      }
    };
    const std::size_t before = OpenDescriptors();
    EXPECT_EQ(OpenExisting("WELCOME.ANS").fault, FileFault::kNotFound);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(Read("WELCOME.ANS"), replaced ? "not judged" : "<missing>");
  }
}

TEST_F(SafeOpenTest, AnOwnLinkIsFollowedAndADanglingOneCreatedThrough) {
  Write("screen", "old");
  fs::create_symlink("screen", "WELCOME.ANS");
  EXPECT_EQ(WriteAndClose(OpenExisting("WELCOME.ANS")), FileFault::kNone);
  EXPECT_EQ(Read("screen"), "new");

  fs::create_directory("text");
  fs::create_symlink("text/plain", "WELCOME.MSG");
  EXPECT_EQ(OpenExisting("WELCOME.MSG").fault, FileFault::kNotFound);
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
    EXPECT_EQ(WriteAndClose(OpenExisting("WELCOME.ANS")), FileFault::kNone);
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
  fs::remove("WELCOME.MSG");
  // A trailing slash asks for a directory, which a file is not.
  fs::create_symlink("file/", "WELCOME.MSG");
  EXPECT_EQ(OpenExisting("WELCOME.MSG").fault, FileFault::kPathNotFound);
  EXPECT_EQ(CreateNewFile("WELCOME.MSG").fault, FileFault::kPathNotFound);
  fs::create_symlink("WELCOME.ANS", "WELCOME.ANS");  // a loop
  EXPECT_EQ(OpenExisting("WELCOME.ANS").fault, FileFault::kAccessDenied);
  fs::remove("WELCOME.ANS");
  fs::create_directory("dir");
  fs::create_symlink("dir/", "WELCOME.ANS");
  EXPECT_EQ(OpenExisting("WELCOME.ANS").fault, FileFault::kAccessDenied);
  ASSERT_EQ(g_judged.size(), 1U);
  EXPECT_EQ(g_judged[0].kind, FileFacts::Kind::kDirectory);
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
  EXPECT_EQ(WriteAndClose(OpenExisting("WELCOME.ANS")), FileFault::kNone);
  EXPECT_EQ(Read("screen"), "new");
  chain(kMostLinks + 1);
  EXPECT_EQ(OpenExisting("WELCOME.ANS").fault, FileFault::kAccessDenied);
  EXPECT_EQ(Read("screen"), "old");
}

// In a forked child with room for `spare` descriptors above those it has:
// whether a chain of links, each in a directory of its own and naming the
// next, leads to the screen at its end.
std::string FollowedWithRoomFor(int spare, int links) {
  fs::remove("WELCOME.ANS");
  for (int i = 0; i < links; ++i) {
    fs::remove_all("d" + std::to_string(i));
  }
  for (int i = 0; i < links; ++i) {
    const std::string dir = "d" + std::to_string(i);
    fs::create_directory(dir);
    const std::string next =
        i + 1 < links ? "../d" + std::to_string(i + 1) + "/link" : "../screen";
    fs::create_symlink(next, dir + "/link");
  }
  fs::create_symlink("d0/link", "WELCOME.ANS");
  testing::WriteFile("screen", "old");
  const pid_t child = fork();
  if (child == 0) {
    const int lowest = fcntl(0, F_DUPFD, 0);  // the lowest free number
    close(lowest);
    const auto limit = static_cast<rlim_t>(lowest) + static_cast<rlim_t>(spare);
    const rlimit room{limit, limit};
    if (setrlimit(RLIMIT_NOFILE, &room) != 0) _exit(2);
    const OpenResult opened = OpenExistingFile("WELCOME.ANS", Judging);
    _exit(opened.fault == FileFault::kNone ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) : "signal";
}

TEST_F(SafeOpenTest, AChainThroughDirectoriesHoldsNoDescriptorPerStep) {
  // The directory, the link or directory looked at, and the file opened,
  // however long the chain; with one fewer the open cannot be made.
  EXPECT_EQ(FollowedWithRoomFor(3, kMostLinks - 1), "0");
  EXPECT_EQ(FollowedWithRoomFor(2, kMostLinks - 1), "1");
}

TEST_F(SafeOpenTest, ALinkWithASecondNameIsRefused) {
  Write("screen", "kept");
  fs::create_symlink("screen", "link");
  ASSERT_EQ(linkat(AT_FDCWD, "link", AT_FDCWD, "WELCOME.MSG", 0), 0);
  EXPECT_EQ(OpenExisting("WELCOME.MSG").fault, FileFault::kAccessDenied);
  EXPECT_TRUE(g_judged.empty());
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
  EXPECT_EQ(OpenExisting("WELCOME.ANS").fault, FileFault::kAccessDenied);
  fs::create_symlink("dir/new", "WELCOME.MSG");
  give_away("WELCOME.MSG");
  EXPECT_EQ(CreateNewFile("WELCOME.MSG").fault, FileFault::kAccessDenied);
  // Behind an own link, and in the place of a directory.
  for (const char* name : {"WELCOME.ANS", "WELCOME.MSG"}) fs::remove(name);
  fs::create_symlink("relay", "WELCOME.ANS");
  fs::create_symlink("dir/target", "relay");
  give_away("relay");
  EXPECT_EQ(OpenExisting("WELCOME.ANS").fault, FileFault::kAccessDenied);
  fs::create_symlink("way/new", "WELCOME.MSG");
  fs::create_symlink("dir", "way");
  give_away("way");
  EXPECT_EQ(CreateNewFile("WELCOME.MSG").fault, FileFault::kAccessDenied);
  EXPECT_EQ(Read("dir/target"), "kept");
  EXPECT_FALSE(fs::exists("dir/new"));
  EXPECT_TRUE(g_judged.empty());
  // Root's own link is followed whoever runs the tool: here root does.
  ASSERT_EQ(lchown("way", 0, 0), 0);
  EXPECT_EQ(WriteAndClose(CreateNewFile("WELCOME.MSG")), FileFault::kNone);
  EXPECT_EQ(Read("dir/new"), "new");
}

}  // namespace
}  // namespace qvd4ren
