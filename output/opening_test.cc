// Which existing files are refused, and what happens when a file comes or
// goes between the look and the create, through the host in memory: the
// same on every host, since the hosts only report what they find.
#include "output/opening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/fake/fake_env.h"
#include "output/line_writer.h"
#include "output/run_error.h"
#include "tests/raised_error.h"

namespace qvd4ren {
namespace {

using Access = FileFacts::Access;
using Kind = FileFacts::Kind;
using testing::RaisedError;

constexpr const char* kAns = "/board/WELCOME.ANS";
constexpr const char* kMsg = "/board/WELCOME.MSG";

// A directory that no one but root and the tool's user may write.
constexpr FileFacts kOwnDirectory{.kind = Kind::kDirectory,
                                  .others = Access::kRead};

TEST(JudgeExisting, RefusesWhatThereIsNoRightToWrite) {
  struct Case {
    const char* what;
    FileFacts facts;
    FileFault verdict;
  };
  using enum FileFault;
  for (const Case& c : {
           Case{"a plain file", {}, kNone},
           Case{"a directory", {.kind = Kind::kDirectory}, kAccessDenied},
           Case{"a second name", {.names = 2}, kAccessDenied},
           Case{"read-only", {.read_only = true}, kAccessDenied},
           Case{"another's file", {.trusted_owner = false}, kNone},
           Case{"a file others may write", {.others = Access::kWrite}, kNone},
           Case{"an own device", {.kind = Kind::kOther}, kNone},
           // /dev/null, which anyone may open.
           Case{"an own device others may write",
                {.kind = Kind::kOther, .others = Access::kWrite},
                kNone},
           Case{"another's device",
                {.kind = Kind::kOther, .trusted_owner = false},
                kAccessDenied},
           Case{"a read-only device",
                {.kind = Kind::kOther, .read_only = true},
                kAccessDenied},
           Case{"an own FIFO only its owner may open",
                {.kind = Kind::kFifo},
                kNone},
           Case{"an own FIFO others may read",
                {.kind = Kind::kFifo, .others = Access::kRead},
                kAccessDenied},
           Case{"an own FIFO others may write",
                {.kind = Kind::kFifo, .others = Access::kWrite},
                kAccessDenied},
           Case{"another's FIFO only its owner may open",
                {.kind = Kind::kFifo, .trusted_owner = false},
                kAccessDenied},
           Case{"a FIFO with a second name",
                {.kind = Kind::kFifo, .names = 2},
                kAccessDenied},
           Case{"a read-only FIFO",
                {.kind = Kind::kFifo, .read_only = true},
                kAccessDenied},
       }) {
    // Opened as it was looked at: its name, and so its directory, does not
    // count.
    EXPECT_EQ(JudgeExisting(c.facts, nullptr), c.verdict) << c.what;
  }
}

// The directories a name may stand in, as a host reports them.
struct Place {
  const char* what;
  FileFacts facts;
};
constexpr Place kOnlyRootAndToolUserMayWrite{"root's or the tool user's, 0755",
                                             kOwnDirectory};
constexpr Place kGroupMayWrite{
    "the tool user's, 0775",
    {.kind = Kind::kDirectory, .others = Access::kWrite}};
constexpr Place kGroupMayWriteSticky{
    "the tool user's, 1775",
    {.kind = Kind::kDirectory, .others = Access::kWrite, .sticky = true}};
// The bits of everyone, or an access control list that lets another user
// write: the host reports both alike.
constexpr Place kAnyoneMayWrite{
    "root's, 0777", {.kind = Kind::kDirectory, .others = Access::kWrite}};
constexpr Place kAnyoneMayWriteSticky{
    "root's, 1777",
    {.kind = Kind::kDirectory, .others = Access::kWrite, .sticky = true}};
constexpr Place kAnotherUsers{"another user's, 0755",
                              {.kind = Kind::kDirectory,
                               .trusted_owner = false,
                               .others = Access::kRead}};
constexpr Place kAnotherUsersSticky{"another user's, 1777",
                                    {.kind = Kind::kDirectory,
                                     .trusted_owner = false,
                                     .others = Access::kWrite,
                                     .sticky = true}};

// An existing file that the host can open again only by its name (no
// /proc) is opened only where no one else can put another at that name
// meanwhile: a sticky directory does not stop its owner's own swaps.
TEST(JudgeExisting, AFileOpenedByItsNameAgainOnlyWhereNoOneElseMayWrite) {
  const struct {
    Place place;
    FileFault verdict;
  } cases[] = {
      {kOnlyRootAndToolUserMayWrite, FileFault::kNone},
      {kGroupMayWrite, FileFault::kAccessDenied},
      {kGroupMayWriteSticky, FileFault::kAccessDenied},
      {kAnyoneMayWrite, FileFault::kAccessDenied},
      {kAnyoneMayWriteSticky, FileFault::kAccessDenied},
      {kAnotherUsers, FileFault::kAccessDenied},
  };
  for (const auto& c : cases) {
    for (const Kind kind : {Kind::kRegular, Kind::kFifo, Kind::kOther}) {
      EXPECT_EQ(JudgeExisting({.kind = kind, .reopened_by_name = true},
                              &c.place.facts),
                c.verdict)
          << c.place.what << ", kind " << static_cast<int>(kind);
    }
  }
  // A host that gave no directory gave no reason to trust the name.
  EXPECT_EQ(JudgeExisting({.reopened_by_name = true}, nullptr),
            FileFault::kAccessDenied);
  EXPECT_EQ(JudgeExisting({.kind = Kind::kLink}, nullptr),
            FileFault::kAccessDenied);
}

// Who may have given a link its name: whoever may write its directory,
// but where the directory is sticky, only the link's owner, the
// directory's and root. Each cell is a link of that owner at WELCOME.ANS,
// to a file that exists and, at WELCOME.MSG, to one that does not.
TEST(OpenForOutput, ALinkIsFollowedOnlyWhereNoOneElseCanHaveNamedIt) {
  enum Owner { kRoot, kToolUser, kDirectorysOwner, kAnother };
  const struct {
    Place place;
    bool followed[4];  // by Owner
  } rows[] = {
      {kOnlyRootAndToolUserMayWrite, {true, true, true, false}},
      {kGroupMayWrite, {false, false, false, false}},
      {kGroupMayWriteSticky, {true, true, true, false}},
      {kAnyoneMayWrite, {false, false, false, false}},
      {kAnyoneMayWriteSticky, {true, true, true, false}},
      {kAnotherUsers, {false, false, false, false}},
      {kAnotherUsersSticky, {false, false, false, false}},
  };
  constexpr const char* kOwners[] = {"root", "the tool's user",
                                     "the directory's owner", "another user"};
  constexpr const char* kSiteConf = "/srv/bbs/etc/site.conf";
  constexpr const char* kNewFile = "/srv/bbs/etc/new";
  for (const auto& row : rows) {
    for (const Owner owner : {kRoot, kToolUser, kDirectorysOwner, kAnother}) {
      SCOPED_TRACE(std::string(kOwners[owner]) + "'s link in " +
                   row.place.what);
      const FileFacts link{
          .kind = Kind::kLink,
          .trusted_owner = owner == kDirectorysOwner
                               ? row.place.facts.trusted_owner
                               : owner != kAnother,
      };
      FakeEnv env;
      env.facts["/board"] = row.place.facts;
      env.files[kSiteConf] = "the site's settings";
      env.links[kAns] = kSiteConf;
      env.facts[kAns] = link;
      env.links[kMsg] = kNewFile;
      env.facts[kMsg] = link;
      const Opening ansi = OpenForOutput(env, "WELCOME.ANS");
      const Opening plain = OpenForOutput(env, "WELCOME.MSG");
      if (row.followed[owner]) {
        ASSERT_EQ(ansi.opened.fault, FileFault::kNone);
        ASSERT_EQ(plain.opened.fault, FileFault::kNone);
        EXPECT_EQ(env.history, (std::vector<std::string>{
                                   "open WELCOME.ANS", "create WELCOME.MSG"}));
        EXPECT_TRUE(env.files.contains(kNewFile));
        EXPECT_EQ(env.Close(ansi.opened.handle), FileFault::kNone);
        EXPECT_EQ(env.Close(plain.opened.handle), FileFault::kNone);
      } else {
        EXPECT_EQ(ansi.opened.fault, FileFault::kAccessDenied);
        EXPECT_EQ(plain.opened.fault, FileFault::kAccessDenied);
        EXPECT_EQ(env.history,
                  (std::vector<std::string>{"refuse WELCOME.ANS",
                                            "refuse WELCOME.MSG"}));
        EXPECT_FALSE(env.files.contains(kNewFile));
      }
      EXPECT_EQ(env.files[kSiteConf], "the site's settings");
      EXPECT_EQ(env.open_handles(), 0U);
    }
  }
}

TEST(OpenForOutput, EveryLinkOfAChainIsJudgedInItsOwnDirectory) {
  // WELCOME.ANS -> /srv/screens/ansi -> /srv/real/ansi, each link root's.
  for (const bool open_to_all : {false, true}) {
    SCOPED_TRACE(open_to_all ? "/srv/screens 0777" : "/srv/screens 0755");
    FakeEnv env;
    env.links[kAns] = "/srv/screens/ansi";
    env.links["/srv/screens/ansi"] = "/srv/real/ansi";
    env.files["/srv/real/ansi"] = "yesterday's screen";
    env.facts["/srv/screens"] =
        open_to_all ? kAnyoneMayWrite.facts : kOwnDirectory;
    const Opening opening = OpenForOutput(env, "WELCOME.ANS");
    EXPECT_EQ(env.judged.size(), open_to_all ? 2U : 3U);
    if (open_to_all) {
      EXPECT_EQ(opening.opened.fault, FileFault::kAccessDenied);
    } else {
      ASSERT_EQ(opening.opened.fault, FileFault::kNone);
      EXPECT_EQ(env.Close(opening.opened.handle), FileFault::kNone);
    }
    EXPECT_EQ(env.files["/srv/real/ansi"], "yesterday's screen");
  }
}

TEST(OpenForOutput, ALinkWithASecondNameIsNotFollowed) {
  FakeEnv env;
  env.links[kAns] = "/srv/bbs/etc/site.conf";
  env.files["/srv/bbs/etc/site.conf"] = "the site's settings";
  env.facts[kAns] = {.kind = Kind::kLink, .names = 2};
  EXPECT_EQ(OpenForOutput(env, "WELCOME.ANS").opened.fault,
            FileFault::kAccessDenied);
  EXPECT_EQ(env.history, std::vector<std::string>{"refuse WELCOME.ANS"});
}

// As the Windows host shows a link: without its directory, whose rights it
// does not read. Whoever owns it, and wherever it leads, it is refused, at
// the look or at the create, and nothing is opened or made through it.
TEST(OpenForOutput, ALinkWhoseDirectoryTheHostCannotTellIsNotFollowed) {
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "a dangling link" : "a link to a file");
    FakeEnv env;
    env.shows_directories = false;
    env.links[kAns] = "/board/screens/ansi";
    if (!dangling) env.files["/board/screens/ansi"] = "the Sysop's screen";
    const Opening opening = OpenForOutput(env, "WELCOME.ANS");
    EXPECT_EQ(opening.opened.fault, FileFault::kAccessDenied);
    ASSERT_EQ(env.judged.size(), 1U);
    EXPECT_EQ(env.judged[0].kind, Kind::kLink);
    EXPECT_EQ(env.history, std::vector<std::string>{"refuse WELCOME.ANS"});
    EXPECT_EQ(env.open_handles(), 0U);
    EXPECT_EQ(env.files.count("/board/screens/ansi"), dangling ? 0U : 1U);
  }
  // And a plain file there is opened as ever: it needs no directory.
  FakeEnv env;
  env.shows_directories = false;
  env.files[kAns] = "yesterday's screen";
  const Opening opening = OpenForOutput(env, "WELCOME.ANS");
  ASSERT_EQ(opening.opened.fault, FileFault::kNone);
  EXPECT_EQ(env.Close(opening.opened.handle), FileFault::kNone);
}

