// Each case of the DOS table on the runner that instantiates it: the
// version DOS reported, each step's output, screen and exit status (read
// through IF ERRORLEVEL), and every entry of the board afterwards.
#include <regex>
#include <set>
#include <string>

#include "tests/dos_cases.h"
#include "tests/dos_runner.h"

namespace qvd4ren::testing {

std::optional<DosVersion> VersionIn(const std::string& said) {
  static const std::regex version("DOS version ([0-9]+)\\.([0-9]+)");
  std::smatch match;
  if (!std::regex_search(said, match, version)) return std::nullopt;
  return DosVersion{std::stoi(match[1]), std::stoi(match[2])};
}

namespace {

// The board as the runner read it back before the steps: the case's own,
// and beside it only the fill that takes the space it leaves.
void ExpectBoardAsSetUp(const Listing& before, const Board& board) {
  Listing set_up;
  for (const BoardFile& file : board.files) {
    set_up[file.name] = {.bytes = file.bytes, .read_only = file.read_only};
  }
  for (const std::string& name : board.directories) {
    set_up[name] = {.directory = true};
  }
  Listing seen = before;
  if (board.free_clusters) {
    EXPECT_EQ(seen.erase("FILL"), 1U) << "no FILL";
  }
  EXPECT_EQ(seen, set_up) << "the board before the steps";
}

TEST_P(DosCaseTest, ShowsAndLeavesWhatItMust) {
  const DosRunner& runner = *GetParam().runner;
  const DosCase& c = GetParam().c;
  if (const auto limit = runner.Limit(c)) GTEST_SKIP() << *limit;
  const CaseRun run = runner.Run(c);
  if (HasFailure()) return;
  ExpectBoardAsSetUp(run.before, c.board);
  EXPECT_EQ(run.version, c.version.value_or(runner.OwnVersion()))
      << "the version DOS reported";
  ASSERT_EQ(run.steps.size(), c.steps.size());
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    const StepRun& seen = run.steps[i];
    const bool shown = step.console != Step::Console::kCaptured;
    EXPECT_EQ(seen.status, step.status) << "step " << i;
    EXPECT_EQ(seen.output, shown ? ScreenOf(step.output) : step.output)
        << "step " << i << (shown ? ", the screen at its end" : "");
    if (step.console == Step::Console::kWaitsForKey &&
        runner.SeesTheWaitingScreen()) {
      EXPECT_EQ(seen.waiting_screen, ScreenOf(step.output))
          << "step " << i << ", the screen while it waited for its key";
    }
  }
  const Listing expected = ListingAfter(run.before, c);
  std::set<std::string> names;
  for (const auto& [name, entry] : expected) names.insert(name);
  for (const auto& [name, entry] : run.after) names.insert(name);
  for (const std::string& name : names) {
    const auto want = expected.find(name);
    const auto got = run.after.find(name);
    if (want == expected.end()) {
      ADD_FAILURE() << name << " should not be there, but is "
                    << ::testing::PrintToString(got->second);
    } else if (got == run.after.end()) {
      ADD_FAILURE() << name << " is missing, should be "
                    << ::testing::PrintToString(want->second);
    } else {
      EXPECT_EQ(got->second, want->second) << name;
    }
  }
}

}  // namespace
}  // namespace qvd4ren::testing
