#include "host/linux/safe_open.h"

#include "host/fake/recording_judge.h"
#include "output/opening.h"
#include "tests/child_process.h"
#include "tests/scratch_directory.h"
#include "tests/test_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qvd4ren {
namespace {

namespace fs = std::filesystem;

// The descriptors the process has open.
std::size_t OpenDescriptors() {
  // The iterator's own descriptor on the directory is counted too, the same way each time, so only
  // the difference between two counts means anything.
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// Runs each test in a fresh current directory of its own, with a judge
// that lets every file be.
class SafeOpenTest : public ::testing::Test {
 protected:
  // The judge's record and verdict are globals, which would otherwise carry over from the test
  // before.
  SafeOpenTest() { ResetJudging(); }
  // The hook is global as well and would outlive the test whose files it moves about.
  ~SafeOpenTest() override { g_while_judging = nullptr; }

  static OpenResult OpenExisting(const std::string& name) {
    return OpenExistingFile(name, Judging);
  }
  static OpenResult Create(const std::string& name) {
    return CreateNewFile(name, Judging);
  }
  static std::string Read(const std::string& name) {
    return testing::ReadIfThere(name).value_or("<missing>");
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

// The kinds, names and rights beyond the contract's cases
// (host/env_contract.h): what others may do, sticky directories, FIFOs.
TEST_F(SafeOpenTest, TheJudgeSeesWhatStandsThereBeforeAnythingIsOpened) {
  using Access = FileFacts::Access;
  using Kind = FileFacts::Kind;
  Write("plain", "x");
  fs::permissions("plain", fs::perms::owner_read | fs::perms::owner_write |
                               fs::perms::group_read | fs::perms::others_read);
  Write("owner-only", "x");
  fs::permissions("owner-only", fs::perms::owner_write);
  Write("shared", "x");
  fs::permissions("shared", fs::perms::owner_write | fs::perms::group_write);
  Write("group-only", "x");
  fs::permissions("group-only", fs::perms::group_write);
  fs::create_directory("directory");
  fs::permissions("directory", fs::perms::all | fs::perms::sticky_bit);
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  ASSERT_EQ(mkfifo("open-fifo", 0600), 0);
  fs::permissions("open-fifo", fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::others_read);
  fs::create_symlink("plain", "link");
  const struct {
    const char* name;
    FileFacts facts;
  } rows[] = {
      {"plain", {.others = Access::kRead}},
      {"owner-only", {}},
      {"shared", {.others = Access::kWrite}},
      {"group-only", {.others = Access::kWrite}},
      {"directory",
       {.kind = Kind::kDirectory,
        .names = 2,
        .others = Access::kWrite,
        .sticky = true}},
      {"fifo", {.kind = Kind::kFifo}},
      {"open-fifo", {.kind = Kind::kFifo, .others = Access::kRead}},
      // Every link's bits are 0777, which no system heeds.
      {"link", {.kind = Kind::kLink, .others = Access::kWrite}},
  };
  g_verdict = FileFault::kAccessDenied;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    g_judged.clear();
    const std::size_t before = OpenDescriptors();
    EXPECT_EQ(OpenExisting(row.name).fault, FileFault::kAccessDenied);
    EXPECT_EQ(OpenDescriptors(), before);
    ASSERT_EQ(g_judged.size(), 1U);
    const FileFacts& seen = g_judged[0];
    EXPECT_EQ(seen.kind, row.facts.kind);
    EXPECT_EQ(seen.names, row.facts.names);
    EXPECT_EQ(seen.read_only, row.facts.read_only);
    EXPECT_TRUE(seen.trusted_owner);  // the test's own
    EXPECT_EQ(seen.others, row.facts.others);
    EXPECT_EQ(seen.sticky, row.facts.sticky);
    EXPECT_FALSE(seen.reopened_by_name);  // the tests have /proc
  }
  EXPECT_EQ(Read("plain"), "x");
}

// Who may write the directory holding the name: what its mode says, and
// an access control list, whose mask is the group's bits.
TEST_F(SafeOpenTest, TheJudgeSeesTheDirectoryThatHoldsTheName) {
  using Access = FileFacts::Access;
  Write("screen", "x");
  const struct {
    const char* name;
    fs::perms mode;
    Access others;
  } rows[] = {
      {"own", fs::perms::owner_all, Access::kNone},
      {"readable",
       fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
           fs::perms::others_exec,
       Access::kRead},
      {"group", fs::perms::owner_all | fs::perms::group_all, Access::kWrite},
      {"sticky", fs::perms::all | fs::perms::sticky_bit, Access::kWrite},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::create_directory(row.name);
    fs::create_symlink("../screen", std::string(row.name) + "/WELCOME.ANS");
    fs::permissions(row.name, row.mode);
    ResetJudging();
    EXPECT_EQ(
        WriteAndClose(OpenExisting(std::string(row.name) + "/WELCOME.ANS")),
        FileFault::kNone);
    // The link, with its directory, then the file it leads to, opened as
    // it was looked at, which needs none.
    ASSERT_EQ(g_directories.size(), 2U);
    EXPECT_EQ(g_judged[0].kind, FileFacts::Kind::kLink);
    ASSERT_TRUE(g_directories[0].has_value());
    EXPECT_EQ(g_directories[0]->kind, FileFacts::Kind::kDirectory);
    EXPECT_TRUE(g_directories[0]->trusted_owner);
    EXPECT_EQ(g_directories[0]->others, row.others);
    EXPECT_EQ(g_directories[0]->sticky,
              (row.mode & fs::perms::sticky_bit) != fs::perms::none);
    EXPECT_FALSE(g_directories[1].has_value());
  }
  // Another user given write by a list, on a directory whose bits alone
  // would let no one but its owner write.
  fs::create_directory("listed");
  fs::permissions("listed", fs::perms::owner_all);
  const std::uint32_t uid = geteuid() == 0 ? 65534 : 0;
  // The list's form in the file system (version 2; entries of a tag, the
  // permissions and an id): the owner, user `uid`, the group, the mask,
  // others.
  const struct {
    std::uint16_t tag, perm;
    std::uint32_t id;
  } entries[] = {{0x01, 7, ~0U},
                 {0x02, 7, uid},
                 {0x04, 0, ~0U},
                 {0x10, 7, ~0U},
                 {0x20, 0, ~0U}};
  std::string list("\x02\0\0\0", 4);
  for (const auto& entry : entries) {
    list.append(reinterpret_cast<const char*>(&entry), sizeof entry);
  }
  if (setxattr("listed", "system.posix_acl_access", list.data(), list.size(),
               0) != 0) {
    GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);
  }
  fs::create_symlink("../screen", "listed/WELCOME.ANS");
  ResetJudging();
  EXPECT_EQ(WriteAndClose(OpenExisting("listed/WELCOME.ANS")),
            FileFault::kNone);
  ASSERT_FALSE(g_directories.empty());
  ASSERT_TRUE(g_directories[0].has_value());
  EXPECT_EQ(g_directories[0]->others, Access::kWrite);
}

TEST_F(SafeOpenTest, TheOwnerIsJudgedAsTheUserTheToolRunsAsOrRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  fs::create_directory("dir");
  fs::create_symlink("../fifo", "dir/link");
  g_verdict = FileFault::kAccessDenied;
  for (const uid_t owner : {0U, 65534U}) {
    SCOPED_TRACE(owner);
    for (const char* name : {"fifo", "dir/link", "dir"}) {
      ASSERT_EQ(lchown(name, owner, owner), 0) << name;
    }
    g_judged.clear();
    (void)OpenExisting("fifo");  // refused: only what the judge saw counts
    ASSERT_EQ(g_judged.size(), 1U);
    EXPECT_EQ(g_judged[0].trusted_owner, owner == 0);
    ResetJudging();
    g_verdict = FileFault::kAccessDenied;
    (void)OpenExisting("dir/link");  // the link, refused
    ASSERT_EQ(g_judged.size(), 1U);
    EXPECT_EQ(g_judged[0].trusted_owner, owner == 0);
    ASSERT_TRUE(g_directories[0].has_value());
    EXPECT_EQ(g_directories[0]->trusted_owner, owner == 0);
  }
}

TEST_F(SafeOpenTest, TheFileOpenedIsTheOneJudged) {
  Write("WELCOME.ANS", "judged");
  Write("other", "not judged");
  // Another file put at the name while the judge looks at the first, which
  // keeps a name elsewhere.
  g_while_judging = [] {
    // The second name keeps the judged file's link count at 1 after the rename. Without it the
    // count would fall to 0 and the open would report kNotFound.
    fs::create_hard_link("WELCOME.ANS", "judged");
    fs::rename("other", "WELCOME.ANS");
  };
  // The open goes through /proc/self/fd and so reaches the judged file, although its old name now
  // leads to the other one.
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
        // The rename takes the judged file's last name, just as the remove does. It can still be
        // opened through the look, and its link count of 0 is what gives kNotFound.
        fs::rename("other", "WELCOME.ANS");
      } else {
        fs::remove("WELCOME.ANS");
      }
    };
    // Both the look and the file already opened have to be closed on this path.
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
  EXPECT_EQ(WriteAndClose(Create("WELCOME.MSG")), FileFault::kNone);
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
         // The link's text goes in front of what is left of the path: "dir/screen" stops at "dir",
         // becomes "a/b/screen", and goes on from the directory that holds "dir".
         fs::create_symlink("a/b", "dir");
         fs::create_symlink("dir/screen", "WELCOME.ANS");
       }},
      {"relative to the link's own directory",
       [] {
         // "screen" exists only in a/b, so this row fails if the text is resolved from the current
         // directory instead of the one the walk has reached.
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
    // A row makes only some of these; removing a name that is not there does no harm, and removing
    // a link leaves its target.
    for (const char* name : {"WELCOME.ANS", "dir", "a/b/relay"}) {
      fs::remove(name);
    }
  }
}

