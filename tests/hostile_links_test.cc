// The daily job as root in a board directory that another account can
// write: nothing that account makes, a link anywhere on the way or a second
// name for a file, steers the run to a file of root's; the Sysop's own
// chains of links still lead where they were meant to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/binary_run.h"
#include "tests/blocked_reader.h"
#include "tests/case_name.h"
#include "tests/expect_failure.h"
#include "tests/expected_text.h"
#include "tests/test_files.h"

namespace qvd4ren::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLinksUnderWine = "Unix links are not Windows links";

// The date-wrong notice: a short screen, the same in both files.
constexpr const char* kDate = "1992-12-25 12:00:00";
std::string Notice() { return DateWrong("12-25-1992"); }

// The board's account, which owns the board directory; the tool runs as
// root, or as this account, as the shipped unit does.
constexpr uid_t kBoard = 65534;

// The exit status of `command` run as `uid`, which needs no account.
int StatusAs(uid_t uid, const std::vector<std::string>& command) {
  std::vector<std::string> words = AsUser(uid);
  words.insert(words.end(), command.begin(), command.end());
  return RunCommand(words);
}

// Runs `command` as `uid`, which must succeed.
void As(uid_t uid, const std::vector<std::string>& command) {
  ASSERT_EQ(StatusAs(uid, command), 0) << command.back();
}

void Own(const std::string& path, uid_t uid) {
  ASSERT_EQ(lchown(path.c_str(), uid, uid), 0) << path;
}

// Everything in `dir`: each entry's kind, mode, owner and bytes (a link's
// text), so that a change to any of them shows.
std::map<std::string, std::string> Contents(const TempDir& dir) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    struct stat info {};
    const std::string path = entry.path().string();
    if (lstat(path.c_str(), &info) != 0) continue;
    std::string bytes;
    if (S_ISLNK(info.st_mode)) {
      bytes = fs::read_symlink(path).string();
    } else if (S_ISREG(info.st_mode)) {
      bytes = dir.Read(entry.path().filename().string());
    }
    contents[entry.path().filename().string()] =
        std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + ":" +
        std::to_string(info.st_gid) + " " + bytes;
  }
  return contents;
}

// The board directory, which the board's account may write, sticky and
// root's, as a directory must be for root's links in it to be followed
// where others may write it: the account can make names of its own there
// but rename none of root's. And a directory of root's with what root
// would not have written: a root-only file and two device nodes.
struct Scene {
  TempDir board;
  TempDir victims;

  Scene() {
    fs::permissions(victims.path(),
                    fs::perms::owner_all | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec);
    for (const char* name : {"secret", "ansi"}) {
      victims.Write(name, "root's own, not to be written\n");
      fs::permissions(victims / name,
                      fs::perms::owner_read | fs::perms::owner_write);
    }
    // /dev/zero, which takes any write; and a disk of a kind no driver
    // serves (a number kept for local use), which no open would reach.
    EXPECT_EQ(mknod((victims / "zero").c_str(), S_IFCHR | 0600, makedev(1, 5)),
              0);
    EXPECT_EQ(
        mknod((victims / "disk").c_str(), S_IFBLK | 0600, makedev(240, 0)), 0);
  }

  // A directory of the board account's in the board directory.
  [[nodiscard]] std::string BoardDirectory(const std::string& name) const {
    fs::create_directory(board / name);
    Own(board / name, kBoard);
    return board / name;
  }
};

struct Hostile {
  const char* what;
  const char* refused;  // the name whose open is refused
  std::function<void(const Scene&)> set;
};

void PrintTo(const Hostile& c, std::ostream* os) { *os << c.what; }

