/*
 * Feeds lists of command line words to AnswerOptions on a FakeEnv and checks what comes back: the
 * exit status, the console text, the error text and the day. The tests reach it through AnswerTo,
 * whose shorter form makes a new host for each call and also holds that no operation was counted
 * on it. Expected results come in two sets, for kPosixAbout and kDosAbout, since spelling, letter
 * case, program name and line end differ between them. The help text serves as its own reference
 * for the words that print it, while separate tests check its layout.
 */
#include "welcome/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/date_today.h"
#include "host/fake/fake_env.h"
#include "tests/test_abouts.h"

namespace qvd4ren {
namespace {

using testing::kDosAbout;
using testing::kPosixAbout;

// The status the words end the process with, -1 when they ask for a run,
// what they printed, and the day the run is for.
struct Answer {
  int status;
  std::string console;
  std::string errors;
  // Empty when the process was ended and also when the run has no day named, so a test has to look
  // at `status` to tell the two apart.
  std::optional<std::string> day;  // as a date text
};

// AnswerOptions does not come back when it ends the process, so the day is stored from inside the
// callable, while the two texts are read from `env` afterwards, on either path. The caller keeps
// `env` and can limit it before the call.
Answer AnswerTo(const std::vector<const char*>& words, const About& about,
                FakeEnv& env) {
  Answer answer{};
  answer.status = ExitStatusOf([&] {
    const std::optional<LocalDate> day = AnswerOptions(env, words, about);
    if (day) answer.day = DateText(*day);
  });
  answer.console = env.console;
  answer.errors = env.errors;
  return answer;
}

// The checks here are EXPECT and not ASSERT, because gtest's ASSERT macros return without a value
// and so cannot stand in a function that returns one.
Answer AnswerTo(const std::vector<const char*>& words, const About& about) {
  FakeEnv env;
  Answer answer = AnswerTo(words, about, env);
  // Nothing but the console: no clock, no file.
  EXPECT_EQ(env.operations, 0U);
  EXPECT_TRUE(env.files.empty());
  return answer;
}

// Tests that only ask whether a word gives help compare with this, so a new wording of the help
// needs no change in them.
std::string Help(const About& about) {
  return AnswerTo({"--help"}, about).console;
}

// Letter case is ignored only where slash options exist: --HELP, -H and /? are answered here for
// kDosAbout, and the next test holds that kPosixAbout takes the same three as ordinary words.
TEST(CommandLine, HelpAndVersionEndWithStatusZeroAndTouchNothing) {
  for (const auto& [about, words] :
       std::vector<std::pair<About, std::vector<const char*>>>{
           {kPosixAbout, {"--help", "-h", "--version"}},
           {kDosAbout,
            {"--help", "-h", "/?", "--version", "--HELP", "-H",
             "--Version"}}}) {
    for (const char* word : words) {
      const Answer answer = AnswerTo({word}, about);
      EXPECT_EQ(answer.status, 0) << word;
      EXPECT_FALSE(answer.console.empty()) << word;
      EXPECT_EQ(answer.errors, "") << word;
    }
  }
}

// Near misses: a word must match whole, so --hel, --helpme and --version=1 are no options. With
// slash options the day is joined by a colon, which leaves /date=06-04-1994 an ordinary word.
TEST(CommandLine, EveryOtherWordAsksForARun) {
  for (const auto& [about, words] :
       std::vector<std::pair<About, std::vector<const char*>>>{
           {kPosixAbout,
            {"", "-", "--", "-hh", "--helpme", "--hel", "--HELP", "-H", "/?",
             "--version=1", "3", "C:\\BBS", "--dates", "--dat", "-date", "-d",
             "--DATE", "/date", "/DATE:06-04-1994"}},
           {kDosAbout,
            {"", "/", "/??", "?", "-?", "/h", "--versions", "1", "/dates",
             "/dat", "/date=06-04-1994", "-date", "date:06-04-1994"}}}) {
    for (const char* word : words) {
      const Answer answer = AnswerTo({word}, about);
      EXPECT_EQ(answer.status, -1) << word;
      EXPECT_EQ(answer.console, "") << word;
      EXPECT_EQ(answer.errors, "") << word;
      EXPECT_EQ(answer.day, std::nullopt) << word;
    }
  }
  EXPECT_EQ(AnswerTo({}, kPosixAbout).status, -1);
}

TEST(CommandLine, AnOptionAmongOtherWordsIsAnswered) {
  EXPECT_EQ(AnswerTo({"3", "--help"}, kPosixAbout).console, Help(kPosixAbout));
  // The first that asks decides.
  EXPECT_EQ(AnswerTo({"x", "--version", "--help"}, kPosixAbout).console,
            "qvd4ren 9.8.7 for Linux amd64\n");
  EXPECT_EQ(AnswerTo({"-h", "--version"}, kPosixAbout).console,
            Help(kPosixAbout));
}

TEST(CommandLine, VersionNamesTheReleaseAndThePlatform) {
  EXPECT_EQ(AnswerTo({"--version"}, kPosixAbout).console,
            "qvd4ren 9.8.7 for Linux amd64\n");
  EXPECT_EQ(AnswerTo({"--VERSION"}, kDosAbout).console,
            "QVD4REN 9.8.7 for DOS\r\n");
}

TEST(CommandLine, EveryHelpWordGivesTheSameHelp) {
  for (const char* word : {"-h", "/?", "-H", "--Help"}) {
    EXPECT_EQ(AnswerTo({word}, kDosAbout).console, Help(kDosAbout)) << word;
  }
  EXPECT_EQ(AnswerTo({"-h"}, kPosixAbout).console, Help(kPosixAbout));
}

// The lines of `text`, each ended by `end`.
std::vector<std::string> LinesOf(const std::string& text,
                                 const std::string& end) {
  std::vector<std::string> lines;
  // With "a\r\nb\r\n" and "\r\n", `stop` is 1 and then 4, and `start` goes 0, 3, 6. Six is the
  // size, so the last line end adds no empty line.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t stop = text.find(end, start);
    // The break is needed: npos plus the length of `end` would wrap round to a small `start`, and
    // the loop would go through the text again.
    if (stop == std::string::npos) {
      ADD_FAILURE() << "no line end after: " << text.substr(start);
      break;
    }
    lines.push_back(text.substr(start, stop - start));
    start = stop + end.size();
  }
  return lines;
}

// Lines the platform's console shows as they are: its own line end, and
// none as wide as a console of 80 columns, which would wrap it.
TEST(CommandLine, HelpFitsTheConsoleInThePlatformsLineEnds) {
  for (const About& about : {kPosixAbout, kDosAbout}) {
    const std::string help = Help(about);
    const std::string end(about.line_end);
    ASSERT_TRUE(help.ends_with(end));
    const std::vector<std::string> lines = LinesOf(help, end);
    for (const std::string& line : lines) {
      EXPECT_LT(line.size(), 80U) << line;
      // LinesOf has cut out the proper line ends, so what is found here is one of the wrong kind:
      // a lone "\n" in the DOS text, or a "\r" before the "\n" in the other.
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
    EXPECT_GT(lines.size(), 5U);
    EXPECT_LE(lines.size(), 20U) << "short enough to read on one screen";
    EXPECT_NE(help.find(about.documents), std::string::npos);
    EXPECT_NE(help.find("WELCOME.ANS"), std::string::npos);
    EXPECT_NE(help.find("current directory"), std::string::npos);
    EXPECT_NE(help.find("Exit status"), std::string::npos);
    EXPECT_NE(help.find("MM-DD-YYYY"), std::string::npos);
  }
  EXPECT_NE(Help(kDosAbout).find("/?"), std::string::npos);
  EXPECT_NE(Help(kDosAbout).find("/DATE"), std::string::npos);
  // The slash spellings are ordinary words here, so the help must not offer them.
  EXPECT_EQ(Help(kPosixAbout).find("/?"), std::string::npos);
  EXPECT_EQ(Help(kPosixAbout).find("/DATE"), std::string::npos);
}

// Each option of the list under the usage line, "  -h, --help  show...",
// is named in the usage line.
TEST(CommandLine, TheUsageLineNamesEveryOptionListed) {
  for (const About& about : {kPosixAbout, kDosAbout}) {
    const std::vector<std::string> lines =
        LinesOf(Help(about), std::string(about.line_end));
    ASSERT_FALSE(lines.empty());
    const std::string& usage = lines.front();
    // The usage line's words, between blanks, brackets and bars.
    std::vector<std::string> named;
    std::string word;
    // The added blank ends the last word, which would otherwise never be stored. "[-h|--help]"
    // gives "-h" and "--help".
    for (const char c : usage + " ") {
      if (c == ' ' || c == '[' || c == ']' || c == '|') {
        if (!word.empty()) named.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    std::size_t options = 0;
    for (const std::string& line : lines) {
      if (!line.starts_with("  -") && !line.starts_with("  /")) continue;
      // The names run from the indent to the next double blank: in "  -h, --help  show..." that is
      // found at 12, so ten characters are taken, "-h, --help". Without a double blank the count
      // is still huge, and substr takes the rest of the line.
      std::istringstream names(line.substr(2, line.find("  ", 2) - 2));
      for (std::string name; names >> name;) {
        if (name.ends_with(',')) name.pop_back();
        // The form of the day stands among the names but is not an option, so it is neither
        // counted nor looked up.
        if (name == "MM-DD-YYYY") continue;
        ++options;
        EXPECT_NE(std::find(named.begin(), named.end(), name), named.end())
            << name << " is not in: " << usage;
      }
    }
    // Counts names, not lines, so "-h, --help" makes two. Without this the test would pass with
    // nothing compared if the list's indent changed.
    EXPECT_EQ(options, about.slash_options ? 6U : 4U) << usage;
  }
}

// A help or version text that standard output does not take: none of it,
// or only some, as a full disk or a closed pipe take.
TEST(CommandLine, HelpOrVersionThatCannotBeWrittenEndsWithStatusOne) {
  for (const About& about : {kPosixAbout, kDosAbout}) {
    for (const char* word : {"--help", "--version"}) {
      // Ten bytes are fewer than either text has, so the second round always stops partway
      // through.
      for (const std::size_t free_bytes : {0U, 10U}) {
        FakeEnv env;
        env.console_free_bytes = free_bytes;
        const Answer answer = AnswerTo({word}, about, env);
        EXPECT_EQ(answer.status, 1) << word << free_bytes;
        EXPECT_EQ(answer.errors, std::string(about.name) +
                                     ": cannot write to standard output" +
                                     std::string(about.line_end))
            << word << free_bytes;
        // What was taken before the failure stays on the console, and nothing is added to it; the
        // report goes to the error text alone.
        EXPECT_EQ(answer.console.size(), free_bytes);
      }
    }
  }
}

struct DateCase {
  std::vector<const char*> words;
  const char* day;
};

// A day may be the next word or follow an equals sign, other words around it are passed over, and
// the last day given counts.
TEST(CommandLine, TheDateOptionNamesTheDayOfTheRun) {
  const std::vector<DateCase> posix = {
      {{"--date", "06-04-1994"}, "06-04-1994"},
      {{"--date=06-04-1994"}, "06-04-1994"},
      {{"3", "--date", "12-31-1996", "-x"}, "12-31-1996"},
      // The last one given, as for any option given twice.
      {{"--date", "01-20-1993", "--date=01-20-1997"}, "01-20-1997"},
      {{"--date", "02-29-2000"}, "02-29-2000"},
      // Before the calendar, as a clock could show it: the year floor.
      {{"--date", "02-31-1500"}, "02-31-1500"},
  };
  for (const DateCase& c : posix) {
    const Answer answer = AnswerTo(c.words, kPosixAbout);
    EXPECT_EQ(answer.status, -1) << c.day;
    // Comparing the optional itself also fails when no day came back, so it needs no check of its
    // own first.
    EXPECT_EQ(answer.day, c.day);
    EXPECT_EQ(answer.console + answer.errors, "") << c.day;
  }
  // Both spellings work here in any letter case, and the last day counts even when the two options
  // are written differently.
  const std::vector<DateCase> slash = {
      {{"/DATE", "06-04-1994"}, "06-04-1994"},
      {{"/DATE:06-04-1994"}, "06-04-1994"},
      {{"/date:06-04-1994"}, "06-04-1994"},
      {{"/Date", "06-04-1994"}, "06-04-1994"},
      {{"--date", "06-04-1994"}, "06-04-1994"},
      {{"--DATE=06-04-1994"}, "06-04-1994"},
      {{"/DATE:01-20-1993", "/date", "12-31-1996"}, "12-31-1996"},
  };
  for (const DateCase& c : slash) {
    const Answer answer = AnswerTo(c.words, kDosAbout);
    EXPECT_EQ(answer.status, -1) << c.words.front();
    EXPECT_EQ(answer.day, c.day) << c.words.front();
    EXPECT_EQ(answer.console + answer.errors, "") << c.words.front();
  }
}

// Every date option must have a good day, not just the one that would count: a bad day is refused
// before a good one and after it. Month and day need two digits each, so 6-4-1994 is refused too.
TEST(CommandLine, ADateOptionWithoutADayEndsWithStatusTwo) {
  const std::string posix_line =
      "qvd4ren: --date takes a day as MM-DD-YYYY, such as 06-04-1994\n";
  const std::vector<std::vector<const char*>> posix = {
      {"--date", "13-01-1994"},
      {"--date", "02-30-1994"},
      {"--date", "1994-06-04"},
      {"--date", "6-4-1994"},
      {"--date", ""},
      {"--date="},
      {"--date"},
      {"x", "--date"},
      {"--date=13-01-1994"},
      {"--date", "06-04-1994x"},
      {"--date", "06-04-1994", "--date", "02-30-1994"},
      {"--date=02-30-1994", "--date", "06-04-1994"},
      {"--date", "--date", "06-04-1994"},
  };
  for (const std::vector<const char*>& words : posix) {
    const Answer answer = AnswerTo(words, kPosixAbout);
    EXPECT_EQ(answer.status, 2) << words.back();
    EXPECT_EQ(answer.errors, posix_line) << words.back();
    EXPECT_EQ(answer.console, "") << words.back();
  }
  // One line serves both spellings, whichever of them was given.
  const std::string slash_line =
      "QVD4REN: /DATE and --date take a day as MM-DD-YYYY, such as "
      "06-04-1994\r\n";
  const std::vector<std::vector<const char*>> slash = {
      {"/DATE", "13-01-1994"},
      {"/DATE:02-30-1994"},
      {"/date"},
      {"/DATE:"},
      {"--date"},
      {"--DATE=6-4-1994"},
  };
  for (const std::vector<const char*>& words : slash) {
    const Answer answer = AnswerTo(words, kDosAbout);
    EXPECT_EQ(answer.status, 2) << words.back();
    EXPECT_EQ(answer.errors, slash_line) << words.back();
    EXPECT_EQ(answer.console, "") << words.back();
  }
}

// A bad or missing day must not be reported until all the words have been searched for help or
// version. In "--date --help" the second word is therefore answered as an option, not refused as a
// day.
TEST(CommandLine, HelpAndVersionWinOverADate) {
  for (const std::vector<const char*>& words :
       std::vector<std::vector<const char*>>{{"--date", "06-04-1994", "--help"},
                                             {"--date", "13-01-1994", "-h"},
                                             {"--help", "--date"},
                                             {"--date", "--help"}}) {
    const Answer answer = AnswerTo(words, kPosixAbout);
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.console, Help(kPosixAbout));
    EXPECT_EQ(answer.errors, "");
  }
  EXPECT_EQ(AnswerTo({"/DATE:bad", "/?"}, kDosAbout).console, Help(kDosAbout));
  EXPECT_EQ(AnswerTo({"--date=bad", "--version"}, kPosixAbout).console,
            "qvd4ren 9.8.7 for Linux amd64\n");
}

}  // namespace
}  // namespace qvd4ren
