// Where the real binary writes its files: links planted by others and
// links of the Sysop's own, one file under two names, and current
// directories that a path cannot name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/binary_run.h"
#include "tests/case_name.h"
#include "tests/expect_failure.h"
#include "tests/expected_text.h"

namespace qvd4ren::testing {
namespace {

// wine stands Unix links in for Windows ones and follows or refuses them
// by rules of its own; the Windows host follows no link it is shown.
constexpr const char* kLinksUnderWine = "Unix links are not Windows links";
// wine maps the Unix current directory onto a drive path of its own.
constexpr const char* kDirectoriesUnderWine =
    "wine has a current directory of its own";

namespace fs = std::filesystem;

// The date-wrong notice: a short screen, the same in both files.
constexpr const char* kDate = "1992-12-25 12:00:00";
std::string Notice() { return DateWrong("12-25-1992"); }

constexpr int kNobody = 65534;

// Makes the link `name` -> `target` in `dir` as the user nobody.
void PlantAsNobody(const TempDir& dir, const std::string& name,
                   const std::string& target) {
  std::vector<std::string> command = AsUser(kNobody);
  command.insert(command.end(), {"ln", "-s", target, dir / name});
  ASSERT_EQ(RunCommand(command), 0);
  struct stat link {};
  ASSERT_EQ(lstat((dir / name).c_str(), &link), 0);
  ASSERT_EQ(link.st_uid, static_cast<uid_t>(kNobody));
}

struct PlantedLink {
  const char* name;
  bool target_exists;
};

void PrintTo(const PlantedLink& c, std::ostream* os) {
  *os << c.name << (c.target_exists ? " to a file" : ", dangling");
}

class PlantedLinkTest : public ::testing::TestWithParam<PlantedLink> {};

TEST_P(PlantedLinkTest, IsRefusedAndNothingIsWrittenThroughIt) {
  if (UnderWine()) GTEST_SKIP() << kLinksUnderWine;
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to act as nobody";
  const PlantedLink& c = GetParam();
  TempDir dir;
  TempDir elsewhere;
  if (c.target_exists) elsewhere.Write("passwd", "root:x:0:0\n");
  PlantAsNobody(dir, c.name, elsewhere / "passwd");
  const RunResult run = RunTool(dir, {.date = kDate});
  ExpectFailure(run, "Path/File access error", OpenOf(c.name));
  EXPECT_EQ(elsewhere.Read("passwd"),
            c.target_exists ? "root:x:0:0\n" : "<missing>");
  EXPECT_TRUE(fs::is_symlink(dir / c.name));
  if (std::string(c.name) == "WELCOME.MSG") {
    EXPECT_EQ(dir.Read("WELCOME.ANS"), "");  // opened, then closed unwritten
  } else {
    EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
  }
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLinkTest,
                         ::testing::Values(PlantedLink{"WELCOME.ANS", true},
                                           PlantedLink{"WELCOME.ANS", false},
                                           PlantedLink{"WELCOME.MSG", true},
                                           PlantedLink{"WELCOME.MSG", false}),
                         CaseName());

TEST(Links, TheSysopsOwnLinksAreFollowedDanglingOrNot) {
  if (UnderWine()) GTEST_SKIP() << kLinksUnderWine;
  TempDir dir;
  TempDir screens;
  screens.Write("ansi", "yesterday's screen, longer than today's notice....");
  fs::create_symlink(screens / "ansi", dir / "WELCOME.ANS");
  fs::create_directory(dir / "text");
  fs::create_symlink("text/plain", dir / "WELCOME.MSG");  // relative, dangling
  const RunResult run = RunTool(dir, {.date = kDate});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  EXPECT_EQ(screens.Read("ansi"), Notice());
  EXPECT_EQ(dir.Read("text/plain"), Notice());
  EXPECT_TRUE(fs::is_symlink(dir / "WELCOME.ANS"));
  EXPECT_TRUE(fs::is_symlink(dir / "WELCOME.MSG"));
}

TEST(Links, ALinkOfRootsIsFollowedWhoeverRunsTheTool) {
  if (UnderWine()) GTEST_SKIP() << kLinksUnderWine;
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to act as nobody";
  // The link is root's; the tool runs as nobody.
  TempDir dir;
  TempDir screens;
  fs::create_symlink(screens / "ansi", dir / "WELCOME.ANS");
  const RunResult run = RunTool(dir, {.date = kDate, .unprivileged = true});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(screens.Read("ansi"), Notice());
  EXPECT_EQ(dir.Read("WELCOME.MSG"), Notice());
}

TEST(Links, WelcomeMsgALinkToWelcomeAnsIsFileAlreadyOpen) {
  TempDir dir;
  dir.Write("WELCOME.ANS", "yesterday's screen");
  fs::create_symlink("WELCOME.ANS", dir / "WELCOME.MSG");
  const RunResult run = RunTool(dir, {.date = kDate});
  ExpectFailure(run, "File already open", kOpenPlain);
  // Opened as WELCOME.ANS and closed uncut: yesterday's screen stays.
  EXPECT_EQ(dir.Read("WELCOME.ANS"), "yesterday's screen");
  EXPECT_TRUE(fs::is_symlink(dir / "WELCOME.MSG"));
}

// With hard links unprotected, anyone who may write the directory can give
// someone else's file a name there; a Sysop uses a symbolic link instead.
TEST(Links, AFileWithASecondNameIsRefused) {
  struct Case {
    const char* name;
    const char* other_name;  // in the directory, or elsewhere
    bool elsewhere;
  };
  for (const Case& c : {Case{"WELCOME.ANS", "secret", true},
                        Case{"WELCOME.MSG", "secret", true},
                        Case{"WELCOME.MSG", "WELCOME.ANS", false}}) {
    SCOPED_TRACE(std::string(c.name) + " also named " + c.other_name);
    TempDir dir;
    TempDir elsewhere;
    const TempDir& home = c.elsewhere ? elsewhere : dir;
    home.Write(c.other_name, "someone else's file");
    fs::create_hard_link(home / c.other_name, dir / c.name);
    const RunResult run = RunTool(dir, {.date = kDate});
    // Both names of one file in the directory: WELCOME.ANS is refused
    // first.
    ExpectFailure(run, "Path/File access error",
                  c.elsewhere ? OpenOf(c.name) : kOpenAnsi);
    EXPECT_EQ(home.Read(c.other_name), "someone else's file");
    if (std::string(c.name) == "WELCOME.ANS") {
      EXPECT_FALSE(dir.Exists("WELCOME.MSG"));
    } else if (c.elsewhere) {
      EXPECT_EQ(dir.Read("WELCOME.ANS"), "");  // opened, closed unwritten
    }
  }
}

// Only a file with no write bit at all is read-only: one that only its
// owner may write is written by its owner, root included.
TEST(Permissions, AFileOnlyRootMayWriteIsWrittenByRoot) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root";
  TempDir dir;
  dir.Write("WELCOME.ANS", "yesterday's screen, longer than the notice...");
  fs::permissions(dir / "WELCOME.ANS",
                  fs::perms::owner_read | fs::perms::owner_write);
  const RunResult run = RunTool(dir, {.date = kDate});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  EXPECT_EQ(dir.Read("WELCOME.ANS"), Notice());
}

// A descriptor closed at the end of its scope.
struct Descriptor {
  int fd;
  explicit Descriptor(int opened) : fd(opened) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

std::string ReadAt(int directory, const char* name) {
  const Descriptor file(openat(directory, name, O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return "<missing>";
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(file.fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

// A chain of directories in `dir` whose path is longer than PATH_MAX, so
// that it is made and read one level at a time.
class DeepDirectory {
 public:
  static constexpr int kLevels = 50;
  static std::string Name() { return std::string(100, 'd'); }

  explicit DeepDirectory(const TempDir& dir) {
    Enter(open(dir.path().c_str(), O_DIRECTORY | O_CLOEXEC), "open");
    for (int level = 0; level < kLevels; ++level) {
      if (mkdirat(levels_.back(), Name().c_str(), 0777) != 0) {
        Failed("mkdirat");
      }
      Enter(openat(levels_.back(), Name().c_str(), O_DIRECTORY | O_CLOEXEC),
            "openat");
    }
  }
  ~DeepDirectory() {
    for (int level : levels_) close(level);
  }
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  // From `dir`: over 5,000 characters.
  static std::string Path() {
    std::string path = Name();
    for (int level = 1; level < kLevels; ++level) path += "/" + Name();
    return path;
  }
  std::string Read(const char* name) const {
    return ReadAt(levels_.back(), name);
  }

 private:
  // Says which call failed at which depth and why, and fails the test.
  [[noreturn]] void Failed(const char* call) {
    const int error = errno;
    for (const int level : levels_) close(level);
    throw std::system_error(
        error, std::generic_category(),
        std::string(call) + " at depth " + std::to_string(levels_.size()));
  }
  void Enter(int level, const char* call) {
    if (level < 0) Failed(call);
    levels_.push_back(level);
  }

  std::vector<int> levels_;
};

TEST(Directories, ACurrentDirectoryLongerThanAPathMayBe) {
  if (UnderWine()) GTEST_SKIP() << kDirectoriesUnderWine;
  TempDir dir;
  const DeepDirectory deep(dir);
  ASSERT_GT(DeepDirectory::Path().size(), 5000U);
  const RunResult run =
      RunTool(dir, {.date = kDate, .subdirectory = DeepDirectory::Path()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  EXPECT_EQ(deep.Read("WELCOME.ANS"), Notice());
  EXPECT_EQ(deep.Read("WELCOME.MSG"), Notice());
}

TEST(Directories, AParentTheUserMayNotSearch) {
  if (UnderWine()) GTEST_SKIP() << kDirectoriesUnderWine;
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to act as nobody";
  TempDir dir;
  fs::create_directories(dir / "locked/board");
  fs::permissions(dir / "locked/board", fs::perms::all);
  fs::permissions(dir / "locked", fs::perms::owner_all);
  const RunResult run = RunTool(
      dir,
      {.date = kDate, .unprivileged = true, .subdirectory = "locked/board"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ConsoleBanner());
  EXPECT_EQ(dir.Read("locked/board/WELCOME.ANS"), Notice());
  EXPECT_EQ(dir.Read("locked/board/WELCOME.MSG"), Notice());
}

TEST(Directories, ACurrentDirectoryThatNoLongerExistsIsDeviceUnavailable) {
  if (UnderWine()) GTEST_SKIP() << kDirectoriesUnderWine;
  TempDir dir;
  fs::create_directory(dir / "gone");
  const RunResult run = RunTool(
      dir, {.date = kDate, .subdirectory = "gone", .directory_removed = true});
  ExpectFailure(run, "Device unavailable", kOpenAnsi);
  EXPECT_FALSE(dir.Exists("gone"));
}

}  // namespace
}  // namespace qvd4ren::testing