std::vector<Hostile> HostileScenes() {
  return {
      {"the board account's link to a root-only file", "WELCOME.ANS",
       [](const Scene& s) {
         As(kBoard,
            {"ln", "-s", s.victims / "secret", s.board / "WELCOME.ANS"});
       }},
      {"a second link behind the Sysop's own", "WELCOME.ANS",
       [](const Scene& s) {
         const std::string screens = s.BoardDirectory("screens");
         fs::create_symlink("screens/ansi", s.board / "WELCOME.ANS");
         As(kBoard, {"ln", "-s", s.victims / "secret", screens + "/ansi"});
       }},
      {"a directory on the Sysop's path swapped for a link", "WELCOME.ANS",
       [](const Scene& s) {
         const std::string screens = s.BoardDirectory("screens");
         s.board.Write("screens/ansi", "yesterday's screen");
         fs::create_symlink("screens/ansi", s.board / "WELCOME.ANS");
         As(kBoard, {"mv", screens, screens + ".old"});
         As(kBoard, {"ln", "-s", s.victims.path(), screens});
       }},
      {"a dangling chain extended to a path of the account's choosing",
       "WELCOME.MSG",
       [](const Scene& s) {
         const std::string screens = s.BoardDirectory("screens");
         fs::create_symlink("screens/plain", s.board / "WELCOME.MSG");
         As(kBoard, {"ln", "-s", s.victims / "nologin", screens + "/plain"});
       }},
      {"the board account's link to a character device", "WELCOME.ANS",
       [](const Scene& s) {
         As(kBoard, {"ln", "-s", s.victims / "zero", s.board / "WELCOME.ANS"});
       }},
      {"the board account's link to a block device", "WELCOME.ANS",
       [](const Scene& s) {
         As(kBoard, {"ln", "-s", s.victims / "disk", s.board / "WELCOME.ANS"});
       }},
      // Second names that another account could give where
      // fs.protected_hardlinks is 0: made here by root, who may link
      // anything, so that no setting of the machine changes.
      {"a second name for a root-only file", "WELCOME.ANS",
       [](const Scene& s) {
         fs::create_hard_link(s.victims / "secret", s.board / "WELCOME.ANS");
       }},
      {"a second name for a link of root's", "WELCOME.MSG",
       [](const Scene& s) {
         fs::create_symlink(s.victims / "secret", s.victims / "link");
         fs::create_hard_link(s.victims / "link", s.board / "WELCOME.MSG");
       }},
  };
}

class HostileTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileTest, DoesNotSteerARootRun) {
  if (UnderWine()) GTEST_SKIP() << kLinksUnderWine;
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root, and other users";
  const Hostile& c = GetParam();
  const Scene scene;
  c.set(scene);
  ASSERT_TRUE(scene.board.Exists(c.refused));
  const std::map<std::string, std::string> before = Contents(scene.victims);

  const RunResult run = RunTool(scene.board, {.date = kDate});
  ExpectFailure(run, "Path/File access error", OpenOf(c.refused));
  EXPECT_EQ(Contents(scene.victims), before);
  if (std::string(c.refused) == "WELCOME.ANS") {
    EXPECT_FALSE(scene.board.Exists("WELCOME.MSG"));
  } else {
    EXPECT_EQ(scene.board.Read("WELCOME.ANS"), "");  // opened, closed unwritten
  }
}

INSTANTIATE_TEST_SUITE_P(AsRoot, HostileTest,
                         ::testing::ValuesIn(HostileScenes()), CaseName());