TEST_F(SafeOpenTest, LinksThatLeadNowhereUsable) {
  fs::create_symlink("missing/plain", "WELCOME.MSG");
  EXPECT_EQ(Create("WELCOME.MSG").fault, FileFault::kPathNotFound);
  fs::remove("WELCOME.MSG");
  Write("file", "kept");
  fs::create_symlink("file/plain", "WELCOME.MSG");  // a file as a directory
  EXPECT_EQ(Create("WELCOME.MSG").fault, FileFault::kPathNotFound);
  fs::remove("WELCOME.MSG");
  // A trailing slash asks for a directory, which a file is not.
  fs::create_symlink("file/", "WELCOME.MSG");
  EXPECT_EQ(OpenExisting("WELCOME.MSG").fault, FileFault::kPathNotFound);
  EXPECT_EQ(Create("WELCOME.MSG").fault, FileFault::kPathNotFound);
  fs::create_symlink("WELCOME.ANS", "WELCOME.ANS");  // a loop
  EXPECT_EQ(OpenExisting("WELCOME.ANS").fault, FileFault::kAccessDenied);
  fs::remove("WELCOME.ANS");
  fs::create_directory("dir");
  fs::create_symlink("dir/", "WELCOME.ANS");
  g_judged.clear();
  EXPECT_EQ(OpenExistingFile("WELCOME.ANS", JudgeExisting).fault,
            FileFault::kAccessDenied);
  (void)OpenExisting("WELCOME.ANS");
  ASSERT_EQ(g_judged.size(), 2U);  // the link, then what it leads to
  EXPECT_EQ(g_judged[1].kind, FileFacts::Kind::kDirectory);
  EXPECT_EQ(Read("file"), "kept");
}

