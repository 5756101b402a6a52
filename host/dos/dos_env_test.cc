#include "host/dos/dos_env.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "host/env_contract.h"
#include "host/fake/fake_dos.h"
#include "host/fake/fake_env.h"
#include "output/opening.h"
#include "output/run.h"
#include "runtime/dos/dos_functions.h"
#include "tests/case_name.h"
#include "tests/expected_text.h"
#include "tests/test_abouts.h"
#include "welcome/program.h"
#include "welcome/welcome_run.h"

// DosEnv on DOS in memory, at the versions whose ways differ: 2.10, the
// first it runs on, with the handle calls alone; 3.30, with create-new,
// the extended error, the true name and SHARE; and 5.0, the one DOSBox
// reports.
namespace qvd4ren::dos {
namespace {

using testing::CaseName;

constexpr DosVersion kDos2{2, 10};
constexpr DosVersion kDos3{3, 30};
constexpr DosVersion kDos5{5, 0};
constexpr DosVersion kVersions[] = {kDos2, kDos3, kDos5};

std::string VersionName(DosVersion version) {
  return ::testing::PrintToString(version);
}

// Every test ends with DOS asked nothing it would refuse.
void ExpectNoMisuse(const FakeDos& dos) {
  for (const std::string& what : dos.misuse) ADD_FAILURE() << what;
}

// ---------------------------------------------------------------------------
// The contract of every host (host/env_contract.h), on DOS in memory.

using testing::ContractHost;
using testing::EnvContract;
using testing::Feature;

class DosHost : public ContractHost {
 public:
  explicit DosHost(DosVersion version) : dos_(version), major_(version.major) {}

  Env& env() override { return env_; }
  [[nodiscard]] std::string Lacks(Feature feature) const override {
    switch (feature) {
      case Feature::kLinks:
        return "DOS has no links";
      case Feature::kSecondNames:
        return "DOS gives no file a second name";
      case Feature::kExclusiveCreate:
        return major_ < 3 ? "DOS 2 has no exclusive create: its create cuts a "
                            "file already there (dos_env.h)"
                          : "";
      case Feature::kLimitedSpace:
      case Feature::kFailingClose:
      case Feature::kLimitedOutput:
        return {};
    }
    return {};
  }
  void Put(const std::string& name, const std::string& bytes) override {
    dos_.files[name] = {bytes, 0};
  }
  std::optional<std::string> Read(const std::string& name) override {
    const auto found = dos_.files.find(name);
    if (found == dos_.files.end()) return std::nullopt;
    return found->second.bytes;
  }
  void PutDirectory(const std::string& name) override {
    dos_.files[name] = {"", kDirectoryAttribute};
  }
  void MakeReadOnly(const std::string& name) override {
    dos_.files[name].attributes |= kReadOnlyAttribute;
  }
  void PutSecondName(const std::string& /*name*/,
                     const std::string& /*second*/) override {
    ADD_FAILURE() << Lacks(Feature::kSecondNames);
  }
  void PutLink(const std::string& /*name*/,
               const std::string& /*target*/) override {
    ADD_FAILURE() << Lacks(Feature::kLinks);
  }
  void LeaveSpace(std::size_t bytes) override { dos_.free_bytes = bytes; }
  // As a network drive's server that cannot write the file out.
  void FailCloseOf(const std::string& /*name*/) override {
    dos_.failures[0x3E] = {0x05, 0x05, {}};
  }
  // Standard output redirected to a file, which a full disk may limit.
  Shown Console(std::string_view output, std::string_view errors,
                std::optional<std::size_t> takes) override {
    dos_.console.clear();
    dos_.errors.clear();
    dos_.output_free_bytes = takes;
    const bool taken = env_.ConsoleWrite(output);
    env_.ErrorWrite(errors);
    dos_.output_free_bytes.reset();
    return {taken, dos_.console, dos_.errors};
  }
  std::optional<std::size_t> OpenFiles() override {
    return dos_.open_handles();
  }
  std::vector<std::string> Misuse() override { return dos_.misuse; }

