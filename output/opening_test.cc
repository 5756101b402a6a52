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

using Kind = FileFacts::Kind;
using testing::RaisedError;

constexpr const char* kAns = "/board/WELCOME.ANS";
constexpr const char* kMsg = "/board/WELCOME.MSG";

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
           Case{"an own FIFO or device", {.kind = Kind::kOther}, kNone},
           Case{"another's FIFO or device",
                {.kind = Kind::kOther, .trusted_owner = false},
                kAccessDenied},
           Case{"a read-only FIFO",
                {.kind = Kind::kOther, .read_only = true},
                kAccessDenied},
       }) {
    EXPECT_EQ(JudgeExisting(c.facts), c.verdict) << c.what;
  }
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
      {"another's FIFO", {.kind = Kind::kOther, .trusted_owner = false}},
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
  OpenResult CreateNew(const std::string& /*name*/) override {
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