// A refused file is never opened, and the other file is not made: the run
// ends at the first.
TEST(OpenForOutput, ARefusedFileIsNeitherOpenedNorChanged) {
  const struct {
    const char* what;
    FileFacts facts;
  } refused[] = {
      {"a second name", {.names = 2}},
      {"read-only", {.read_only = true}},
      {"a directory", {.kind = Kind::kDirectory}},
      {"another's FIFO", {.kind = Kind::kFifo, .trusted_owner = false}},
      {"a FIFO others may open",
       {.kind = Kind::kFifo, .others = Access::kRead}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    FakeEnv env;
    env.files[kAns] = "yesterday's screen";
    env.facts[kAns] = c.facts;
    LineWriter writer(env);
    EXPECT_EQ(RaisedError(env, [&] { writer.OpenOutput("welcome.ans", 1); }),
              kPathFileAccessError);
    EXPECT_EQ(env.history, std::vector<std::string>{"refuse WELCOME.ANS"});
    EXPECT_EQ(env.files[kAns], "yesterday's screen");
    EXPECT_EQ(env.open_handles(), 0U);
  }
}

TEST(OpenForOutput, AFileMadeBetweenTheLookAndTheCreateIsOpenedAsItStands) {
  // As another node's on a network drive, or another run's on this machine.
  FakeEnv env;
  env.made_meanwhile[kAns] = "another node's screen";
  env.facts[kAns] = {.trusted_owner = false};
  const Opening opening = OpenForOutput(env, "WELCOME.ANS");
  ASSERT_EQ(opening.opened.fault, FileFault::kNone);
  EXPECT_EQ(env.history, std::vector<std::string>{"open WELCOME.ANS"});
  EXPECT_EQ(env.judged.size(), 1U);  // judged like any existing file
  EXPECT_EQ(env.Close(opening.opened.handle), FileFault::kNone);
  EXPECT_EQ(env.files[kAns], "another node's screen");
}

TEST(OpenForOutput, AFileMadeMeanwhileIsJudgedToo) {
  FakeEnv env;
  env.made_meanwhile[kMsg] = "someone's";
  env.facts[kMsg] = {.names = 2};
  LineWriter writer(env);
  writer.OpenOutput("welcome.ans", 1);
  EXPECT_EQ(RaisedError(env, [&] { writer.OpenOutput("welcome.msg", 2); }),
            kPathFileAccessError);
  EXPECT_EQ(env.files[kMsg], "someone's");
}

// A name that is taken whenever it is created and free whenever it is
// looked at.
class FlickeringName : public FakeEnv {
 public:
  int looks = 0;
  int creates = 0;
  OpenResult OpenExisting(const std::string& /*name*/,
                          Judge /*judge*/) override {
    ++looks;
    return {-1, {}, FileFault::kNotFound};
  }
  OpenResult CreateNew(const std::string& /*name*/, Judge /*judge*/) override {
    ++creates;
    return {-1, {}, FileFault::kExists};
  }
};

TEST(OpenForOutput, GivesUpOnANameThatKeepsComingAndGoing) {
  FlickeringName env;
  LineWriter writer(env);
  EXPECT_EQ(RaisedError(env, [&] { writer.OpenOutput("welcome.ans", 1); }),
            kPathFileAccessError);
  EXPECT_EQ(env.looks, kMostTurns);
  EXPECT_EQ(env.creates, kMostTurns);
}

TEST(OpenForOutput, FaultsAreTheOpensOrTheCreates) {
  FakeEnv env;
  env.files[kAns] = "old";
  env.open_fault[kAns] = FileFault::kNoHandles;
  const Opening open = OpenForOutput(env, "WELCOME.ANS");
  EXPECT_EQ(open.opened.fault, FileFault::kNoHandles);
  EXPECT_EQ(open.operation, FileOperation::kOpen);
  env.create_fault[kMsg] = FileFault::kPathNotFound;
  const Opening create = OpenForOutput(env, "WELCOME.MSG");
  EXPECT_EQ(create.opened.fault, FileFault::kPathNotFound);
  EXPECT_EQ(create.operation, FileOperation::kCreate);
}

}  // namespace
}  // namespace qvd4ren