// What another account could link into the board's directory where hard
// links are not protected, made here by root: judged by its second name
// before anything opens it, so that a daemon's FIFO reader, waiting for its
// first writer, sleeps on, and a file of root's sees no open.
TEST(AsRoot, ASecondNameIsRefusedBeforeAnythingOpensIt) {
  if (UnderWine()) GTEST_SKIP() << kLinksUnderWine;
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root, and other users";
  const Scene scene;
  ASSERT_EQ(mkfifo((scene.victims / "fifo").c_str(), 0600), 0);
  fs::create_hard_link(scene.victims / "fifo", scene.board / "WELCOME.ANS");
  const BlockedReader reader(scene.victims / "fifo");
  ExpectFailure(RunTool(scene.board, {.date = kDate}), "Path/File access error",
                kOpenAnsi);
  EXPECT_TRUE(reader.InOpen());

  fs::remove(scene.board / "WELCOME.ANS");
  fs::create_hard_link(scene.victims / "secret", scene.board / "WELCOME.ANS");
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (scene.victims / "secret").c_str(),
                              IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE),
            0);
  ExpectFailure(RunTool(scene.board, {.date = kDate}), "Path/File access error",
                kOpenAnsi);
  char events[4096];
  EXPECT_EQ(read(watch, events, sizeof events), -1) << "an event came";
  EXPECT_EQ(errno, EAGAIN);
  close(watch);
}

// WELCOME.ANS -> relay -> screens/ansi, and WELCOME.MSG -> text/plain with
// text -> screens, dangling: the links of `owner`, or root's.
void MakeChains(const TempDir& board, uid_t owner) {
  fs::create_directory(board / "screens");
  Own(board / "screens", owner);
  board.Write("screens/ansi", "yesterday's screen, longer than the notice...");
  Own(board / "screens/ansi", owner);
  fs::create_symlink("relay", board / "WELCOME.ANS");
  Own(board / "WELCOME.ANS", owner);
  fs::create_symlink("screens/ansi", board / "relay");  // root's
  fs::create_symlink("text/plain", board / "WELCOME.MSG");
  Own(board / "WELCOME.MSG", owner);
  fs::create_symlink("screens", board / "text");
  Own(board / "text", owner);
}

TEST(AsRoot, TheSysopsOwnChainsOfLinksAreFollowed) {
  if (UnderWine()) GTEST_SKIP() << kLinksUnderWine;
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root, and other users";
  for (const bool as_board : {false, true}) {
    SCOPED_TRACE(as_board ? "run as the board's account" : "run as root");
    TempDir board;
    MakeChains(board, as_board ? kBoard : 0);
    const RunResult run =
        RunTool(board, {.date = kDate, .unprivileged = as_board});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, ConsoleBanner());
    EXPECT_EQ(board.Read("screens/ansi"), Notice());
    EXPECT_EQ(board.Read("screens/plain"), Notice());
    for (const char* link : {"WELCOME.ANS", "WELCOME.MSG", "relay", "text"}) {
      EXPECT_TRUE(fs::is_symlink(board / link)) << link;
    }
  }
}

// Another user who may write a directory may rename anything in it: the
// Sysop's own link, given the name of a screen there, would lead a root
// run into the file it names. A link's owner says who made it, not who
// named it so, and a link is followed only where no one else can have
// given it its name.
struct NamedLink {
  const char* what;
  uid_t directory_owner;
  fs::perms directory_mode;
  uid_t link_owner;  // the tool runs as root, or as this user if not root
  const char* name;  // where the link stands
  bool renamed;      // given that name by the board's account
  bool followed;
};

void PrintTo(const NamedLink& c, std::ostream* os) { *os << c.what; }

constexpr fs::perms k0755 = fs::perms::owner_all | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec;
constexpr fs::perms k1777 = fs::perms::all | fs::perms::sticky_bit;

class NamedLinkTest : public ::testing::TestWithParam<NamedLink> {};

