#include "tests/dos_cases.h"

#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/expect_failure.h"
#include "tests/expected_text.h"
#include "tests/screen_dates.h"

namespace qvd4ren::testing {

namespace {

using Left = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A normal run, with the words `words`.
Step Writes(const std::string& words = "") {
  return {.words = words, .output = ConsoleBanner()};
}

// A failed run: the banner and the one report of `message` at `site`.
Step Fails(const std::string& message, const CallSite& site) {
  return {.output = ConsoleBanner() + Report(message, site), .status = 1};
}

// The same on an interactive console, whose key prompt waits for a key.
Step FailsWaitingForKey(const std::string& message, const CallSite& site) {
  return {.output = ConsoleBanner() + Report(message, site) + kKeyPrompt,
          .status = 1,
          .console = Step::Console::kWaitsForKey};
}

Left Screens(const std::string& ansi, const std::string& plain) {
  return {{"WELCOME.ANS", ansi}, {"WELCOME.MSG", plain}};
}

Left ScreensOfJune4th1994() {
  return Screens(NormalAnsi(June4th1994()), NormalPlain(June4th1994()));
}

// Screens of yesterday, longer than any of today's.
Board LongerScreens() {
  return {.files = {{"WELCOME.ANS", std::string(20000, '@')},
                    {"WELCOME.MSG", std::string(20000, '@')}}};
}

// The case at each DOS version whose ways differ: 2.10, the first the tool
// runs on, with the handle calls alone; 3.30, with create-new, the
// extended error and the true name; and the runner's own, 5.00 of DOSBox,
// 7.10 of FreeDOS.
void AtEachVersion(std::vector<DosCase>& cases, const DosCase& c) {
  cases.push_back(c);
  for (const DosVersion version : {DosVersion{2, 10}, DosVersion{3, 30}}) {
    DosCase at = c;
    at.version = version;
    at.name += " " + ::testing::PrintToString(version);
    cases.push_back(at);
  }
}

// The screens of each date of the other builds' tests: in an empty
// directory, and over longer screens of yesterday.
void ScreensOfEachDate(std::vector<DosCase>& cases) {
  auto add = [&](const std::string& shown, const Left& left) {
    cases.push_back({.name = "InAnEmptyDirectory " + shown,
                     .date = shown,
                     .steps = {Writes()},
                     .left = left});
    cases.push_back({.name = "OverLongerScreens " + shown,
                     .date = shown,
                     .board = LongerScreens(),
                     .steps = {Writes()},
                     .left = left});
  };
  for (const NormalDate& d : NormalDates()) {
    add(d.counters.shown,
        Screens(NormalAnsi(d.counters), NormalPlain(d.counters)));
  }
  for (const NoticeDate& d : NoticeDates()) {
    add(d.shown, d.term_ended
                     ? Screens(TermEndedAnsi(d.shown), TermEndedPlain(d.shown))
                     : Screens(DateWrong(d.shown), DateWrong(d.shown)));
  }
}

constexpr const char* kYesterday = "the screen of yesterday";

// The anniversary line of WELCOME.MSG, where its first piece of 512 bytes
// is full, and the closing of the files after a failure.
constexpr CallSite kPlainAnniversary{
    "welcome/counter_lines.cc", 0x6184,
    "WriteLine(out, kPlainFile, kDay, days, kBliss, couple, kNames);"};
constexpr CallSite kClosingAfterFailure{
    "output/fatal_error.cc", 0x6B4E, "writer.CloseAllChannelsAfterFailure();"};

}  // namespace

std::vector<DosCase> DosCases() {
  std::vector<DosCase> cases;
  ScreensOfEachDate(cases);

  // The runs of each DOS version. The second run writes what the first
  // made, created with no attribute: FreeDOS gives a file what its create
  // asks for, DOSBox on a host directory nothing.
  AtEachVersion(cases, {.name = "TwoRunsInARowInAnEmptyDirectory",
                        .steps = {Writes(), Writes()},
                        .left = ScreensOfJune4th1994()});
  for (const DosVersion version : {DosVersion{2, 10}, DosVersion{3, 30}}) {
    // At the runner's own version, among the screens of each date.
    cases.push_back(
        {.name = "OverLongerScreens " + ::testing::PrintToString(version),
         .version = version,
         .board = LongerScreens(),
         .steps = {Writes()},
         .left = ScreensOfJune4th1994()});
  }
  // Every time the same report, and nothing made.
  AtEachVersion(cases, {.name = "AnsiFileIsADirectory",
                        .board = {.directories = {"WELCOME.ANS"}},
                        .steps = {Fails("Path/File access error", kOpenAnsi),
                                  Fails("Path/File access error", kOpenAnsi)}});
  AtEachVersion(
      cases,
      {.name = "PlainFileIsADirectoryAndTheAnsiFileKeepsYesterdaysScreen",
       .board = {.files = {{"WELCOME.ANS", kYesterday}},
                 .directories = {"WELCOME.MSG"}},
       .steps = {Fails("Path/File access error", kOpenPlain)}});
  // Marked read-only as ATTRIB +R marks it: FreeDOS would refuse to open
  // such a file for writing and DOSBox would write into it, so the tool,
  // which relies on neither, reads the attributes first and leaves it
  // unopened.
  AtEachVersion(
      cases, {.name = "AnAnsiFileMarkedReadOnlyIsLeftAlone",
              .board = {.files = {{"WELCOME.ANS", "read-only screen", true}}},
              .steps = {Fails("Path/File access error", kOpenAnsi)}});
  AtEachVersion(
      cases, {.name = "APlainFileMarkedReadOnlyLeavesYesterdaysAnsiScreen",
              .board = {.files = {{"WELCOME.ANS", kYesterday},
                                  {"WELCOME.MSG", "read-only screen", true}}},
              .steps = {Fails("Path/File access error", kOpenPlain)}});
  // WELCOME.ANS's second piece finds no space, before anything is written
  // to WELCOME.MSG.
  AtEachVersion(
      cases, {.name = "ADiskWithOneClusterFreeKeepsWhatItTook",
              .board = {.free_clusters = 1},
              .steps = {Fails("Disk full", kTitleRow)},
              .left = Screens(NormalAnsi(June4th1994()).substr(0, 512), "")});
  {
    DosCase full{.name = "NoFreeEntryInTheDirectoryIsTooManyFiles",
                 .board = {.diskette = true},
                 .steps = {Fails("Too many files", kOpenAnsi)}};
    for (int i = 0; i < kDisketteRootEntries; ++i) {
      full.board.files.push_back({"F" + std::to_string(i), "x"});
    }
    AtEachVersion(cases, full);
  }
  // Two nodes of a board on one drive that run the daily event at the same
  // moment. Two machines cannot be made to meet between one's look and its
  // create; so the other node is NODE.COM, resident, which makes each file
  // just before the tool's create, every time. On DOS 3 and later the
  // create-new then fails (50h, on DOSBox and FreeDOS alike), and the tool
  // opens the file as it stands; DOS 2's create cuts it.
  AtEachVersion(
      cases,
      {.name = "AnotherNodesFilesOfAMomentAgoAreWrittenOver",
       .steps = {{.program = "NODE.COM"},
                 Writes(),
                 {.words = "MADE", .output = "2\r\n", .program = "NODE.COM"}},
       .left = ScreensOfJune4th1994()});
  // FreeDOS fails the create through the critical-error handler, which the
  // tool installs so as to fail the call and never ask "Abort, Retry,
  // Fail?" (DOSBox mounts no such diskette).
  AtEachVersion(cases, {.name = "AWriteProtectedDiskIsPermissionDenied",
                        .board = {.write_protected = true},
                        .steps = {Fails("Permission denied", kOpenAnsi)}});

  // Space for three pieces: WELCOME.ANS takes them, WELCOME.MSG's first
  // finds none, and then so does the rest of WELCOME.ANS, written out at
  // its close. (DOSBox takes WELCOME.MSG's piece as written, storing none
  // of it, and fails only at the close.)
  cases.push_back(
      {.name = "ADiskThatFillsBetweenTheScreensKeepsWhatEachTook",
       .board = {.free_clusters = 3},
       .steps = {{.output = ConsoleBanner() +
                            Report("Disk full", kPlainAnniversary) +
                            Report("Disk full", kClosingAfterFailure),
                  .status = 1}},
       .left = Screens(NormalAnsi(June4th1994()).substr(0, 1536), "")});
  // A disk with no space at all: the screens the run made stay, empty; and
  // a screen of yesterday that has had no piece written keeps its bytes.
  cases.push_back({.name = "AFullDiskLeavesTheScreensItMadeEmpty",
                   .board = {.free_clusters = 0},
                   .steps = {Fails("Disk full", kTitleRow)},
                   .left = Screens("", "")});
  cases.push_back(
      {.name = "AFullDiskKeepsYesterdaysPlainScreen",
       .board = {.files = {{"WELCOME.ANS", kYesterday},
                           {"WELCOME.MSG", "the plain screen of yesterday"}},
                 .free_clusters = 0},
       .steps = {Fails("Disk full", kTitleRow)},
       .left = {{"WELCOME.ANS", NormalAnsi(June4th1994()).substr(0, 512)}}});

  // The console: the key prompt, and none when standard input is not the
  // console, where it would wait for ever.
  cases.push_back(
      {.name = "AFailureOnTheConsoleWaitsForAKey",
       .board = {.directories = {"WELCOME.ANS"}},
       .steps = {FailsWaitingForKey("Path/File access error", kOpenAnsi)}});
  cases.push_back(
      {.name = "AWriteProtectedDiskWaitsForAKey",
       .board = {.write_protected = true},
       .steps = {FailsWaitingForKey("Permission denied", kOpenAnsi)}});
  cases.push_back(
      {.name = "WithoutTheConsoleAsInputThereIsNoKeyPrompt",
       .board = {.directories = {"WELCOME.ANS"}},
       .steps = {{.words = "< NUL",
                  .output = ConsoleBanner() +
                            Report("Path/File access error", kOpenAnsi),
                  .status = 1,
                  .console = Step::Console::kShown}}});

  // The command line: help and version touch nothing, beside a screen the
  // Sysop made; other words are a board's event line's own.
  {
    DosCase help{.name = "HelpAndVersionPrintTheirTextAndTouchNothing",
                 .board = {.files = {{"WELCOME.ANS",
                                      "a screen the Sysop made by hand\r\n"}}}};
    for (const char* words : {"/?", "-h", "--help", "--HELP", "  /?  1"}) {
      help.steps.push_back(
          {.words = words, .output = HelpText(HelpPlatform::kDos)});
    }
    for (const char* words : {"--version", "--Version"}) {
      help.steps.push_back(
          {.words = words,
           .output = VersionText(HelpPlatform::kDos, QVD4REN_VERSION, "DOS")});
    }
    cases.push_back(help);
  }
  cases.push_back({.name = "OtherWordsGiveTheNormalRun",
                   .steps = {Writes("3 /h --helpme")},
                   .left = ScreensOfJune4th1994()});

  // The date option, the machine's clock in 2001, where every day gives
  // the end-of-term screen: the screens of the day named, each day in
  // another of the ways DOS users may write it.
  {
    const char* const ways[] = {"/DATE ", "/date:", "--date ",
                                "/Date:", "--DATE="};
    std::size_t way = 0;
    for (const NamedDay& d : NamedDays()) {
      cases.push_back(
          {.name = "TheDateOptionWritesTheScreensOf " + std::string(d.text),
           .date = "06-04-2001",
           .board = LongerScreens(),
           .steps = {Writes(ways[way++ % std::size(ways)] +
                            std::string(d.text))},
           .left = Screens(d.ansi, d.plain)});
    }
  }
  // A value that is no day, or none: standard output stays empty, and the
  // line goes to standard error, the console, which the command line's
  // ">" leaves alone, so it is read from the screen. Nothing is touched.
  // There is no empty word on a DOS command line: "/DATE:" and "--date="
  // give the empty value.
  {
    DosCase refused{
        .name = "ADateThatIsNoDayTouchesNothing",
        .date = "06-04-2001",
        .board = {
            .files = {{"WELCOME.ANS", "a screen the Sysop made by hand\r\n"}}}};
    std::vector<std::string> lines = {"/DATE", "/DATE:", "--date="};
    for (const std::string& value : ValuesThatAreNoDay()) {
      if (!value.empty()) lines.push_back("/DATE " + value);
    }
    const std::string line =
        "QVD4REN: /DATE and --date take a day as MM-DD-YYYY, such as "
        "06-04-1994\r\n";
    for (const std::string& words : lines) {
      refused.steps.push_back({.words = words, .status = 2});
      refused.steps.push_back({.words = words,
                               .output = line,
                               .status = 2,
                               .console = Step::Console::kShown});
    }
    cases.push_back(refused);
  }

  // The DOS versions it refuses.
  cases.push_back({.name = "DosOneEndsAtOnceWithNothingShown",
                   .version = DosVersion{1, 0},
                   .steps = {{}}});
  cases.push_back({.name = "DosBeforeTwoTenIsRefused",
                   .version = DosVersion{2, 0},
                   .steps = {{.output = "\r\nRequires DOS 2.10 or later\r\n",
                              .status = 1}}});
  return cases;
}

Listing ListingAfter(const Listing& before, const DosCase& c) {
  Listing after = before;
  for (const auto& [name, bytes] : c.left) {
    if (!bytes) {
      after.erase(name);
      continue;
    }
    const auto kept = before.find(name);
    after[name] = {.bytes = *bytes,
                   .read_only = kept != before.end() && kept->second.read_only};
  }
  return after;
}

std::string ScreenOf(const std::string& console) {
  std::string screen;
  std::size_t shown = 0;
  std::size_t start = 0;
  while (start < console.size()) {
    std::size_t end = console.find("\r\n", start);
    if (end == std::string::npos) end = console.size();
    std::string line = console.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    screen += line + "\r\n";
    if (!line.empty()) shown = screen.size();
    start = end + 2;
  }
  screen.resize(shown);
  return screen;
}

}  // namespace qvd4ren::testing
