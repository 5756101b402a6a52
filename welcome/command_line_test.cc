/*
 * Runs AnswerOptions against a fake environment and checks the exit status and console text for
 * two made-up builds, one with slash options and one without. The tests go through AnswerTo, which
 * gives each call a new FakeEnv and also checks that no file or other operation was used. The text
 * printed for --help serves as the reference for the other help spellings, and its layout has a
 * test of its own.
 */
#include "welcome/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/fake/fake_env.h"

namespace qvd4ren {
namespace {

// The two builds differ in line end and in `slash_options`, the flag that turns on both "/?" and
// matching in either case.
constexpr About kPosix = {.name = "qvd4ren",
                          .version = "9.8.7",
                          .platform = "Linux amd64",
                          .documents = "The manual: man qvd4ren",
                          .line_end = "\n",
                          .slash_options = false};
constexpr About kDos = {.name = "QVD4REN",
                        .version = "9.8.7",
                        .platform = "DOS",
                        .documents = "More in README.TXT.",
                        .line_end = "\r\n",
                        .slash_options = true};

// The status the words end the process with, -1 when they ask for a run,
// and what they printed.
struct Answer {
  int status;
  std::string console;
};

// The caller owns `env`, so it can still look at what the call touched after the answer is back.
Answer AnswerTo(const std::vector<const char*>& words, const About& about,
                FakeEnv& env) {
  const int status = ExitStatusOf([&] { AnswerOptions(env, words, about); });
  return {status, env.console};
}

Answer AnswerTo(const std::vector<const char*>& words, const About& about) {
  // New for each call, so the console text comes from this one command line.
  FakeEnv env;
  Answer answer = AnswerTo(words, about, env);
  // Nothing but the console: no clock, no file.
  EXPECT_EQ(env.operations, 0U);
  EXPECT_TRUE(env.files.empty());
  return answer;
}

std::string Help(const About& about) {
  return AnswerTo({"--help"}, about).console;
}

TEST(CommandLine, HelpAndVersionEndWithStatusZeroAndTouchNothing) {
  for (const auto& [about, words] :
       std::vector<std::pair<About, std::vector<const char*>>>{
           {kPosix, {"--help", "-h", "--version"}},
           {kDos,
            {"--help", "-h", "/?", "--version", "--HELP", "-H",
             "--Version"}}}) {
    for (const char* word : words) {
      const Answer answer = AnswerTo({word}, about);
      EXPECT_EQ(answer.status, 0) << word;
      EXPECT_FALSE(answer.console.empty()) << word;
    }
  }
}

// These are near misses for the matcher: "--hel" ends before the option does, "-hh" runs past its
// end, and "" matches no character at all. "--HELP", "-H" and "/?" are in the first list because
// that build has `slash_options` off; for the other build they ask for help.
TEST(CommandLine, EveryOtherWordAsksForARun) {
  for (const auto& [about, words] :
       std::vector<std::pair<About, std::vector<const char*>>>{
           {kPosix,
            {"", "-", "--", "-hh", "--helpme", "--hel", "--HELP", "-H", "/?",
             "--version=1", "3", "C:\\BBS"}},
           {kDos, {"", "/", "/??", "?", "-?", "/h", "--versions", "1"}}}) {
    for (const char* word : words) {
      const Answer answer = AnswerTo({word}, about);
      EXPECT_EQ(answer.status, -1) << word;
      EXPECT_EQ(answer.console, "") << word;
    }
  }
  // With no words at all the loop has nothing to answer, and the call returns.
  EXPECT_EQ(AnswerTo({}, kPosix).status, -1);
}

TEST(CommandLine, AnOptionAmongOtherWordsIsAnswered) {
  // "3" asks for nothing and is passed over without leaving a trace in the output.
  EXPECT_EQ(AnswerTo({"3", "--help"}, kPosix).console, Help(kPosix));
  // The first that asks decides.
  EXPECT_EQ(AnswerTo({"x", "--version", "--help"}, kPosix).console,
            "qvd4ren 9.8.7 for Linux amd64\n");
  // The reverse order of the case above: now help comes first, and no version line may follow it.
  EXPECT_EQ(AnswerTo({"-h", "--version"}, kPosix).console, Help(kPosix));
}

TEST(CommandLine, VersionNamesTheReleaseAndThePlatform) {
  EXPECT_EQ(AnswerTo({"--version"}, kPosix).console,
            "qvd4ren 9.8.7 for Linux amd64\n");
  // Matching in either case affects only what is typed; the name is printed as the build spells
  // it.
  EXPECT_EQ(AnswerTo({"--VERSION"}, kDos).console, "QVD4REN 9.8.7 for DOS\r\n");
}

TEST(CommandLine, EveryHelpWordGivesTheSameHelp) {
  for (const char* word : {"-h", "/?", "-H", "--Help"}) {
    EXPECT_EQ(AnswerTo({word}, kDos).console, Help(kDos)) << word;
  }
  EXPECT_EQ(AnswerTo({"-h"}, kPosix).console, Help(kPosix));
}

// Lines the platform's console shows as they are: its own line end, and
// none as wide as a console of 80 columns, which would wrap it.
TEST(CommandLine, HelpFitsTheConsoleInThePlatformsLineEnds) {
  for (const About& about : {kPosix, kDos}) {
    const std::string help = Help(about);
    const std::string end(about.line_end);
    ASSERT_TRUE(help.ends_with(end));
    std::size_t lines = 0;
    // Walks the text one line end at a time. The help has 15 lines: the usage, seven of
    // description, two of options, four on the status and one from `documents`.
    for (std::size_t start = 0; start < help.size(); ++lines) {
      const std::size_t stop = help.find(end, start);
      // Must stop the test here, as a `stop` of npos would make the next start meaningless.
      ASSERT_NE(stop, std::string::npos);
      const std::string line = help.substr(start, stop - start);
      EXPECT_LT(line.size(), 80U) << line;
      // Finds a line end of the wrong kind: a lone LF where CR LF is due, or a CR left before a
      // LF.
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
      start = stop + end.size();
    }
    EXPECT_GT(lines, 5U);
    EXPECT_LE(lines, 20U) << "short enough to read on one screen";
    EXPECT_NE(help.find(about.documents), std::string::npos);
    // The search does not join lines, so rewrapping the help in the middle of one of these phrases
    // fails the test.
    EXPECT_NE(help.find("WELCOME.ANS"), std::string::npos);
    EXPECT_NE(help.find("current directory"), std::string::npos);
    EXPECT_NE(help.find("Exit status"), std::string::npos);
  }
  // The usage line and the option list both depend on `slash_options`, so a build without it must
  // not mention "/?" anywhere.
  EXPECT_NE(Help(kDos).find("/?"), std::string::npos);
  EXPECT_EQ(Help(kPosix).find("/?"), std::string::npos);
}

}  // namespace
}  // namespace qvd4ren