TEST_P(NamedLinkTest, IsFollowedOnlyWhereNoOneElseCanHaveNamedIt) {
  if (UnderWine()) GTEST_SKIP() << kLinksUnderWine;
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root, and other users";
  const NamedLink& c = GetParam();
  const Scene scene;
  // The site's settings, which the link leads to, of its owner's.
  scene.victims.Write("site.conf", "the site's settings\n");
  Own(scene.victims / "site.conf", c.link_owner);
  fs::create_symlink(scene.victims / "site.conf", scene.board / "NEWS.CFG");
  Own(scene.board / "NEWS.CFG", c.link_owner);
  Own(scene.board.path(), c.directory_owner);
  fs::permissions(scene.board.path(), c.directory_mode);
  if (c.renamed) {
    As(kBoard, {"mv", scene.board / "NEWS.CFG", scene.board / c.name});
  } else {
    fs::rename(scene.board / "NEWS.CFG", scene.board / c.name);
  }
  const std::map<std::string, std::string> before = Contents(scene.victims);

  const RunResult run =
      RunTool(scene.board, {.date = kDate, .unprivileged = c.link_owner != 0});
  if (c.followed) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, ConsoleBanner());
    EXPECT_EQ(scene.victims.Read("site.conf"), Notice());
    return;
  }
  ExpectFailure(run, "Path/File access error", OpenOf(c.name));
  EXPECT_EQ(Contents(scene.victims), before);
  if (std::string(c.name) == "WELCOME.ANS") {
    EXPECT_FALSE(scene.board.Exists("WELCOME.MSG"));
  } else {
    EXPECT_EQ(scene.board.Read("WELCOME.ANS"), "");  // opened, closed unwritten
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, NamedLinkTest,
    ::testing::Values(
        NamedLink{"root's link renamed to WELCOME.ANS in root's 0777", 0,
                  fs::perms::all, 0, "WELCOME.ANS", true, false},
        NamedLink{"root's link renamed to WELCOME.MSG in root's 0777", 0,
                  fs::perms::all, 0, "WELCOME.MSG", true, false},
        NamedLink{"root's link in root's sticky 1777", 0, k1777, 0,
                  "WELCOME.ANS", false, true},
        NamedLink{"root's link in another user's sticky 1777", kBoard, k1777, 0,
                  "WELCOME.ANS", false, false},
        NamedLink{"root's link in another user's 0755", kBoard, k0755, 0,
                  "WELCOME.ANS", false, false},
        NamedLink{"the tool user's link in its own 0755", kBoard, k0755, kBoard,
                  "WELCOME.ANS", false, true}),
    CaseName());

TEST(AsRoot, ALinkOfRootsCannotBeRenamedInARootStickyDirectory) {
  if (UnderWine()) GTEST_SKIP() << kLinksUnderWine;
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root, and other users";
  // Why the sticky directory of root's is safe: the rename of the first
  // case above fails there.
  const Scene scene;
  fs::create_symlink(scene.victims / "secret", scene.board / "NEWS.CFG");
  EXPECT_NE(StatusAs(kBoard, {"mv", scene.board / "NEWS.CFG",
                              scene.board / "WELCOME.ANS"}),
            0);
  EXPECT_FALSE(scene.board.Exists("WELCOME.ANS"));
}

TEST(AsRoot, ALinkSwappedInRightAfterTheJudgingIsNotFollowed) {
  if (UnderWine()) GTEST_SKIP() << kLinksUnderWine;
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root, and other users";
  const Scene scene;
  const std::string screens = scene.BoardDirectory("screens");
  WriteFile(screens + "/ansi", "yesterday's screen");
  fs::create_symlink("screens/ansi", scene.board / "WELCOME.ANS");
  As(kBoard, {"ln", "-s", scene.victims / "secret", scene.board / "planted"});
  const std::map<std::string, std::string> before = Contents(scene.victims);
  // The library renames `planted` over WELCOME.ANS as soon as the tool has
  // looked at the link there.
  const RunResult run =
      RunTool(scene.board, {.date = kDate,
                            .environment = {"QVD4REN_SWAP_IN=planted"},
                            .preload = FaultPreload()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  EXPECT_EQ(fs::read_symlink(scene.board / "WELCOME.ANS"),
            scene.victims / "secret");  // swapped
  EXPECT_EQ(scene.board.Read("screens/ansi"), Notice());
  EXPECT_EQ(Contents(scene.victims), before);
}

}  // namespace
}  // namespace qvd4ren::testing
