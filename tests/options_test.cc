// The options a Sysop tries first, on the real program of each platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/binary_run.h"
#include "tests/expected_text.h"

namespace qvd4ren::testing {
namespace {

namespace fs = std::filesystem;

// The platform of the program under test, and what --version calls it.
std::pair<HelpPlatform, std::string> PlatformOfTool() {
  const Tool& tool = TheTool();
  const std::string runner =
      tool.runner.empty() ? ""
                          : fs::path(tool.runner.front()).filename().string();
  if (UnderWine()) {
    return {HelpPlatform::kWindows,
            runner == "wine64" ? "64-bit Windows" : "32-bit Windows"};
  }
  for (const auto& [emulator, name] :
       {std::pair<const char*, const char*>{"qemu-aarch64", "arm64"},
        {"qemu-arm", "armhf"},
        {"qemu-i386", "i386"}}) {
    if (runner == emulator) {
      return {HelpPlatform::kLinux, "Linux " + std::string(name)};
    }
  }
  return {HelpPlatform::kLinux, "Linux amd64"};
}

std::vector<std::string> HelpWords() {
  std::vector<std::string> words = {"--help", "-h"};
  if (UnderWine()) words.insert(words.end(), {"/?", "--HELP", "-H"});
  return words;
}

TEST(Options, HelpPrintsTheUsageAndTouchesNothing) {
  const HelpPlatform platform = PlatformOfTool().first;
  for (const std::string& word : HelpWords()) {
    TempDir dir;
    dir.Write("WELCOME.ANS", "a screen the Sysop made by hand\r\n");
    const std::string before = DirectoryState(dir);
    const RunResult run = RunTool(dir, {.arguments = {word}});
    EXPECT_EQ(run.status, 0) << word;
    EXPECT_EQ(run.output, HelpText(platform)) << word;
    EXPECT_EQ(DirectoryState(dir), before) << word;
  }
}

TEST(Options, VersionPrintsTheReleaseAndPlatformAndTouchesNothing) {
  const auto [platform, built_for] = PlatformOfTool();
  std::vector<std::string> words = {"--version"};
  if (UnderWine()) words.emplace_back("--VERSION");
  for (const std::string& word : words) {
    TempDir dir;
    dir.Write("WELCOME.ANS", "a screen the Sysop made by hand\r\n");
    const std::string before = DirectoryState(dir);
    const RunResult run = RunTool(dir, {.arguments = {word}});
    EXPECT_EQ(run.status, 0) << word;
    EXPECT_EQ(run.output, VersionText(platform, QVD4REN_VERSION, built_for))
        << word;
    EXPECT_EQ(DirectoryState(dir), before) << word;
  }
}

// A text nobody can read has failed, as GNU tools have it; the run's own
// console output does not fail the run (see ALostConsoleChangesNothing).
TEST(Options, HelpAndVersionThatCannotBeWrittenEndWithStatusOne) {
  const std::string line =
      std::string("qvd4ren: cannot write to standard output") +
      (UnderWine() ? "\r\n" : "\n");
  for (const char* word : {"--help", "--version"}) {
    TempDir dir;
    const std::string before = DirectoryState(dir);
    const RunResult run = RunTool(
        dir,
        {.capture_errors = true, .output = Output::kFull, .arguments = {word}});
    EXPECT_EQ(run.status, 1) << word;
    EXPECT_EQ(run.errors, line) << word;
    EXPECT_EQ(DirectoryState(dir), before) << word;
  }
}

// A board's event line may pass words of its own.
TEST(Options, AnyOtherWordGivesTheNormalRun) {
  std::vector<std::vector<std::string>> lines = {
      {"--helpme"}, {"3", "-x"}, {"--", "--help-me"}, {"-"}};
  // Not an option where Sysops do not type it.
  if (!UnderWine()) lines.push_back({"/?"});
  for (const std::vector<std::string>& words : lines) {
    TempDir dir;
    dir.Write("WELCOME.ANS", "a screen the Sysop made by hand\r\n");
    const RunResult run = RunTool(dir, {.arguments = words});
    EXPECT_EQ(run.status, 0) << words.front();
    EXPECT_EQ(run.output, ConsoleBanner()) << words.front();
    EXPECT_EQ(dir.Read("WELCOME.ANS"), NormalAnsi(June4th1994()))
        << words.front();
    EXPECT_EQ(dir.Read("WELCOME.MSG"), NormalPlain(June4th1994()))
        << words.front();
  }
}

}  // namespace
}  // namespace qvd4ren::testing