 private:
  FakeDos dos_;  // before the host, which asks it as it starts
  std::uint8_t major_;
  DosEnv env_;
};

template <std::uint8_t kMajor, std::uint8_t kMinor>
std::unique_ptr<ContractHost> MakeDosHost() {
  return std::make_unique<DosHost>(DosVersion{kMajor, kMinor});
}

INSTANTIATE_TEST_SUITE_P(
    Host, EnvContract,
    ::testing::Values(
        testing::HostUnderContract{"DosEnvOnDos210", MakeDosHost<2, 10>},
        testing::HostUnderContract{"DosEnvOnDos330", MakeDosHost<3, 30>},
        testing::HostUnderContract{"DosEnvOnDos500", MakeDosHost<5, 0>}),
    testing::CaseName());

TEST(FakeDos, AWriteOrCloseThroughAClosedHandleIsFlagged) {
  FakeDos dos(kDos5);
  DosEnv env;
  const OpenResult created = env.CreateNew("WELCOME.ANS", JudgeExisting);
  ASSERT_EQ(created.fault, FileFault::kNone);
  EXPECT_EQ(env.Close(created.handle), FileFault::kNone);
  EXPECT_TRUE(dos.misuse.empty());
  (void)env.Write(created.handle, "late");
  EXPECT_EQ(dos.misuse.size(), 1U);
  (void)env.Close(created.handle);
  EXPECT_EQ(dos.misuse.size(), 2U);
}

// ---------------------------------------------------------------------------
// One host call on WELCOME.ANS, and the fault DosEnv makes of DOS's answer.

enum class Call { kOpenExisting, kCreateNew, kWrite, kClose };

struct FileCase {
  const char* name;
  DosVersion version;
  Call call;
  // What DOS holds and how it answers, beyond a board's directory in
  // which WELCOME.ANS is a plain file for kOpenExisting and missing for
  // the rest.
  void (*situation)(FakeDos& dos);
  FileFault fault;
};

void PrintTo(const FileCase& c, std::ostream* out) {
  *out << c.name << " " << ::testing::PrintToString(c.version);
}

// A floppy's sector that cannot be written: DOS asks the critical-error
// handler, which answers "fail" where DOS knows it, and goes back to the
// program itself where it does not.
constexpr auto kWriteFault = [](FakeDos& dos) {
  dos.failures[0x40] = {0x53, 0x53, 0x0A};
};
constexpr auto kNotReadyAtClose = [](FakeDos& dos) {
  dos.failures[0x3E] = {0x53, 0x53, 0x02};
};
// A network drive whose server finds no space as the file is closed: the old
// code says only "access denied", the extended error says why.
constexpr auto kNoSpaceAtClose = [](FakeDos& dos) {
  dos.failures[0x3E] = {0x05, 0x27, {}};
};
constexpr auto kRootDirectoryFull = [](FakeDos& dos) { dos.free_entries = 0; };
constexpr auto kAnotherProgramHoldsIt = [](FakeDos& dos) {
  dos.shared.insert("WELCOME.ANS");
};
constexpr auto kAnotherNodeMakesIt = [](FakeDos& dos) {
  dos.made_meanwhile["WELCOME.ANS"] = "another node's screen";
};
constexpr auto kNoFreeHandle = [](FakeDos& dos) {
  dos.failures[0x3D] = {0x04, 0x04, {}};
};

constexpr FileCase kFileCases[] = {
    // 05h, and 05h again from 59h, with the name still free.
    {"FullRoot", kDos2, Call::kCreateNew, kRootDirectoryFull,
     FileFault::kNoDirectoryEntry},
    {"FullRoot", kDos3, Call::kCreateNew, kRootDirectoryFull,
     FileFault::kNoDirectoryEntry},
    {"FullRoot", kDos5, Call::kCreateNew, kRootDirectoryFull,
     FileFault::kNoDirectoryEntry},
    // SHARE's refusal: 05h in AX, 20h from 59h.
    {"Sharing", kDos3, Call::kOpenExisting, kAnotherProgramHoldsIt,
     FileFault::kSharingViolation},
    {"Sharing", kDos5, Call::kOpenExisting, kAnotherProgramHoldsIt,
     FileFault::kSharingViolation},
    // DOS 2 has only the create that cuts (DOS 3 and later: the contract's
    // exclusive create).
    {"MadeMeanwhile", kDos2, Call::kCreateNew, kAnotherNodeMakesIt,
     FileFault::kNone},
    // DOS 2 has AX alone, with its first 18 codes.
    {"NoHandle", kDos2, Call::kOpenExisting, kNoFreeHandle,
     FileFault::kNoHandles},
    {"NoHandle", kDos5, Call::kOpenExisting, kNoFreeHandle,
     FileFault::kNoHandles},
    {"WriteFault", kDos2, Call::kWrite, kWriteFault, FileFault::kWriteFault},
    {"WriteFault", kDos3, Call::kWrite, kWriteFault, FileFault::kWriteFault},
    {"WriteFault", kDos5, Call::kWrite, kWriteFault, FileFault::kWriteFault},
    {"CloseNotReady", kDos2, Call::kClose, kNotReadyAtClose,
     FileFault::kNotReady},
    {"CloseNotReady", kDos3, Call::kClose, kNotReadyAtClose,
     FileFault::kNotReady},
    {"CloseNotReady", kDos5, Call::kClose, kNotReadyAtClose,
     FileFault::kNotReady},
    {"CloseNoSpace", kDos3, Call::kClose, kNoSpaceAtClose,
     FileFault::kMediumFull},
    {"CloseNoSpace", kDos5, Call::kClose, kNoSpaceAtClose,
     FileFault::kMediumFull},
};

class DosEnvFileCall : public ::testing::TestWithParam<FileCase> {};

TEST_P(DosEnvFileCall, GivesTheFaultOfDosAnswer) {
  const FileCase& c = GetParam();
  FakeDos dos(c.version);
  if (c.call == Call::kOpenExisting) dos.files["WELCOME.ANS"].bytes = "old";
  c.situation(dos);
  DosEnv env;
  const std::string name = "WELCOME.ANS";
  FileFault fault = FileFault::kNone;
  switch (c.call) {
    case Call::kOpenExisting:
      fault = env.OpenExisting(name, JudgeExisting).fault;
      break;
    case Call::kCreateNew:
      fault = env.CreateNew(name, JudgeExisting).fault;
      break;
    case Call::kWrite:
    case Call::kClose: {
      const OpenResult created = env.CreateNew(name, JudgeExisting);
      ASSERT_EQ(created.fault, FileFault::kNone);
      if (c.call == Call::kWrite) {
        const WriteResult written = env.Write(created.handle, "screen");
        fault = written.fault;
        EXPECT_EQ(dos.files[name].bytes,
                  std::string("screen").substr(0, written.written));
      } else {
        fault = env.Close(created.handle);
      }
      break;
    }
  }
  EXPECT_EQ(fault, c.fault);
  // A create that finds the name taken or no free entry changes nothing; one
  // that succeeds leaves an empty file.
  if (c.call == Call::kCreateNew) {
    if (c.fault == FileFault::kExists) {
      EXPECT_EQ(dos.files[name].bytes, "another node's screen");
    } else if (c.fault == FileFault::kNoDirectoryEntry) {
      EXPECT_EQ(dos.files.count(name), 0U);
    } else {
      EXPECT_EQ(dos.files[name].bytes, "");
    }
  }
  ExpectNoMisuse(dos);
}

INSTANTIATE_TEST_SUITE_P(Cases, DosEnvFileCall, ::testing::ValuesIn(kFileCases),
                         CaseName());

// ---------------------------------------------------------------------------
// The full path, which tells two names of one file apart from two files:
// DOS's own resolution where there is one, through SUBST and networks.

class DosEnvVersion : public ::testing::TestWithParam<DosVersion> {};

TEST_P(DosEnvVersion, FullPathIsDosOwnWhereDosHasOne) {
  FakeDos dos(GetParam());
  // C: is a SUBST of F:\NODES\BBS.
  dos.true_directory = "F:\\NODES\\BBS";
  DosEnv env;
  const PathResult path = env.FullPath("welcome.ans");
  EXPECT_EQ(path.fault, FileFault::kNone);
  EXPECT_EQ(path.path, GetParam().major >= 3 ? "F:\\NODES\\BBS\\WELCOME.ANS"
                                             : "C:\\BOARD\\welcome.ans");
  ExpectNoMisuse(dos);
}

// DOS readied for the run and put back at its end: break checking off and
// the console in raw mode, so that Ctrl-C and Ctrl-Break do not stop it;
// device failures fail the call.
TEST_P(DosEnvVersion, BreakAndRawModeArePutBackAtTheEnd) {
  for (const bool break_checking : {true, false}) {
    FakeDos dos(GetParam());
    dos.break_checking = break_checking;
    DosEnv env;
    EXPECT_FALSE(dos.break_checking);
    EXPECT_TRUE(dos.raw);
    EXPECT_TRUE(dos.handler_set);
    EXPECT_EQ(ExitStatusOf([&] { env.Exit(3); }), 3);
    EXPECT_EQ(dos.break_checking, break_checking);
    EXPECT_FALSE(dos.raw);
    ExpectNoMisuse(dos);
  }
}

TEST_P(DosEnvVersion, TheDateIsDosDate) {
  FakeDos dos(GetParam());
  dos.year = 2099;
  dos.month = 12;
  dos.day = 31;
  DosEnv env;
  const std::optional<LocalDate> today = env.Today();
  ASSERT_TRUE(today);
  EXPECT_EQ(today->year, 2099);
  EXPECT_EQ(today->month, 12);
  EXPECT_EQ(today->day, 31);
  ExpectNoMisuse(dos);
}

// ---------------------------------------------------------------------------
// Whole runs.

// The report of `message` after the banner, at whatever address.
void ExpectReport(const std::string& console, const std::string& message,
                  const std::string& after = "") {
  ASSERT_TRUE(console.starts_with(testing::ConsoleBanner())) << console;
  EXPECT_TRUE(
      std::regex_match(console.substr(testing::ConsoleBanner().size()),
                       std::regex(testing::ReportPattern(message) + after)))
      << console;
}

int RunTool(DosEnv& env) {
  return ExitStatusOf([&] { Run(env, WelcomeRun, DosEnv::kTextMemory); });
}

// A whole run of 06-04-1994 on `dos`: the banner alone on the console, and
// both screens whole.
void ExpectTheNormalRun(FakeDos& dos) {
  EXPECT_EQ(dos.console, testing::ConsoleBanner());
  EXPECT_EQ(dos.files["WELCOME.ANS"].bytes,
            testing::NormalAnsi(testing::June4th1994()));
  EXPECT_EQ(dos.files["WELCOME.MSG"].bytes,
            testing::NormalPlain(testing::June4th1994()));
}

TEST_P(DosEnvVersion, WritesTheScreens) {
  for (const bool older : {false, true}) {
    FakeDos dos(GetParam());
    dos.output_is_console = false;
    if (older) {
      dos.files["WELCOME.ANS"].bytes = std::string(20000, '@');
      dos.files["WELCOME.MSG"].bytes = std::string(20000, '@');
    }
    DosEnv env;
    EXPECT_EQ(RunTool(env), 0);
    ExpectTheNormalRun(dos);
    ExpectNoMisuse(dos);
  }
}

// Two nodes of a board on a network drive run the daily event at the same
// moment: the other node makes each file between this one's look and its
// create, and this one writes its screens into them.
TEST_P(DosEnvVersion, AnotherNodesFilesOfAMomentAgoAreWrittenOver) {
  FakeDos dos(GetParam());
  dos.output_is_console = false;
  for (const char* name : {"WELCOME.ANS", "WELCOME.MSG"}) {
    dos.made_meanwhile[name] = std::string(30000, '#');
  }
  DosEnv env;
  EXPECT_EQ(RunTool(env), 0);
  ExpectTheNormalRun(dos);
  EXPECT_TRUE(dos.made_meanwhile.empty());
  ExpectNoMisuse(dos);
}

// The screens a run makes are plain files: the next day's run opens them.
TEST_P(DosEnvVersion, TwoRunsInARowInAnEmptyDirectoryBothWriteTheScreens) {
  FakeDos dos(GetParam());
  dos.output_is_console = false;
  for (const char* run : {"first", "second"}) {
    SCOPED_TRACE(run);
    dos.console.clear();
    DosEnv env;
    EXPECT_EQ(RunTool(env), 0);
    ExpectTheNormalRun(dos);
    for (const char* name : {"WELCOME.ANS", "WELCOME.MSG"}) {
      EXPECT_EQ(dos.files[name].attributes, 0) << name;
    }
  }
  ExpectNoMisuse(dos);
}

// Another node's run of the same moment still has both screens open for
// writing as this one opens them: SHARE lets them both in, and both write
// the same bytes.
TEST_P(DosEnvVersion, AnotherNodesRunHoldingTheScreensDoesNotStopThisOne) {
  FakeDos dos(GetParam());
  dos.output_is_console = false;
  for (const char* name : {"WELCOME.ANS", "WELCOME.MSG"}) {
    dos.files[name].bytes = std::string(20000, '@');
    dos.held_by_another_run.insert(name);
  }
  DosEnv env;
  EXPECT_EQ(RunTool(env), 0);
  ExpectTheNormalRun(dos);
  ExpectNoMisuse(dos);
}

TEST_P(DosEnvVersion, AFailingCloseIsReported) {
  FakeDos dos(GetParam());
  dos.output_is_console = false;
  kNotReadyAtClose(dos);
  DosEnv env;
  EXPECT_EQ(RunTool(env), 1);
  ExpectReport(dos.console, "Disk not ready");
  ExpectNoMisuse(dos);
}

TEST_P(DosEnvVersion, AFailureAtTheConsoleAsksForAKey) {
  FakeDos dos(GetParam());
  dos.files["WELCOME.ANS"].attributes = kDirectoryAttribute;
  dos.keys.insert({FakeDos::kStartTick + 100, {'a', 0x1E}});
  dos.keys.insert({FakeDos::kStartTick + 200, {'b', 0x30}});
  DosEnv env;
  EXPECT_EQ(RunTool(env), 1);
  ExpectReport(dos.console, "Path/File access error",
               "\r\nHit any key to return to system\r\n");
  EXPECT_EQ(dos.KeysLeft(), "b");
  ExpectNoMisuse(dos);
}

// Standard input from a file or NUL, as a board's event may give it: the
// report, and no key waited for.
TEST_P(DosEnvVersion, WithoutTheConsoleAsInputThereIsNoKeyPrompt) {
  FakeDos dos(GetParam());
  dos.input_is_console = false;
  dos.files["WELCOME.ANS"].attributes = kDirectoryAttribute;
  DosEnv env;
  EXPECT_FALSE(env.ConsoleIsInteractive());
  EXPECT_EQ(RunTool(env), 1);
  ExpectReport(dos.console, "Path/File access error");
  ExpectNoMisuse(dos);
}

// The program with the words of its command line, as the DOS program's
// main hands them over.
using testing::kDosAbout;

struct ProgramRun {
  int status;
  std::string console;
  std::string errors;
  std::map<std::string, std::string> files;  // by name, their bytes
};

// A run of the program with `words` on DOS `version`, its output
// redirected to a file, the clock at `today`, in a directory that holds a
// WELCOME.ANS the Sysop made by hand.
ProgramRun RunProgramOn(DosVersion version, LocalDate today,
                        const std::vector<const char*>& words,
                        std::optional<std::size_t> output_free_bytes = {}) {
  FakeDos dos(version);
  dos.output_is_console = false;
  dos.output_free_bytes = output_free_bytes;
  dos.year = static_cast<std::uint16_t>(today.year);
  dos.month = static_cast<std::uint8_t>(today.month);
  dos.day = static_cast<std::uint8_t>(today.day);
  dos.files["WELCOME.ANS"].bytes = "a screen made by hand\r\n";
  DosEnv env;
  ProgramRun run{ExitStatusOf([&] {
                   RunProgram(env, words, kDosAbout, DosEnv::kTextMemory);
                 }),
                 dos.console,
                 dos.errors,
                 {}};
  for (const auto& [name, file] : dos.files) run.files[name] = file.bytes;
  ExpectNoMisuse(dos);
  return run;
}

constexpr LocalDate kClockOf2001 = {2001, 6, 4};

// The screens of the day named, the DOS clock at 2001, are those of a run
// on that day's clock: a day of each screen, each way DOS users may write
// the option.
TEST_P(DosEnvVersion, TheDateOptionGivesTheRunOfThatDay) {
  struct Case {
    std::vector<const char*> words;
    LocalDate day;
  };
  for (const Case& c :
       std::vector<Case>{{{"/DATE:06-04-1994"}, {1994, 6, 4}},
                         {{"/date", "01-20-1993"}, {1993, 1, 20}},
                         {{"--date=12-31-1996"}, {1996, 12, 31}},
                         {{"/Date:12-25-1992"}, {1992, 12, 25}},
                         {{"--DATE", "01-20-1997"}, {1997, 1, 20}},
                         {{"/DATE", "01-01-1500"}, {1500, 1, 1}}}) {
    SCOPED_TRACE(c.words.back());
    const ProgramRun on_the_day = RunProgramOn(GetParam(), c.day, {});
    const ProgramRun named = RunProgramOn(GetParam(), kClockOf2001, c.words);
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.status, on_the_day.status);
    EXPECT_EQ(named.console, on_the_day.console);
    EXPECT_EQ(named.errors, "");
    EXPECT_EQ(named.files, on_the_day.files);
  }
  EXPECT_EQ(RunProgramOn(GetParam(), kClockOf2001, {"/DATE:06-04-1994"})
                .files.at("WELCOME.MSG"),
            testing::NormalPlain(testing::June4th1994()));
}

// The line goes to standard error, the console, which the command line's
// ">" does not redirect; no file is touched.
TEST_P(DosEnvVersion, ADateThatIsNoDayEndsWithStatusTwo) {
  for (const std::vector<const char*>& words :
       std::vector<std::vector<const char*>>{{"/DATE:13-01-1994"},
                                             {"/date", "02-30-1994"},
                                             {"--date=1994-06-04"},
                                             {"/DATE", "6-4-1994"},
                                             {"/DATE:"},
                                             {"/DATE"}}) {
    const ProgramRun run = RunProgramOn(GetParam(), kClockOf2001, words);
    EXPECT_EQ(run.status, 2) << words.back();
    EXPECT_EQ(run.errors,
              "QVD4REN: /DATE and --date take a day as MM-DD-YYYY, such as "
              "06-04-1994\r\n")
        << words.back();
    EXPECT_EQ(run.console, "") << words.back();
    EXPECT_EQ(run.files, (std::map<std::string, std::string>{
                             {"WELCOME.ANS", "a screen made by hand\r\n"}}))
        << words.back();
  }
}

// Standard output redirected to a file on a full disk takes none of the
// help or only some: the message on the console, and status 1.
TEST_P(DosEnvVersion, HelpThatCannotBeWrittenEndsWithStatusOne) {
  for (const std::size_t free_bytes : {0U, 10U}) {
    for (const char* word : {"/?", "--version"}) {
      const ProgramRun run =
          RunProgramOn(GetParam(), kClockOf2001, {word}, free_bytes);
      EXPECT_EQ(run.status, 1) << word << free_bytes;
      EXPECT_EQ(run.errors, "QVD4REN: cannot write to standard output\r\n")
          << word << free_bytes;
      EXPECT_EQ(run.console.size(), free_bytes) << word;
    }
  }
  const ProgramRun written = RunProgramOn(GetParam(), kClockOf2001, {"/?"});
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Versions, DosEnvVersion,
                         ::testing::ValuesIn(kVersions), CaseName());

// ---------------------------------------------------------------------------
// The key prompt: a short pause, the keys typed by then dropped, then one
// key, read whole.

struct KeyCase {
  const char* name;
  // Each key and the tick it is pressed at, counted from the prompt.
  std::vector<std::pair<std::uint16_t, BiosKey>> keys;
  // What is left for the next program, as function 07h gives it.
  const char* left;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

constexpr BiosKey kA{'a', 0x1E};
constexpr BiosKey kB{'b', 0x30};
constexpr BiosKey kF1{0, 0x3B};
constexpr BiosKey kUp{0, 0x48};
constexpr BiosKey kControlC{0x03, 0x2E};

std::vector<KeyCase> KeyCases() {
  return {
      {"OneKeyEndsIt", {{100, kA}, {200, kB}}, "b"},
      {"AnExtendedKeyIsReadWhole", {{100, kF1}, {200, kB}}, "b"},
      {"ControlCIsAKey", {{100, kControlC}, {200, kB}}, "b"},
      {"TypeAheadIsDropped", {{0, kA}, {0, kUp}, {100, kA}, {200, kB}}, "b"},
      {"AKeyInThePauseIsDropped", {{1, kA}, {100, kA}, {200, kB}}, "b"},
      // The pause is brief: a key a second after the prompt counts.
      {"AKeyASecondLaterCounts", {{18, kA}, {200, kB}}, "b"},
  };
}

class DosEnvKeyPrompt : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DosEnvKeyPrompt, TakesOneKeyAfterAPause) {
  const KeyCase& c = GetParam();
  for (const DosVersion version : kVersions) {
    SCOPED_TRACE(VersionName(version));
    FakeDos dos(version);
    for (const auto& [tick, key] : c.keys) {
      dos.keys.insert(
          {static_cast<std::uint16_t>(FakeDos::kStartTick + tick), key});
    }
    DosEnv env;
    ASSERT_TRUE(env.ConsoleIsInteractive());
    env.WaitForKeystroke();
    EXPECT_EQ(dos.KeysLeft(), c.left);
    ExpectNoMisuse(dos);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, DosEnvKeyPrompt, ::testing::ValuesIn(KeyCases()),
                         CaseName());

// Standard input and output each the console, NUL or a file.
TEST(DosEnv, IsInteractiveWhenBothStandardHandlesAreTheConsole) {
  for (const bool input : {true, false}) {
    for (const bool output : {true, false}) {
      FakeDos dos(kDos5);
      // cppcheck-suppress unreadVariable ; read through the DOS calls
      dos.input_is_console = input;
      // cppcheck-suppress unreadVariable ; read through the DOS calls
      dos.output_is_console = output;
      DosEnv env;
      EXPECT_EQ(env.ConsoleIsInteractive(), input && output) << input << output;
    }
  }
}

}  // namespace
}  // namespace qvd4ren::dos