TEST_F(SafeOpenTest, AtMostSoManyLinksAreFollowed) {
  // WELCOME.ANS -> link1 -> ... -> linkN -> screen: N + 1 links.
  auto chain = [](int links) {
    for (const char* name : {"WELCOME.ANS", "screen"}) fs::remove(name);
    // The longest chain here has kMostLinks + 1 links and so uses link1 to link40; the loop clears
    // one number more.
    for (int i = 1; i < kMostLinks + 2; ++i) {
      fs::remove("link" + std::to_string(i));
    }
    std::string next = "WELCOME.ANS";
    // Makes all links but the last. For 3 they are WELCOME.ANS -> link1 and link1 -> link2, and
    // link2 -> screen follows after the loop.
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

// In a child that may open `spare` descriptors more than it has:
// whether a chain of links, each in a directory of its own and naming the
// next, leads to the screen at its end.
std::string FollowedWithDescriptorsFor(int spare, int links) {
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
  testing::Child child(
      [spare] {
        const int lowest = fcntl(0, F_DUPFD, 0);  // the lowest free number
        close(lowest);
        const auto limit =
            static_cast<rlim_t>(lowest) + static_cast<rlim_t>(spare);
        const rlimit descriptors{limit, limit};
        if (setrlimit(RLIMIT_NOFILE, &descriptors) != 0) _exit(2);
        const OpenResult opened = OpenExistingFile("WELCOME.ANS", Judging);
        _exit(opened.fault == FileFault::kNone ? 0 : 1);
      },
      std::chrono::seconds(10));
  const testing::Ended ended = child.Finish();
  return ended.signalled ? "signal" : std::to_string(ended.status);
}

TEST_F(SafeOpenTest, AChainThroughDirectoriesHoldsNoDescriptorPerStep) {
  // The directory, the link or directory looked at, and the file opened,
  // however long the chain; with one fewer the open cannot be made.
  EXPECT_EQ(FollowedWithDescriptorsFor(3, kMostLinks - 1), "0");
  EXPECT_EQ(FollowedWithDescriptorsFor(2, kMostLinks - 1), "1");
}

TEST_F(SafeOpenTest, ALinkTheJudgeRefusesIsNotFollowed) {
  Write("screen", "kept");
  fs::create_symlink("screen", "WELCOME.ANS");
  fs::create_symlink("new", "WELCOME.MSG");
  g_verdict = FileFault::kAccessDenied;
  const std::size_t before = OpenDescriptors();
  EXPECT_EQ(OpenExisting("WELCOME.ANS").fault, FileFault::kAccessDenied);
  EXPECT_EQ(Create("WELCOME.MSG").fault, FileFault::kAccessDenied);
  EXPECT_EQ(OpenDescriptors(), before);
  ASSERT_EQ(g_judged.size(), 2U);
  for (const FileFacts& link : g_judged) {
    EXPECT_EQ(link.kind, FileFacts::Kind::kLink);
  }
  EXPECT_EQ(Read("screen"), "kept");
  EXPECT_FALSE(fs::exists("new"));
}

// With the tool's own judge: the link of another user is refused wherever
// it stands, in a directory no one else may write.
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
  EXPECT_EQ(OpenExistingFile("WELCOME.ANS", JudgeExisting).fault,
            FileFault::kAccessDenied);
  fs::create_symlink("dir/new", "WELCOME.MSG");
  give_away("WELCOME.MSG");
  EXPECT_EQ(CreateNewFile("WELCOME.MSG", JudgeExisting).fault,
            FileFault::kAccessDenied);
  // Behind an own link, and in the place of a directory.
  for (const char* name : {"WELCOME.ANS", "WELCOME.MSG"}) fs::remove(name);
  fs::create_symlink("relay", "WELCOME.ANS");
  fs::create_symlink("dir/target", "relay");
  give_away("relay");
  EXPECT_EQ(OpenExistingFile("WELCOME.ANS", JudgeExisting).fault,
            FileFault::kAccessDenied);
  fs::create_symlink("way/new", "WELCOME.MSG");
  fs::create_symlink("dir", "way");
  give_away("way");
  EXPECT_EQ(CreateNewFile("WELCOME.MSG", JudgeExisting).fault,
            FileFault::kAccessDenied);
  EXPECT_EQ(Read("dir/target"), "kept");
  EXPECT_FALSE(fs::exists("dir/new"));
  // Root's own link is followed whoever runs the tool: here root does.
  ASSERT_EQ(lchown("way", 0, 0), 0);
  EXPECT_EQ(WriteAndClose(CreateNewFile("WELCOME.MSG", JudgeExisting)),
            FileFault::kNone);
  EXPECT_EQ(Read("dir/new"), "new");
}

TEST_F(SafeOpenTest, ALinkWithASecondNameIsShownSo) {
  Write("screen", "kept");
  fs::create_symlink("screen", "link");
  ASSERT_EQ(linkat(AT_FDCWD, "link", AT_FDCWD, "WELCOME.MSG", 0), 0);
  EXPECT_EQ(OpenExistingFile("WELCOME.MSG", JudgeExisting).fault,
            FileFault::kAccessDenied);
  g_verdict = FileFault::kAccessDenied;
  (void)OpenExisting("WELCOME.MSG");
  ASSERT_EQ(g_judged.size(), 1U);
  EXPECT_EQ(g_judged[0].kind, FileFacts::Kind::kLink);
  EXPECT_EQ(g_judged[0].names, 2U);
  EXPECT_EQ(Read("screen"), "kept");
}

}  // namespace
}  // namespace qvd4ren
